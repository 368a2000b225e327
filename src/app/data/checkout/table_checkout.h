#pragma once

#include "records/json_record.h"

#include <vector>

namespace vorda {

// One item of a part of a split bill.
struct TableCheckoutItem {
#define VORDA_TABLE_CHECKOUT_ITEM_FIELDS(X)                                                     \
    X(itemId, qint64, "itemId")
    VORDA_TABLE_CHECKOUT_ITEM_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(TableCheckoutItem)
};

// One part of a table's split bill: the items paid together and how far their payment is.
struct TableCheckout {
#define VORDA_TABLE_CHECKOUT_FIELDS(X)                                                          \
    X(id, qint64, "id")                                                                         \
    X(vendaId, qint64, "vendaId")                                                               \
    X(situacao, QString, "situacao")                                                            \
    X(itens, std::vector<TableCheckoutItem>, "itens")
    VORDA_TABLE_CHECKOUT_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(TableCheckout)

    // The part was paid ("faturado", in any case).
    bool billed() const;
    // The part was given up ("cancelado", in any case); its items are free again.
    bool cancelled() const;
};

} // namespace vorda
