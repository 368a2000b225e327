#pragma once

#include "app/data/tables/table_model.h"

#include <QPointer>
#include <QWidget>

namespace vorda {

class TabController;
class TableProducts;

// The sale's side panel: customer, observation, the tab row over the sent and pending
// item lists, and the footer with the totals and the sale's buttons. With isHistory the
// sales history shows it read only, for a closed sale.
class TableInfosSection : public QWidget {
    Q_OBJECT
public:
    TableInfosSection(TableModel table, bool isHistory = false, QWidget *parent = nullptr);
    ~TableInfosSection() override;

    const TableModel &table() const { return m_table; }
    bool isHistory() const { return m_isHistory; }
    void setTable(TableModel table);

    TabController *tabController() const { return m_tabController; }
    TableProducts *tableProducts() const { return m_products; }

private:
    TableModel m_table;
    bool m_isHistory;
    TabController *m_tabController;
    TableProducts *m_products = nullptr;
};

} // namespace vorda
