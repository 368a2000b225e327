#pragma once

#include "app/core/state/value_notifier.h"
#include "app/data/tables/table_model.h"

#include <QWidget>

namespace vorda {

// The keyboard selection of the product grid: the index of the selected product, -1 for
// none. The sale screen's arrow-down key enters the grid at index 0.
ValueNotifier<int> &productSelectionNotifier();

// The right-hand area of the sale screen: product groups, the product grid and what
// typing in the search field does to them. The screen hands it the current table
// whenever the sale changes.
class ProductsSection : public QWidget {
    Q_OBJECT
public:
    explicit ProductsSection(TableModel table, QWidget *parent = nullptr);

    const TableModel &table() const { return m_table; }
    void setTable(TableModel table);

private:
    TableModel m_table;
};

} // namespace vorda
