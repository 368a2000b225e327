#pragma once

#include "app/data/invoice/invoice_repository.h"
#include "app/data/tables/table_model.h"

#include <QCoroTask>

#include <vector>

namespace vorda {

// The sale's sent items without the cancelled ones (an absent flag counts as not
// cancelled): what the reprint and the transfer offer.
QCoro::Task<std::vector<InvoiceItemRecord>> activeSentItems(TableModel table);

} // namespace vorda
