#include "fakes/fake_back_office.h"

#include <algorithm>
#include <utility>
#include <optional>

namespace vorda::fakes {

namespace {

// The sales store is the state's "vendas" list (seeded from data/vendas.json); every route
// below reads and changes it in place, so later routes and tests see each change.

FakeReply badRequest(const std::string &message)
{
    return FakeReply::json(400, Json{{"message", message}});
}

// A whole number as the back office parses one: digits with an optional sign ("007" is 7).
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok || text.trimmed() != text || text.contains(QLatin1Char('.')))
        return std::nullopt;
    return value;
}

std::optional<qint64> wholeNumber(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string())
        return wholeNumber(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

// The date part of a sale's "dataEmissao" ("2026-12-17T19:02:11" -> "2026-12-17").
QString issueDate(const Json &sale)
{
    const Json &date = sale.value("dataEmissao", Json());
    if (!date.is_string())
        return {};
    return QString::fromStdString(date.get<std::string>()).section(QLatin1Char('T'), 0, 0);
}

bool equalsNumber(const Json &field, const QString &wanted)
{
    const std::optional<qint64> number = wholeNumber(wanted);
    return number && field.is_number_integer() && field.get<qint64>() == *number;
}

// Whether a sale passes the query's filters. Repeated "Situacao" keys mean any of them;
// "NumeroMesa" is compared as a whole number ("7" finds "007"); the dates bound the issue
// date, both ends included. A filter whose value is no number matches nothing.
bool matches(const Json &sale, const FakeRequest &request)
{
    const QStringList situations = request.queryValues(QStringLiteral("Situacao"));
    if (!situations.isEmpty()) {
        const Json &situation = sale.value("situacao", Json());
        if (std::none_of(situations.cbegin(), situations.cend(),
                         [&](const QString &wanted) { return equalsNumber(situation, wanted); }))
            return false;
    }
    static constexpr std::pair<const char *, const char *> kWholeNumberFilters[] = {
        {"TipoPedido", "tipoPedido"}, {"EmpresaId", "empresaId"}, {"VendedorId", "vendedorId"}, {"Id", "id"}};
    for (const auto &[key, field] : kWholeNumberFilters) {
        const QStringList wanted = request.queryValues(QString::fromLatin1(key));
        if (!wanted.isEmpty() && !equalsNumber(sale.value(field, Json()), wanted.first()))
            return false;
    }
    const QStringList numbers = request.queryValues(QStringLiteral("NumeroMesa"));
    if (!numbers.isEmpty()) {
        const std::optional<qint64> wanted = wholeNumber(numbers.first());
        const std::optional<qint64> number = wholeNumber(sale.value("numeroMesa", Json()));
        if (!wanted || !number || *wanted != *number)
            return false;
    }
    const QStringList from = request.queryValues(QStringLiteral("DataInicial"));
    if (!from.isEmpty() && issueDate(sale) < from.first())
        return false;
    const QStringList to = request.queryValues(QStringLiteral("DataFinal"));
    if (!to.isEmpty() && issueDate(sale) > to.first())
        return false;
    return true;
}

qint64 idOf(const Json &sale)
{
    return sale.value("id", Json(0)).is_number_integer() ? sale["id"].get<qint64>() : 0;
}

// GET list of sales: filtered, then sorted ("id:asc" or "id:desc"), then Skip and Top.
FakeReply listSales(FakeBackOffice &office, const FakeRequest &request)
{
    if (!hasBearer(request))
        return unauthorized();
    std::vector<Json> found;
    for (const Json &sale : office.state()["vendas"]) {
        if (matches(sale, request))
            found.push_back(sale);
    }
    const QStringList sort = request.queryValues(QStringLiteral("Sort"));
    if (!sort.isEmpty()) {
        if (sort.first() == QLatin1String("id:asc"))
            std::stable_sort(found.begin(), found.end(), [](const Json &a, const Json &b) { return idOf(a) < idOf(b); });
        else if (sort.first() == QLatin1String("id:desc"))
            std::stable_sort(found.begin(), found.end(), [](const Json &a, const Json &b) { return idOf(a) > idOf(b); });
        else
            return badRequest("Ordenação inválida: " + sort.first().toStdString());
    }
    std::size_t skip = 0;
    if (const QStringList values = request.queryValues(QStringLiteral("Skip")); !values.isEmpty()) {
        const std::optional<qint64> value = wholeNumber(values.first());
        if (!value || *value < 0)
            return badRequest("Skip inválido");
        skip = std::size_t(*value);
    }
    std::optional<std::size_t> top;
    if (const QStringList values = request.queryValues(QStringLiteral("Top")); !values.isEmpty()) {
        const std::optional<qint64> value = wholeNumber(values.first());
        if (!value || *value < 0)
            return badRequest("Top inválido");
        top = std::size_t(*value);
    }
    Json data = Json::array();
    for (std::size_t i = skip; i < found.size() && (!top || data.size() < *top); ++i)
        data.push_back(found[i]);
    return FakeReply::data(data);
}

// The open sale of a table or card number for the body's order type and company.
Json *openSaleOf(FakeBackOffice &office, const QString &number, const Json &body)
{
    const std::optional<qint64> wanted = wholeNumber(number);
    if (!wanted || !body.is_object())
        return nullptr;
    for (Json &sale : office.state()["vendas"]) {
        if (sale.value("situacao", Json()) == 1 && wholeNumber(sale.value("numeroMesa", Json())) == wanted
            && sale.value("tipoPedido", Json()) == body.value("tipoPedido", Json())
            && sale.value("empresaId", Json()) == body.value("empresaId", Json()))
            return &sale;
    }
    return nullptr;
}

// Closing and reopening requests of a table or card set its lock state.
FakeBackOffice::Handler lockRoute(FakeBackOffice &office, int lockState)
{
    return [&office, lockState](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        Json *sale = openSaleOf(office, request.params.value(QStringLiteral("numero")), request.json());
        if (!sale)
            return FakeReply::json(404, Json{{"message", "Venda não encontrada para a mesa"}});
        (*sale)["situacaoBloqueio"] = lockState;
        return FakeReply::data(*sale);
    };
}

} // namespace

// Sales: the open and billed sales of tables, cards and the counter, and the requests of
// the table map that change them.
void registerSalesRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/v2/vendas/venda"),
                    [&office](const FakeRequest &request) { return listSales(office, request); });
    office.addRoute("GET", QStringLiteral("/vendas/venda"),
                    [&office](const FakeRequest &request) { return listSales(office, request); });

    office.addRoute("POST", QStringLiteral("/mobile/<numero>/solicitarFechamento"), lockRoute(office, 2));
    office.addRoute("POST", QStringLiteral("/mobile/<numero>/solicitarReabertura"), lockRoute(office, 1));

    // Confirms a counter sale; the store notes it under "confirmada".
    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/confirmar"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const std::optional<qint64> id = wholeNumber(request.params.value(QStringLiteral("id")));
        for (Json &sale : office.state()["vendas"]) {
            if (id && idOf(sale) == *id) {
                sale["confirmada"] = true;
                return FakeReply::data(sale);
            }
        }
        return FakeReply::json(404, Json{{"message", "Venda não encontrada"}});
    });
}

} // namespace vorda::fakes
