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

} // namespace

// The product list of the stock: the "produtos" fixture, filtered by the query the station
// sends ("inativo", "Id", "GrupoId", "CodigoBarra", "BalancaCodigoProduto", "Filtro" on
// the description, "Top"), in the {"data": [...]} envelope. "EmpresaId" is taken and not
// looked at: every company of the fake sells the same products.
void registerProductRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/v2/estoque/produto"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const auto single = [&request](const char *key) {
            const QStringList values = request.queryValues(QString::fromLatin1(key));
            return values.isEmpty() ? std::optional<QString>() : std::optional<QString>(values.last());
        };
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
}

} // namespace vorda::fakes
