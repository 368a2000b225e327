#pragma once

#include "app/core/values/table_status.h"
#include "records/orcamento.h"

#include <optional>

namespace vorda {

// The on-screen handle of a sale: the sale (absent for a free table), its status, the
// table or card number (0 for the counter sale), the order type and the net total.
struct TableModel {
    std::optional<Orcamento> invoice;
    TableStatus status = TableStatus::open;
    int number = 0;
    std::optional<int> invoiceType;
    std::optional<double> total;
};

} // namespace vorda
