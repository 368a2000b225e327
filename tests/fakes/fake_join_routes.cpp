#include "fakes/fake_back_office.h"
#include "fakes/fake_sale_items.h"

#include <optional>

namespace vorda::fakes {

namespace {

FakeReply refused(const std::string &message)
{
    return FakeReply::json(400, Json{{"message", message}});
}

std::optional<qint64> numberOf(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = QString::fromStdString(value.get<std::string>()).toLongLong(&ok, 10);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// The open sale of a place: its number, order type and company.
Json *openSale(Json &sales, qint64 number, const Json &orderType, const Json &companyId)
{
    for (Json &sale : sales) {
        if (sale.value("situacao", Json()) == 1 && sale.value("tipoPedido", Json()) == orderType
            && sale.value("empresaId", Json()) == companyId && numberOf(sale.value("numeroMesa", Json())) == number)
            return &sale;
    }
    return nullptr;
}

} // namespace

// Joining: the items of every origin's open sale move onto the destination's open sale,
// numbered after its own, and each origin is freed (its sale leaves the open ones with
// nothing on it, noting where it went under "juncaoDestinoId"); the net values are taken
// from the items again. Nothing changes when any place has no open sale.
void registerJoinRoutes(FakeBackOffice &office)
{
    office.addRoute("POST", QStringLiteral("/vendas/venda/juncaoPedido"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const Json body = request.json();
        if (!body.is_object() || !body.value("mesaDestino", Json()).is_number_integer()
            || !body.value("mesasOrigem", Json()).is_array() || body["mesasOrigem"].empty()
            || !body.value("empresaId", Json()).is_number_integer())
            return refused("Junção inválida");
        Json &sales = office.state()["vendas"];
        if (!sales.is_array())
            return refused("Mesa de destino sem venda aberta");
        const Json orderType = body.value("tipoPedido", Json());
        Json *destination = openSale(sales, body["mesaDestino"].get<qint64>(), orderType, body["empresaId"]);
        if (!destination)
            return refused("Mesa de destino sem venda aberta");
        std::vector<Json *> origins;
        for (const Json &number : body["mesasOrigem"]) {
            Json *origin = number.is_number_integer()
                ? openSale(sales, number.get<qint64>(), orderType, body["empresaId"])
                : nullptr;
            if (!origin || origin == destination)
                return refused("Mesa de origem sem venda aberta: " + number.dump());
            origins.push_back(origin);
        }
        const Json destinationId = (*destination)["id"];
        Json &items = office.state()["vendaItens"];
        std::vector<Json> originIds;
        for (Json *origin : origins) {
            const Json originId = (*origin)["id"];
            originIds.push_back(originId);
            if (items.is_array()) {
                for (Json &item : items) {
                    if (item.value("orcamentoId", Json()) != originId)
                        continue;
                    item["sequencia"] = nextSequence(office, destinationId);
                    item["orcamentoId"] = destinationId;
                }
            }
            (*origin)["situacao"] = 3;
            (*origin)["juncaoDestinoId"] = destinationId;
        }
        for (const Json &originId : originIds)
            settleSaleTotal(office, originId);
        settleSaleTotal(office, destinationId);
        return FakeReply::data(Json::object());
    });
}

} // namespace vorda::fakes
