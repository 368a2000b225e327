#include "fakes/fake_back_office.h"

namespace vorda::fakes {

namespace {

Json *saleWithId(FakeBackOffice &office, const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok, 10);
    Json &sales = office.state()["vendas"];
    if (!ok || !sales.is_array())
        return nullptr;
    for (Json &sale : sales) {
        if (sale.value("id", Json()) == id)
            return &sale;
    }
    return nullptr;
}

// The sale in closing of a table or card number, for the body's order type and company:
// open with its closing requested, or already in closing (situacao 4).
Json *closingSaleOf(FakeBackOffice &office, const QString &number, const Json &body)
{
    bool ok = false;
    const qint64 wanted = number.toLongLong(&ok, 10);
    Json &sales = office.state()["vendas"];
    if (!ok || !body.is_object() || !sales.is_array())
        return nullptr;
    for (Json &sale : sales) {
        const Json &situacao = sale.value("situacao", Json());
        const Json &numero = sale.value("numeroMesa", Json());
        const bool sameNumber = (numero.is_number_integer() && numero.get<qint64>() == wanted)
            || (numero.is_string() && QString::fromStdString(numero.get<std::string>()).toLongLong() == wanted);
        if ((situacao == 1 || situacao == 4) && sameNumber
            && sale.value("tipoPedido", Json()) == body.value("tipoPedido", Json())
            && sale.value("empresaId", Json()) == body.value("empresaId", Json()))
            return &sale;
    }
    return nullptr;
}

} // namespace

// Cancelling a whole sale: only an open one, which then leaves the open lists (situacao 3,
// "cancelado"). Withdrawing the closing request of a table or card: its sale is open again
// and unblocked.
void registerClosingRoutes(FakeBackOffice &office)
{
    office.addRoute("POST", QStringLiteral("/mobile/<numero>/solicitarReabertura"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        Json *sale = closingSaleOf(office, request.params.value(QStringLiteral("numero")), request.json());
        if (!sale)
            return FakeReply::json(404, Json{{"message", "Venda não encontrada para a mesa"}});
        (*sale)["situacao"] = 1;
        (*sale)["situacaoBloqueio"] = 1;
        return FakeReply::data(*sale);
    });

    office.addRoute("DELETE", QStringLiteral("/vendas/venda/<id>"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        Json *sale = saleWithId(office, request.params.value(QStringLiteral("id")));
        if (!sale)
            return FakeReply::json(404, Json{{"message", "Venda não encontrada"}});
        if (sale->value("situacao", Json()) != 1)
            return FakeReply::json(400, Json{{"message", "Somente vendas abertas podem ser canceladas"}});
        (*sale)["situacao"] = 3;
        (*sale)["cancelado"] = true;
        return FakeReply::data(Json::object());
    });
}

} // namespace vorda::fakes
