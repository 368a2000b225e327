#pragma once

#include "app/data/tables/table_model.h"

#include <QCoroTask>

class QWidget;

namespace vorda {

// Pays part of a table and shows its parts and documents; afterwards the sale state
// holds the table as it then is.
QCoro::Task<void> showTablePartialCheckout(QWidget *context, TableModel table);

} // namespace vorda
