#pragma once

#include "app/data/tables/table_model.h"
#include "app/modules/invoice/components/local_product_item_tile.h"
#include "app/modules/invoice/components/table_local_products.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace vorda {

class TabController;
class TableHistoryProducts;

// The item lists of the sale's side panel: the sent items (tab 0, "Histórico") and the
// pending ones (tab 1, "Atual"), following the panel's tab controller. In the history
// view there is one tab, the sent items. Only the panel's tab row and the pending-tab
// flag change the tab.
class TableProducts : public QWidget {
    Q_OBJECT
public:
    TableProducts(TabController *tabController, TableModel table, bool isHistory, QWidget *parent = nullptr);

    const TableModel &table() const { return m_table; }
    bool isHistory() const { return m_isHistory; }
    void setTable(TableModel table);

    int tabCount() const { return m_local ? 2 : 1; }
    // The tab on show.
    int currentTab() const;
    // Tab 0: the items already sent.
    TableHistoryProducts *historyProducts() const { return m_history; }
    // Null in the history view.
    TableLocalProducts *localItems() const { return m_local; }

    // Moves the tab controller to the tab the pending-tab flag asks for, when that tab
    // exists and the controller is not already moving.
    void _syncTab();

private:
    void showTab(int index);

    QPointer<TabController> m_tabController;
    TableModel m_table;
    bool m_isHistory;
    QStackedLayout *m_stack;
    TableHistoryProducts *m_history = nullptr;
    TableLocalProducts *m_local = nullptr;
};

} // namespace vorda
