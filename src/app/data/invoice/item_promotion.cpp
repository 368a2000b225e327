/*
 * Reads sale items together with their promotion data and answers questions about it. The data
 * lives in a side table tied to the item, not in the item's own fields, so fromJson must have read
 * an item before of and isGift can find anything for it.
 */
#include "app/data/invoice/item_promotion.h"

#include "app/data/products/product_pricing.h"
#include "records/side_slot.h"

namespace vorda {

namespace {
const records::SideTable<OrcamentoItem, ItemPromotion> kItemPromotion(ItemPromotion::kTableName);
} // namespace

OrcamentoItem ItemPromotion::fromJson(const records::Json &json)
{
    OrcamentoItem item = OrcamentoItem::fromJson(json);
    ItemPromotion promotion;
    promotion.descontoPromocional = ProductPricing::_number(json, "descontoPromocional");
    promotion.descontoPrecoFixo = ProductPricing::_number(json, "descontoPrecoFixo");
    promotion.valorUnitarioPromocional = ProductPricing::_number(json, "valorUnitarioPromocional");
    const auto flag = json.find("precoAlteradoManualmente");
    // The type is tested before get, which would throw on a non-boolean; the text "true" or a 1
    // leaves the flag false.
    promotion.precoAlteradoManualmente = flag != json.end() && flag->is_boolean() && flag->get<bool>();
    kItemPromotion.set(item, promotion);
    return item;
}

ItemPromotion ItemPromotion::of(const OrcamentoItem &item)
{
    const ItemPromotion *stored = kItemPromotion.get(item);
    return stored ? *stored : ItemPromotion{};
}

bool ItemPromotion::isGift(const OrcamentoItem &item)
{
    return of(item).descontoPromocional > 0 && item.valorLiquido && *item.valorLiquido == 0
        && item.cancelado != true;
}

} // namespace vorda
