#include "app/modules/invoice/components/table_products.h"

#include "app/core/state/tab_controller.h"
#include "app/modules/invoice/components/table_history_products.h"

#include <QVBoxLayout>

namespace vorda {

double localProductsTotal(const std::vector<LocalProductItem> &)
{
    // Placeholder until the pending list prices its lines.
    return 0;
}

TableProducts::TableProducts(TabController *tabController, TableModel table, bool isHistory, QWidget *parent)
    : QWidget(parent)
    , m_tabController(tabController)
    , m_table(std::move(table))
    , m_isHistory(isHistory)
{
    setObjectName(QStringLiteral("TableProducts"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_history = new TableHistoryProducts(m_table, this);
    column->addWidget(m_history);
}

void TableProducts::setTable(TableModel table)
{
    m_table = std::move(table);
    m_history->setTable(m_table);
}

} // namespace vorda
