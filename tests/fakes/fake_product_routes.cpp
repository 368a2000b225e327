#include "fakes/fake_back_office.h"

namespace vorda::fakes {

namespace {

bool numberIs(const Json &product, const char *key, const QString &wanted)
{
    const Json value = product.value(key, Json());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>()) == wanted;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>()) == wanted;
    return false;
}

bool textHas(const Json &product, const char *key, const QString &part)
{
    const Json value = product.value(key, Json());
    return value.is_string()
        && QString::fromStdString(value.get<std::string>()).contains(part, Qt::CaseInsensitive);
}

// The last value of a query key read as a form sends it: a "+" is a blank (the request
// log keeps the raw query, where a test sees the "+" itself).
std::optional<QString> formValue(const FakeRequest &request, const QString &key)
{
    std::optional<QString> found;
    for (const QByteArray &part : request.rawQuery.split('&')) {
        const qsizetype equals = part.indexOf('=');
        const QByteArray name = equals < 0 ? part : part.left(equals);
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(name).replace('+', ' '))) != key)
            continue;
        QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        found = QString::fromUtf8(QByteArray::fromPercentEncoding(value.replace('+', ' ')));
    }
    return found;
}

// What the barcode lookup finds for a text: a product whose barcode, product code
// ("codigoReferencia") or id is the text, active or not (the station tells an inactive one
// apart by the product's own flags).
std::optional<Json> productForCode(const FakeBackOffice &office, const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    for (const Json &product : office.state().value("produtos", Json::array())) {
        if (numberIs(product, "codigoBarra", code) || numberIs(product, "codigoReferencia", code)
            || numberIs(product, "id", code))
            return product;
    }
    return std::nullopt;
}

// The "codigosBarras" entry of a code: barcodes the back office keeps apart from the
// products' own, with the quantity and unit price they stand for ("quantidadeReferencia",
// "valorUnitarioReferencia") or marked as scale labels ("isBalanca"), each pointing at a
// product by "produtoId".
std::optional<Json> barcodeHit(const FakeBackOffice &office, const QString &code)
{
    for (const Json &entry : office.state().value("codigosBarras", Json::array())) {
        if (!numberIs(entry, "codigoBarra", code))
            continue;
        const std::optional<Json> product =
            productForCode(office, QString::number(entry.value("produtoId", Json(0)).get<qint64>()));
        const bool isBalanca = entry.value("isBalanca", false) == true;
        return Json{{"produto", product ? *product : Json()},
                    {"inativo", false},
                    {"naoExibirAplicativosExternos", false},
                    {"quantidadeReferencia", entry.value("quantidadeReferencia", Json())},
                    {"valorUnitarioReferencia", entry.value("valorUnitarioReferencia", Json())},
                    {"dadosBalanca", isBalanca ? Json{{"isBalanca", true}} : Json()}};
    }
    return std::nullopt;
}

} // namespace

// The stock's products and groups:
// - GET /v2/estoque/produto: the "produtos" fixture filtered by the query the station sends
//   ("inativo", "Id", "GrupoId", "CodigoBarra", "BalancaCodigoProduto", "Filtro" on the
//   description, "Top"), values read as a form sends them;
// - GET /v2/estoque/produto/localizarProdutoV2: the barcode lookup ("Filtro" a barcode, or
//   a product code or id typed as digits), a list of one hit holding the product, or an
//   empty list; only a code of the "codigosBarras" fixture answers with a reference
//   quantity and price (its own) or a scale-label mark, a product's own barcode, code or
//   id answers the product alone;
// - GET /estoque/grupoproduto: the "grupos" fixture, hidden groups included (the station
//   drops them).
// All in the {"data": ...} envelope, behind the bearer token. "EmpresaId" is taken and not
// looked at: every company of the fake sells the same products.
void registerProductRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/v2/estoque/produto"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const auto single = [&request](const char *key) { return formValue(request, QString::fromLatin1(key)); };
        const std::optional<QString> inativo = single("inativo");
        const std::optional<QString> id = single("Id");
        const std::optional<QString> group = single("GrupoId");
        const std::optional<QString> barcode = single("CodigoBarra");
        const std::optional<QString> scaleCode = single("BalancaCodigoProduto");
        const std::optional<QString> filter = single("Filtro");
        const std::optional<QString> top = single("Top");

        Json products = Json::array();
        for (const Json &product : office.state()["produtos"]) {
            if (inativo && (product.value("inativo", false) == true) != (*inativo == QLatin1String("true")))
                continue;
            if ((id && !numberIs(product, "id", *id)) || (group && !numberIs(product, "grupoId", *group))
                || (barcode && !numberIs(product, "codigoBarra", *barcode))
                || (scaleCode && !numberIs(product, "balancaCodigoProduto", *scaleCode))
                || (filter && !textHas(product, "descricao", *filter)))
                continue;
            if (top && products.size() >= top->toULongLong())
                break;
            products.push_back(product);
        }
        return FakeReply::data(products);
    });

    office.addRoute("GET", QStringLiteral("/v2/estoque/produto/localizarProdutoV2"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const QString code = formValue(request, QStringLiteral("Filtro")).value_or(QString());
        if (const std::optional<Json> hit = barcodeHit(office, code))
            return FakeReply::data(Json::array({*hit}));
        const std::optional<Json> product = productForCode(office, code);
        if (!product)
            return FakeReply::data(Json::array());
        // A product's own code carries no price of its own: the station prices it as a tap
        // on its tile would, promotion, wholesale and weighing included.
        Json hit{{"produto", *product},
                 {"inativo", false},
                 {"naoExibirAplicativosExternos", false},
                 {"quantidadeReferencia", nullptr},
                 {"valorUnitarioReferencia", nullptr},
                 {"dadosBalanca", nullptr}};
        return FakeReply::data(Json::array({hit}));
    });

    office.addRoute("GET", QStringLiteral("/estoque/grupoproduto"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        return FakeReply::data(office.state().value("grupos", Json::array()));
    });
}

} // namespace vorda::fakes
