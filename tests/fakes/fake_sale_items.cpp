/*
 * Prices sale items, numbers them, splits them and sums them into their sale, working on the JSON
 * state that the fake back office shares with its routes. When an item is added, the route takes
 * its sequence, prices it, stores it and then settles the sale. Settling comes last because it
 * reads the stored items, not the one in hand. priceItem and splitItem change the item they are
 * given and leave storing it to the caller.
 */
#include "fakes/fake_sale_items.h"

#include <algorithm>
#include <cmath>

namespace vorda::fakes {

namespace {

// A missing field, a null or a number sent as text counts as 0.
double numberOf(const Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

Json &itemsOf(FakeBackOffice &office)
{
    Json &items = office.state()["vendaItens"];
    if (!items.is_array())
        items = Json::array();
    return items;
}

const Json *findById(const Json &list, const Json &id)
{
    if (!list.is_array())
        return nullptr;
    for (const Json &entry : list) {
        if (entry.value("id", Json()) == id)
            return &entry;
    }
    return nullptr;
}

// Prices are cut, never rounded, to the configured two decimals, as the station cuts them.
double truncateCents(double value)
{
    // The tiny addend makes up for binary fractions: 0.29 * 100 comes out just under 29 and would
    // otherwise be cut to 0.28.
    return std::trunc(value * 100 + 0.000000001) / 100;
}

// Whether the company sells at wholesale price whatever the quantity, and whether its
// configuration turns wholesale prices off.
std::pair<bool, bool> wholesaleSettings(FakeBackOffice &office, const Json &companyId)
{
    bool byDefault = false;
    if (const Json *company = findById(office.state()["empresas"], companyId)) {
        const Json &kind = company->value("tipoPrecoPadrao", Json());
        byDefault = kind == 1
            || (kind.is_string() && QString::fromStdString(kind.get<std::string>()).toLower() == QLatin1String("atacado"));
    }
    bool disabled = false;
    // The loop runs to the end, so the last configuration of the company decides.
    for (const Json &configuration : office.state()["backoffice"].value("configuracoes", Json::array())) {
        if (configuration.value("empresaId", Json()) == companyId)
            disabled = configuration.value("desabilitarPrecoAtacado", false) == true;
    }
    return {byDefault, disabled};
}

} // namespace

double toCents(double value)
{
    return std::round(value * 100) / 100;
}

void settleSaleTotal(FakeBackOffice &office, const Json &saleId)
{
    Json &sales = office.state()["vendas"];
    if (!sales.is_array())
        return;
    double total = 0;
    for (const Json &item : itemsOf(office)) {
        // An item without "cancelado" counts, since null differs from true.
        if (item.value("orcamentoId", Json()) == saleId && item.value("cancelado", Json()) != true)
            total += numberOf(item.value("valorLiquido", Json()));
    }
    for (Json &sale : sales) {
        if (sale.value("id", Json()) == saleId)
            sale["valorLiquido"] = toCents(total);
    }
}

void priceItem(FakeBackOffice &office, Json &item, const Json &companyId, double additionals)
{
    const double quantity = numberOf(item.value("quantidade", Json()));
    double unit = numberOf(item.value("valorUnitario", Json()));
    const Json kind = item.value("tipoPreco", Json());
    const Json *product = findById(office.state()["produtos"], item.value("produtoId", Json()));
    // With a kept price or an unknown product, list stays equal to unit, so the gross value
    // follows the price as sent.
    double list = unit;
    if (product && (kind.is_null() || kind == "V")) {
        // The station's preview (price engine): wholesale by quantity or by the company's
        // default unless turned off, and a promotion that wins by its priority.
        list = truncateCents(numberOf(product->value("valorVenda", Json())));
        const auto [byDefault, disabled] = wholesaleSettings(office, companyId);
        const double wholesalePrice = truncateCents(numberOf(product->value("atacadoValor", Json())));
        const double wholesaleQuantity = numberOf(product->value("atacadoQuantidade", Json()));
        const bool wholesale =
            !disabled && wholesalePrice > 0 && (byDefault || (wholesaleQuantity > 0 && quantity >= wholesaleQuantity));
        const double candidate = wholesale ? wholesalePrice : list;
        const double promotion = truncateCents(numberOf(product->value("valorPromocao", Json())));
        const int priority = int(numberOf(product->value("prioridadePrecoPromocional", Json())));
        // Against the plain sale price, a positive promotion wins at any priority. Against
        // wholesale, 1 wins outright, 2 wins when cheaper and other values lose: with wholesale 8
        // and promotion 9, priority 1 gives 9 and priority 2 gives 8.
        const bool promotionWins =
            promotion > 0 && (!wholesale || priority == 1 || (priority == 2 && promotion < candidate));
        unit = promotionWins ? promotion : candidate;
        item["tipoPreco"] = promotionWins ? "P" : wholesale ? "A" : "V";
        if (promotionWins && list > unit) {
            item["descontoPromocional"] = toCents((list - unit) * quantity);
            item["valorUnitarioPromocional"] = unit;
        }
    }
    item["valorUnitario"] = unit;
    // Gross uses the list price and leaves additionals out: list 10, wholesale 8, quantity 3 and
    // additionals 2 give gross 30 and net 26.
    item["valorBruto"] = toCents(list * quantity);
    item["valorAdicionais"] = toCents(additionals);
    item["valorLiquido"] = toCents(unit * quantity + additionals);
}

// Cancelled items count too, so their numbers are not given again; a sale without items starts at
// 1.
qint64 nextSequence(FakeBackOffice &office, const Json &saleId)
{
    qint64 highest = 0;
    for (const Json &item : itemsOf(office)) {
        const Json &sequence = item.value("sequencia", Json());
        if (item.value("orcamentoId", Json()) == saleId && sequence.is_number_integer())
            highest = std::max(highest, sequence.get<qint64>());
    }
    return highest + 1;
}

Json splitItem(Json &item, double quantity)
{
    const double before = numberOf(item.value("quantidade", Json()));
    // The cap keeps a quantity slightly above the item's, which the transfer route tolerates, from
    // taking more than the whole value.
    const double share = before > 0 ? std::min(quantity / before, 1.0) : 0;
    // The copy still carries the item's id, sale and sequence; the caller must replace them before
    // storing it.
    Json part = item;
    part["quantidade"] = quantity;
    item["quantidade"] = before - quantity;
    for (const char *key : {"valorLiquido", "valorBruto", "valorAdicionais", "descontoPromocional"}) {
        if (!item.contains(key) || !item[key].is_number())
            continue;
        const double whole = item[key].get<double>();
        part[key] = toCents(whole * share);
        // Subtracting the rounded part keeps the sum exact: 0.05 halved gives 0.03 and 0.02, where
        // rounding both halves would give 0.06.
        item[key] = toCents(whole - part[key].get<double>());
    }
    return part;
}

} // namespace vorda::fakes
