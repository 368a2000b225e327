/*
 * Plays the checkout side of the back office: payments of a sale, payment titles, discounts and
 * surcharges, and billing. Routes that need the sale itself share a wrapper that checks the
 * bearer, finds the sale in the state and hands the handler a reference to it, so that changes
 * stay visible to later requests. The paid total is summed again from the payment list after a
 * payment is added or removed. Once a sale is billed, the routes that would change it refuse.
 */
#include "fakes/fake_back_office.h"

#include <algorithm>
#include <optional>

namespace vorda::fakes {

namespace {

// Stores: the sales ("vendas"), their payments ("vendaPagamentos", each with its
// "orcamentoId"), the payment titles ("titulos", seeded from data/titulos.json) and, per
// title id as text, a preview a test may script ("previasPagamento": {"2": {...}}), whose
// keys replace the computed ones.

FakeReply badRequest(const std::string &message)
{
    return FakeReply::json(400, Json{{"message", message}});
}

std::optional<qint64> idParam(const FakeRequest &request, const char *name)
{
    bool ok = false;
    const qint64 id = request.params.value(QString::fromLatin1(name)).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Gives a reference into the state, so what a caller adds or erases is kept. A member that is
// missing or is no list is replaced by an empty one, so a test needs no fixture for it.
Json &listOf(FakeBackOffice &office, const char *name)
{
    Json &list = office.state()[name];
    if (!list.is_array())
        list = Json::array();
    return list;
}

// The pointer goes into the state's own list. Null stands for an id that is no whole number as
// well as for one not found. Ids compare as JSON values: a sale stored with the text "7" is not
// found by 7.
Json *saleOf(FakeBackOffice &office, const FakeRequest &request)
{
    const std::optional<qint64> id = idParam(request, "id");
    if (!id)
        return nullptr;
    for (Json &sale : listOf(office, "vendas")) {
        if (sale.value("id", Json()) == *id)
            return &sale;
    }
    return nullptr;
}

double numberOf(const Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

double paidOn(FakeBackOffice &office, const Json &saleId)
{
    double paid = 0;
    for (const Json &payment : listOf(office, "vendaPagamentos")) {
        if (payment.value("orcamentoId", Json()) == saleId)
            paid += numberOf(payment.value("valorPago", Json()));
    }
    return paid;
}

// The route of a sale: the bearer checked and the path's sale found (404 when missing).
template <typename Change>
FakeBackOffice::Handler onSale(FakeBackOffice &office, Change change)
{
    // The office is held by reference, which works because the handler is stored in that same
    // office. The sale is looked up anew for each request, so no pointer outlives a resetState().
    return [&office, change](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        Json *sale = saleOf(office, request);
        if (!sale)
            return FakeReply::json(404, Json{{"message", "Venda não encontrada"}});
        return change(*sale, request);
    };
}

bool billed(const Json &sale)
{
    return sale.value("situacao", Json()) == 2;
}

// Discount or surcharge: the text as sent, kept on the sale with a count of changes.
FakeBackOffice::Handler adjustment(FakeBackOffice &office, const char *textKey, const char *countKey)
{
    return onSale(office, [textKey, countKey](Json &sale, const FakeRequest &request) {
        const Json body = request.json();
        if (!body.is_object() || !body.value("descontoAcrescimo", Json()).is_string())
            return badRequest("Valor inválido");
        if (billed(sale))
            return badRequest("Venda já faturada");
        // The text is not interpreted, and valorLiquido stays as it was. The count starts from 0
        // when absent, so the first change makes it 1.
        sale[textKey] = body["descontoAcrescimo"];
        sale[countKey] = sale.value(countKey, 0) + 1;
        return FakeReply::data(Json::array({sale}));
    });
}

} // namespace

void registerCheckoutRoutes(FakeBackOffice &office)
{
    // The parts of split table bills, kept in the state's "fechamentosMesa" list (none unless
    // a test puts some there): each part names its sale under "vendaId".
    office.addRoute("GET", QStringLiteral("/vendas/venda/<id>/fechamentos-mesa"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        // The sale need not exist here: an unknown id gives an empty list, where the routes built
        // with onSale() give 404.
        bool ok = false;
        const qint64 saleId = request.params.value(QStringLiteral("id")).toLongLong(&ok);
        if (!ok)
            return FakeReply::json(400, Json{{"message", "Venda inválida"}});
        Json parts = Json::array();
        // value() returns a copy, kept alive by the const reference. Unlike listOf(), it does not
        // create the member when it is missing.
        const Json &all = office.state().value("fechamentosMesa", Json::array());
        for (const Json &part : all) {
            if (part.value("vendaId", Json()) == saleId)
                parts.push_back(part);
        }
        return FakeReply::data(parts);
    });

    office.addRoute("GET", QStringLiteral("/financeiro/titulo"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        return FakeReply::data(listOf(office, "titulos"));
    });

    office.addRoute("GET", QStringLiteral("/vendas/venda/<id>/pagamento"), onSale(office, [&office](Json &sale, const FakeRequest &) {
        Json found = Json::array();
        for (const Json &payment : listOf(office, "vendaPagamentos")) {
            if (payment.value("orcamentoId", Json()) == sale["id"])
                found.push_back(payment);
        }
        return FakeReply::data(found);
    }));

    // A payment of an open sale by a known title; the sale's "valorPago" follows its payments.
    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/pagamento"), onSale(office, [&office](Json &sale, const FakeRequest &request) {
        const Json body = request.json();
        // The body has to name the same sale as the path. These checks, the billed one and the
        // title's come before the first write, so a refused payment leaves the sale and its
        // payments as they were.
        if (!body.is_object() || !body.value("tituloId", Json()).is_number_integer()
            || !body.value("valorPago", Json()).is_number() || body.value("orcamentoId", Json()) != sale["id"]
            || !body.value("vencimento", Json()).is_string())
            return badRequest("Pagamento inválido");
        if (billed(sale))
            return badRequest("Venda já faturada");
        const auto &titles = listOf(office, "titulos");
        if (std::none_of(titles.begin(), titles.end(),
                         [&](const Json &title) { return title.value("id", Json()) == body["tituloId"]; }))
            return badRequest("Título não encontrado");
        Json &payments = listOf(office, "vendaPagamentos");
        // Ids run over the payments of all sales, the sequence over this sale's alone. With
        // payment 4 on sale 7 and payment 9 on sale 8, a new one on sale 7 gets id 10 and sequence
        // 2.
        qint64 next = 1;
        qint64 sequence = 1;
        for (const Json &payment : payments) {
            next = std::max(next, payment.value("id", qint64(0)) + 1);
            if (payment.value("orcamentoId", Json()) == sale["id"])
                ++sequence;
        }
        Json payment = Json::object();
        payment["id"] = next;
        payment["orcamentoId"] = sale["id"];
        payment["sequencia"] = sequence;
        // A key the body leaves out is stored as null.
        for (const char *key : {"vencimento", "valorPago", "valorInformado", "tituloId", "funcionarioId"})
            payment[key] = body.value(key, Json());
        payments.push_back(payment);
        // Summed after push_back(), or the new amount would be missing from the total.
        sale["valorPago"] = paidOn(office, sale["id"]);
        return FakeReply::data(Json::array({payment}));
    }));

    office.addRoute("DELETE", QStringLiteral("/vendas/venda/<id>/pagamento/<payment>"), onSale(office, [&office](Json &sale, const FakeRequest &request) {
        if (billed(sale))
            return badRequest("Venda já faturada");
        const std::optional<qint64> paymentId = idParam(request, "payment");
        Json &payments = listOf(office, "vendaPagamentos");
        for (auto it = payments.begin(); it != payments.end(); ++it) {
            // Both ids must match, so a payment cannot be removed through another sale's path. A
            // payment id that is no whole number matches nothing and ends in the 404 below.
            if (paymentId && it->value("id", Json()) == *paymentId && it->value("orcamentoId", Json()) == sale["id"]) {
                // erase() invalidates the iterator, so the loop must not go on after it.
                payments.erase(it);
                sale["valorPago"] = paidOn(office, sale["id"]);
                return FakeReply::data(Json::object());
            }
        }
        return FakeReply::json(404, Json{{"message", "Pagamento não encontrado"}});
    }));

    // What the title may receive now (the balance) and the net value; a scripted preview of
    // the title replaces what it names.
    office.addRoute("GET", QStringLiteral("/vendas/venda/<id>/pagamento/previa"), onSale(office, [&office](Json &sale, const FakeRequest &request) {
        const QString title = request.queryValues(QStringLiteral("tituloId")).value(0);
        if (title.isEmpty() || request.queryValues(QStringLiteral("planoPagamentoId")).value(0) != QLatin1String("1"))
            return badRequest("Prévia inválida");
        const double net = numberOf(sale.value("valorLiquido", Json()));
        // The balance does not go below zero: a net of 100 with 30 paid gives 70, with 120 paid it
        // gives 0.
        Json preview{{"valorPagamento", std::max(0.0, net - paidOn(office, sale["id"]))},
                     {"valorLiquido", net},
                     {"descontoItens", 0.0},
                     {"baseDesconto", net}};
        const Json &scripted = office.state().value("previasPagamento", Json::object());
        // The lookup uses the text as sent, so tituloId=2 finds the member "2". Keys it does not
        // name keep their computed values, and a key the preview lacks is added.
        if (scripted.is_object() && scripted.contains(title.toStdString())) {
            const Json &given = scripted[title.toStdString()];
            for (auto it = given.begin(); it != given.end(); ++it)
                preview[it.key()] = it.value();
        }
        return FakeReply::data(Json::array({preview}));
    }));

    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/atualizarDesconto"),
                    adjustment(office, "descontoAcrescimoTexto", "descontosAlterados"));
    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/atualizarAcrescimo"),
                    adjustment(office, "acrescimoTexto", "acrescimosAlterados"));

    // Billing: an open sale becomes billed (situacao 2); a second bill is refused.
    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/faturar"), onSale(office, [](Json &sale, const FakeRequest &request) {
        const Json body = request.json();
        if (!body.is_object() || body.value("orcamentoId", Json()) != sale["id"])
            return badRequest("Faturamento inválido");
        if (billed(sale))
            return badRequest("Venda já faturada");
        if (sale.value("cancelado", false))
            return badRequest("Venda cancelada");
        // From here on billed() holds: new payments, removals, adjustments and a second billing
        // are refused, while the payment list and the preview still answer.
        sale["situacao"] = 2;
        sale["faturadorId"] = body.value("faturadorId", Json());
        return FakeReply::data(Json::array({sale}));
    }));
}

} // namespace vorda::fakes
