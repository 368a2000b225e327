#pragma once

#include "app/data/products/local_product_list_notifier.h"
#include "app/data/tables/table_model.h"

#include <QPointer>
#include <QWidget>

namespace vorda {

class TabController;
class TableHistoryProducts;

// The total of the pending items (the sum of their line totals), for the side panel's footer.
double localProductsTotal(const std::vector<LocalProductItem> &items);

// The item lists of the sale's side panel: the sent items (tab 0, "Histórico") and the
// pending ones (tab 1, "Atual"), following the panel's tab controller. In the history
// view there is one tab, the sent items.
class TableProducts : public QWidget {
    Q_OBJECT
public:
    TableProducts(TabController *tabController, TableModel table, bool isHistory, QWidget *parent = nullptr);

    const TableModel &table() const { return m_table; }
    bool isHistory() const { return m_isHistory; }
    void setTable(TableModel table);
    // Tab 0: the items already sent.
    TableHistoryProducts *historyProducts() const { return m_history; }

private:
    QPointer<TabController> m_tabController;
    TableModel m_table;
    bool m_isHistory;
    TableHistoryProducts *m_history = nullptr;
};

} // namespace vorda
