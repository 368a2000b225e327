#pragma once

#include "app/data/checkout/table_checkout.h"

#include <QCoroTask>

#include <vector>

namespace vorda {

// The parts of tables whose bill is being split.
class TableCheckoutRepository {
public:
    // The parts of the sale's split bill, in the server's order (GET
    // "/vendas/venda/<id>/fechamentos-mesa"). A failure reaches the caller as the access
    // layer's error map.
    static QCoro::Task<std::vector<TableCheckout>> history(qint64 saleId);
};

} // namespace vorda
