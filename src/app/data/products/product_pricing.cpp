/*
 * Turns product and company JSON into records with price data kept beside them in side tables, and
 * picks a product's unit price from that data. fromJson fills the table, repriced copies get an
 * entry of their own, and the pricing methods read entries back through data(). Two process-wide
 * wholesale switches, set by configure and cleared by the session reset, also steer preview.
 */
#include "app/data/products/product_pricing.h"

#include "app/core/values/format_error.h"
#include "app/data/session/session_reset_order.h"
#include "records/side_slot.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vorda {

namespace {

const records::SideTable<Produto, ProductPriceData> kPriceData(ProductPricing::kDataTableName);
const records::SideTable<Empresa, bool> kCompanyWholesale(ProductPricing::kCompanyTableName);

struct Switches {
    bool wholesaleDisabled = false;
    bool wholesaleByDefault = false;
};

// The session reset is registered while the static is being initialised. Its handler comes back
// here through configure, so it must not run before that initialisation has finished.
Switches &switches()
{
    static Switches current = [] {
        registerSessionReset(SessionResetOrder::priceEngine,
                             [] { ProductPricing::configure(records::Json::object(), std::nullopt); });
        return Switches();
    }();
    return current;
}

// Gives a pointer into the caller's JSON, valid only while that JSON lives unchanged. A key
// holding null still yields a pointer, so callers check the value's type themselves.
const records::Json *member(const records::Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The number 1 and the text "Atacado" both pass; the text "1" and the number 2 do not.
bool isWholesaleKind(const records::Json &value)
{
    if (value.is_number())
        return value.get<double>() == 1.0;
    QString text;
    if (value.is_string())
        text = records::toQString(value.get<std::string>());
    else if (value.is_boolean())
        text = value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    else
        return false;
    return text.toLower() == QLatin1String("atacado");
}

} // namespace

double ProductPricing::_number(const records::Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

double ProductPricing::_number(const records::Json &object, const char *key)
{
    const records::Json *value = member(object, key);
    return value ? _number(*value) : 0.0;
}

void ProductPricing::configure(const records::Json &configuration,
                               const std::optional<Empresa> &company)
{
    const records::Json *disabled = member(configuration, "desabilitarPrecoAtacado");
    switches().wholesaleDisabled = disabled && disabled->is_boolean() && disabled->get<bool>();
    // Both switches are overwritten on each call, so calling without a company turns the default
    // off even if an earlier call had turned it on.
    switches().wholesaleByDefault = company && companyWholesaleByDefault(*company);
}

bool ProductPricing::wholesaleDisabled()
{
    return switches().wholesaleDisabled;
}

bool ProductPricing::wholesaleByDefault()
{
    return switches().wholesaleByDefault;
}

Empresa ProductPricing::companyFromJson(const records::Json &json)
{
    Empresa company = Empresa::fromJson(json);
    const records::Json *kind = member(json, "tipoPrecoPadrao");
    kCompanyWholesale.set(company, kind && isWholesaleKind(*kind));
    return company;
}

bool ProductPricing::companyWholesaleByDefault(const Empresa &company)
{
    const bool *wholesale = kCompanyWholesale.get(company);
    return wholesale && *wholesale;
}

Produto ProductPricing::fromJson(const records::Json &json)
{
    Produto product = Produto::fromJson(json);
    ProductPriceData data;
    data.valorPromocao = _number(json, "valorPromocao");
    data.valorTabelaPreco = _number(json, "valorTabelaPreco");
    // An absent or null priority keeps the default 0, which lets wholesale win over a promotion in
    // preview.
    if (const records::Json *priority = member(json, "prioridadePrecoPromocional");
        priority && !priority->is_null()) {
        // The record readers' whole-number rule: a fraction is cut toward zero, anything
        // that is no number is a type error naming the key.
        data.prioridadePrecoPromocional =
            *records::readField<qint64>(*priority, "Produto", "prioridadePrecoPromocional");
    }
    // Taken here, before any repricing, so that repriced() can carry the catalogue price from copy
    // to copy.
    data.basePrice = product.valorVenda;
    kPriceData.set(product, std::move(data));
    return product;
}

ProductPriceData ProductPricing::data(const Produto &product)
{
    if (const ProductPriceData *stored = kPriceData.get(product))
        return *stored;
    ProductPriceData fallback;
    fallback.basePrice = product.valorVenda;
    return fallback;
}

// The small addend makes up for binary products that land just under a whole number: 1.15 * 100
// gives 114.99999999999999, which would be cut to 1.14 without it and stays 1.15 with it. Decimals
// outside the table are clamped, so 7 works like 4.
double ProductPricing::truncate(int decimals, double value)
{
    static constexpr double kFactors[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
    const double factor = kFactors[std::clamp(decimals, 0, 4)];
    return std::trunc(value * factor + 0.000000001) / factor;
}

// Settles the price by precedence: a manual or barcode price first, then the price table, then the
// contest between promotion, wholesale and sale price. Each amount is truncated before it is
// compared, so the comparisons see the figures that would be charged.
PricePreview ProductPricing::preview(const Produto &product, double quantity, int priceDecimals)
{
    const ProductPriceData priceData = data(product);
    const auto cut = [priceDecimals](double value) { return truncate(priceDecimals, value); };
    const double salePrice = cut(product.valorVenda.value_or(0.0));

    PricePreview result;
    result.listPrice = cut(priceData.basePrice.value_or(product.valorVenda.value_or(0.0)));

    if (priceData.precoAlteradoManualmente || priceData.codigoBarrasReferencia) {
        result.price = salePrice;
        result.priceType = priceData.precoAlteradoManualmente ? QStringLiteral("M") : QStringLiteral("R");
        return result;
    }

    // The test follows the truncation, so at two decimals a table price of 0.004 becomes 0 and
    // counts as none.
    const double tablePrice = cut(priceData.valorTabelaPreco);
    if (tablePrice > 0) {
        // Promotions and wholesale never apply over a price table.
        result.price = tablePrice;
        result.priceType = QStringLiteral("T");
        return result;
    }

    const double wholesalePrice = cut(product.atacadoValor.value_or(0.0));
    const double wholesaleQuantity = product.atacadoQuantidade.value_or(0.0);
    // With wholesale 8 from quantity 10, a quantity of 10 qualifies and 9.5 does not. The company
    // default waives the quantity but not the need for a positive wholesale price.
    const bool wholesale = !switches().wholesaleDisabled && wholesalePrice > 0
        && (switches().wholesaleByDefault || (wholesaleQuantity > 0 && quantity >= wholesaleQuantity));
    const double candidate = wholesale ? wholesalePrice : salePrice;

    const double promotion = cut(priceData.valorPromocao);
    const qint64 priority = priceData.prioridadePrecoPromocional;
    // Against a wholesale price of 8, a promotion of 9 wins under priority 1 but loses under 2,
    // since 9 is not lower. When wholesale does not apply, a positive promotion wins whatever its
    // priority.
    const bool promotionWins = promotion > 0
        && (!wholesale || priority == 1 || (priority == 2 && promotion < candidate));

    result.price = promotionWins ? promotion : candidate;
    result.priceType = promotionWins ? QStringLiteral("P")
        : wholesale                  ? QStringLiteral("A")
                                     : QStringLiteral("V");
    return result;
}

namespace {

// The caller's data brings only the mark that says why the price changed. Table and catalogue
// price come from the source, while the promotion fields stay at zero. Because the data starts
// fresh, repricing a manual copy from a barcode drops the manual mark, and the reverse.
Produto repriced(const Produto &source, double unitPrice, ProductPriceData data)
{
    const ProductPriceData sourceData = ProductPricing::data(source);
    data.valorTabelaPreco = sourceData.valorTabelaPreco;
    data.basePrice = sourceData.basePrice ? sourceData.basePrice : source.valorVenda;
    Produto copy = source.copyWith(unitPrice);
    kPriceData.set(copy, std::move(data));
    return copy;
}

} // namespace

Produto ProductPricing::referenceProduct(const Produto &product, double unitPrice, const QString &barcode)
{
    ProductPriceData data;
    data.codigoBarrasReferencia = barcode;
    return repriced(product, unitPrice, std::move(data));
}

Produto ProductPricing::manualProduct(const Produto &product, double unitPrice)
{
    ProductPriceData data;
    data.precoAlteradoManualmente = true;
    return repriced(product, unitPrice, std::move(data));
}

// The price may depend on the quantity being sought, so each known price is tried and checked by
// previewing its result. With sale price 10 and wholesale 8 from quantity 5, a value of 50 first
// gives 5 at price 10, but 5 previews at 8, so it is rejected; 50 / 8 = 6.25 previews at 8 and is
// returned.
double ProductPricing::quantityForValue(const Produto &product, double value, int priceDecimals,
                                        int quantityDecimals)
{
    if (!std::isfinite(value) || value <= 0)
        throw FormatError(QStringLiteral("Informe um valor maior que zero."));

    const ProductPriceData priceData = data(product);
    std::vector<double> candidates;
    // The price at quantity 1 leads, so the ordinary price is preferred when several candidates
    // would fit.
    for (const double price : {preview(product, 1.0, priceDecimals).price, priceData.valorTabelaPreco,
                               priceData.valorPromocao, product.atacadoValor.value_or(0.0),
                               product.valorVenda.value_or(0.0)}) {
        if (std::find(candidates.cbegin(), candidates.cend(), price) == candidates.cend())
            candidates.push_back(price);
    }
    for (const double raw : candidates) {
        const double price = truncate(priceDecimals, raw);
        if (!(price > 0))
            continue;
        const double quantity = truncate(quantityDecimals, value / price);
        // Both prices were cut to the same decimals, which is what lets them be compared with ==.
        // A quantity cut to zero is refused: 0.01 at price 100 with three decimals buys nothing.
        if (quantity > 0 && preview(product, quantity, priceDecimals).price == price)
            return quantity;
    }
    throw FormatError(QStringLiteral("O valor não corresponde a uma faixa de preço. Informe o peso."));
}

// The reference is the table price if there is one, else the catalogue price, not the last typed
// price. With a catalogue price of 10, changing a typed 8 to 9 still counts as a reduction.
QString ProductPricing::manualPricePermission(const Produto &product, double newPrice)
{
    const ProductPriceData priceData = data(product);
    double reference = 0;
    if (priceData.valorTabelaPreco > 0)
        reference = priceData.valorTabelaPreco;
    else if (priceData.basePrice)
        reference = *priceData.basePrice;
    else if (product.valorVenda)
        reference = *product.valorVenda;
    return newPrice >= reference ? QStringLiteral("ALTVALORPRODVENDAACRESC")
                                 : QStringLiteral("ALTVALORPRODVENDADESC");
}

// A manual or barcode price takes precedence over the price table, as in preview. Amounts go out
// untruncated, and a product without valorVenda sends null as its unit price.
records::Json ProductPricing::itemPricePayload(const Produto &product)
{
    const ProductPriceData priceData = data(product);
    const bool barcode = priceData.codigoBarrasReferencia.has_value();
    records::Json payload = records::Json::object();
    if (!priceData.precoAlteradoManualmente && !barcode && priceData.valorTabelaPreco > 0) {
        payload["valorUnitario"] = priceData.valorTabelaPreco;
        payload["tipoPreco"] = "T";
    } else {
        payload["valorUnitario"] = product.valorVenda ? records::Json(*product.valorVenda) : records::Json(nullptr);
        payload["tipoPreco"] = barcode ? "R" : priceData.precoAlteradoManualmente ? "M" : "V";
    }
    payload["precoAlteradoManualmente"] = priceData.precoAlteradoManualmente;
    if (barcode)
        payload["codigoBarrasReferencia"] = records::toStdString(*priceData.codigoBarrasReferencia);
    return payload;
}

} // namespace vorda
