#pragma once

#include "records/json_record.h"
#include "records/orcamento_item.h"

#include <string_view>

namespace vorda {

// The promotion data the back office sends with a sale item, kept beside the item. Only
// the promotion discount and the manual-price flag drive the station (the promotion
// total, gifts, the item list's labels); the two others travel with the item.
struct ItemPromotion {
    static constexpr std::string_view kTableName = "W9 item promotion";

    double descontoPromocional = 0;
    double descontoPrecoFixo = 0;
    double valorUnitarioPromocional = 0;
    bool precoAlteradoManualmente = false;

    // Reads the item (type failures pass through) and keeps its promotion data beside it;
    // numbers that are no numbers read as 0, the flag is set only by a true.
    static OrcamentoItem fromJson(const records::Json &json);
    // The item's promotion data; all zeros for an item without any.
    static ItemPromotion of(const OrcamentoItem &item);
    // A promotion gave the item away: a promotion discount, a net value present and 0, and
    // the item not cancelled.
    static bool isGift(const OrcamentoItem &item);
};

} // namespace vorda
