#include "app/modules/invoice/components/products_section.h"

namespace vorda {

ValueNotifier<int> &productSelectionNotifier()
{
    // Never destroyed: the grid may still listen while the process ends.
    static auto *instance = new ValueNotifier<int>(-1);
    return *instance;
}

ProductsSection::ProductsSection(TableModel table, QWidget *parent)
    : QWidget(parent)
    , m_table(std::move(table))
{
    setObjectName(QStringLiteral("ProductsSection"));
}

void ProductsSection::setTable(TableModel table)
{
    m_table = std::move(table);
}

} // namespace vorda
