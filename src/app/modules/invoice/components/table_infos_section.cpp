#include "app/modules/invoice/components/table_infos_section.h"

#include "app/core/state/tab_controller.h"
#include "app/core/utils/launch_task.h"
#include "app/modules/invoice/components/table_products.h"
#include "app/modules/invoice/invoice_actions.h"
#include "design/atoms/app_buttons.h"

#include <QVBoxLayout>

namespace vorda {

TableInfosSection::TableInfosSection(TableModel table, bool isHistory, QWidget *parent)
    : QWidget(parent)
    , m_table(std::move(table))
    , m_isHistory(isHistory)
    , m_tabController(new TabController(isHistory ? 1 : 2, 0, this))
{
    setObjectName(QStringLiteral("TableInfosSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (!m_isHistory) {
        auto *customer = new AppActionButton(QStringLiteral("CLIENTE"), this);
        customer->setObjectName(QStringLiteral("customerRow"));
        QPointer<TableInfosSection> self(this);
        customer->setOnPressed([self] {
            if (self)
                launchTask(InvoiceController::onSelectCustomer(self->m_table), QStringLiteral("TableInfosSection"));
        });
        column->addWidget(customer);
    }
    m_products = new TableProducts(m_tabController, m_table, m_isHistory, this);
    column->addWidget(m_products, 1);
}

TableInfosSection::~TableInfosSection() = default;

void TableInfosSection::setTable(TableModel table)
{
    m_table = std::move(table);
    m_products->setTable(m_table);
}

} // namespace vorda
