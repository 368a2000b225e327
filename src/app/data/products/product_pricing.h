#pragma once

#include "records/empresa.h"
#include "records/json_record.h"
#include "records/produto.h"

#include <QString>

#include <optional>
#include <string_view>

namespace vorda {

// What the back office sends with a product besides its record's fields, and what the
// station notes when it reprices a product. One per product value; immutable.
struct ProductPriceData {
    // Promotion unit price; 0: none.
    double valorPromocao = 0;
    // Price-table unit price; 0: none.
    double valorTabelaPreco = 0;
    // How a promotion competes with a wholesale price: 1 the promotion wins, 2 the lower
    // one wins, anything else wholesale wins.
    qint64 prioridadePrecoPromocional = 0;
    // The product carries a price typed by the operator.
    bool precoAlteradoManualmente = false;
    // The scanned barcode whose embedded price set this product's price.
    std::optional<QString> codigoBarrasReferencia;
    // The catalogue price (valorVenda as the back office sent it); it survives repricing.
    std::optional<double> basePrice;
};

// Which unit price applies to a product at a quantity.
struct PricePreview {
    // The catalogue price, truncated.
    double listPrice = 0;
    // The price shown and charged, truncated.
    double price = 0;
    // "T" price table, "R" reference barcode, "M" manual, "V" sale price, "P" promotion,
    // "A" wholesale.
    QString priceType;

    bool promotional() const { return priceType == QLatin1String("P") && listPrice > price; }
};

// The price engine's product and company side: the readers that keep the price data
// beside the records, the wholesale switches, and the unit price of a product.
//
// Prices are truncated, never rounded, to the value decimals. This file is built without
// floating-point contraction, so trunc(v * f + 1e-9) / f rounds at each step exactly as
// written (a fused multiply-add would move values that sit on a decimal boundary).
class ProductPricing {
public:
    // Diagnostic names of the side tables.
    static constexpr std::string_view kDataTableName = "W9 product price";
    static constexpr std::string_view kCompanyTableName = "W9 company wholesale";

    // Wholesale off when the configuration's "desabilitarPrecoAtacado" holds true; wholesale
    // by default when the company was read by companyFromJson and sells at wholesale. An
    // empty configuration and no company (sign-out) turn both off.
    static void configure(const records::Json &configuration,
                          const std::optional<Empresa> &company = std::nullopt);
    static bool wholesaleDisabled();
    static bool wholesaleByDefault();

    // Reads the company (type failures pass through) and notes beside it whether it sells
    // at wholesale by default: "tipoPrecoPadrao" is the number 1 or a value whose text in
    // lower case is "atacado".
    static Empresa companyFromJson(const records::Json &json);
    // That note; false for a company companyFromJson never read.
    static bool companyWholesaleByDefault(const Empresa &company);

    // Reads the product (type failures pass through) and keeps its price data beside it.
    // "prioridadePrecoPromocional" is truncated to a whole number; a value that is no number
    // fails with a type error naming the key.
    static Produto fromJson(const records::Json &json);
    // The product's price data; for a product without any, zeros with its valorVenda as the
    // catalogue price.
    static ProductPriceData data(const Produto &product);

    static PricePreview preview(const Produto &product, double quantity, int priceDecimals = 2);
    // The value truncated toward zero to `decimals` (clamped to 0..4).
    static double truncate(int decimals, double value);

    // A copy at the price a label barcode carries, with that barcode and the source's
    // price table and catalogue price.
    static Produto referenceProduct(const Produto &product, double unitPrice, const QString &barcode);
    // A copy at a price the operator typed, with the source's price table and catalogue price.
    static Produto manualProduct(const Produto &product, double unitPrice);

    // The quantity a money value buys: the first candidate unit price whose truncated
    // quantity previews at that same price. Fails with a FormatError.
    static double quantityForValue(const Produto &product, double value, int priceDecimals,
                                   int quantityDecimals);
    // The routine code that must authorise a manual price: "ALTVALORPRODVENDAACRESC" at or
    // above the reference price, "ALTVALORPRODVENDADESC" below it.
    static QString manualPricePermission(const Produto &product, double newPrice);
    // The price keys of an item's POST body: "valorUnitario", "tipoPreco" ("T", "R", "M" or
    // "V"; the back office applies promotions and wholesale itself),
    // "precoAlteradoManualmente", and "codigoBarrasReferencia" when there is a barcode.
    static records::Json itemPricePayload(const Produto &product);

    // A JSON number as a double; anything else (absent and null included) is 0.
    static double _number(const records::Json &value);
    // The number under `key` of an object, by the same rule.
    static double _number(const records::Json &object, const char *key);
};

} // namespace vorda
