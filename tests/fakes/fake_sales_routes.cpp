#include "fakes/fake_back_office.h"
#include "fakes/fake_sale_items.h"

#include <QDateTime>

#include <QFile>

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
        {"TipoPedido", "tipoPedido"}, {"EmpresaId", "empresaId"}, {"VendedorId", "vendedorId"}, {"Id", "id"},
        {"id", "id"}};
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

Json &listOf(FakeBackOffice &office, const char *name)
{
    Json &list = office.state()[name];
    if (!list.is_array())
        list = Json::array();
    return list;
}

Json *saleById(FakeBackOffice &office, const QString &text)
{
    const std::optional<qint64> id = wholeNumber(text);
    if (!id)
        return nullptr;
    for (Json &sale : listOf(office, "vendas")) {
        if (idOf(sale) == *id)
            return &sale;
    }
    return nullptr;
}

qint64 nextId(const Json &list, qint64 floor)
{
    qint64 next = floor;
    for (const Json &entry : list)
        next = std::max(next, idOf(entry) + 1);
    return next;
}

FakeReply saleNotFound()
{
    return FakeReply::json(404, Json{{"message", "Venda não encontrada"}});
}

double numberOf(const Json &value)
{
    return value.is_number() ? value.get<double>() : 0.0;
}

// The catalogue price of an additional: the first product additional with that id.
double additionalPrice(FakeBackOffice &office, const Json &additionalId)
{
    const Json &byProduct = office.state()["produtoAdicionais"];
    if (!byProduct.is_object())
        return 0;
    for (const auto &[product, list] : byProduct.items()) {
        for (const Json &additional : list) {
            if (additional.value("id", Json()) == additionalId)
                return numberOf(additional.value("valorUnitario", Json()));
        }
    }
    return 0;
}

const Json *additionalOf(FakeBackOffice &office, const Json &additionalId)
{
    const Json &byProduct = office.state()["produtoAdicionais"];
    if (!byProduct.is_object())
        return nullptr;
    for (const auto &[product, list] : byProduct.items()) {
        for (const Json &additional : list) {
            if (additional.value("id", Json()) == additionalId)
                return &additional;
        }
    }
    return nullptr;
}

// Wraps a route of a sale: the bearer is checked and the sale of the path's "<id>" found.
template <typename Change>
FakeBackOffice::Handler onSale(FakeBackOffice &office, Change change)
{
    return [&office, change](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        Json *sale = saleById(office, request.params.value(QStringLiteral("id")));
        if (!sale)
            return saleNotFound();
        return change(*sale, request);
    };
}

// The open card of a number for a company, if any.
const Json *openCardOf(FakeBackOffice &office, qint64 number, const Json &companyId)
{
    for (const Json &sale : listOf(office, "vendas")) {
        if (sale.value("situacao", Json()) == 1 && sale.value("tipoPedido", Json()) == 4
            && sale.value("empresaId", Json()) == companyId && wholeNumber(sale.value("numeroMesa", Json())) == number)
            return &sale;
    }
    return nullptr;
}

// Opens a sale from the body as sent, with a new id and no total yet. A card whose number
// already has an open card of the company is refused, as the back office refuses it.
FakeReply openSale(FakeBackOffice &office, const Json &body)
{
    if (!body.is_object() || !body.value("empresaId", Json()).is_number_integer())
        return badRequest("Venda inválida");
    if (body.value("tipoPedido", Json()) == 4) {
        const std::optional<qint64> number = wholeNumber(body.value("numeroMesa", Json()));
        if (!number)
            return badRequest("Número da comanda inválido");
        if (openCardOf(office, *number, body["empresaId"]))
            return badRequest("Já existe uma comanda aberta com o número " + std::to_string(*number));
    }
    Json &sales = listOf(office, "vendas");
    Json sale = body;
    sale["id"] = nextId(sales, 900);
    sale["cancelado"] = false;
    // Nothing was sold on it yet, whatever the body says.
    sale["valorLiquido"] = 0.0;
    sales.push_back(sale);
    return FakeReply::data(Json::array({sale}));
}

// A new card under a number the back office generated: a card body without an id whose
// numeroMesa is the path's number.
bool isNewGeneratedCard(const Json &body, const QString &pathNumber)
{
    return body.is_object() && !body.contains("id") && body.value("tipoPedido", Json()) == 4
        && wholeNumber(pathNumber) && wholeNumber(pathNumber) == wholeNumber(body.value("numeroMesa", Json()));
}

// The items, their additionals, cash movements, product additionals and fiscal notes of the
// sales, and the changes order taking sends. Stores: "vendaItens" (each with its
// "orcamentoId"), "vendaItemAdicionais" (each with its "orcamentoItemId"), "movimentos",
// "produtoAdicionais" (product id -> additionals), "notasFiscais" (each with "orcamentoId");
// each change noted on the sale where a test may want to see it.
void registerSaleChangeRoutes(FakeBackOffice &office)
{
    // Opens a sale, a card among them under a number the station chose.
    office.addRoute("POST", QStringLiteral("/vendas/venda"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        return openSale(office, request.json());
    });

    office.addRoute("GET", QStringLiteral("/financeiro/movimento/movimentoAberto"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        Json found = Json::array();
        for (const Json &movement : listOf(office, "movimentos")) {
            if (movement.value("situacao", Json()) == 1
                && equalsNumber(movement.value("empresaId", Json()), request.queryValues(QStringLiteral("EmpresaId")).value(0))
                && equalsNumber(movement.value("funcionarioAberturaId", Json()),
                                request.queryValues(QStringLiteral("FuncionarioId")).value(0))
                && equalsNumber(movement.value("contaCorrenteId", Json()),
                                request.queryValues(QStringLiteral("ContaCorrenteId")).value(0)))
                found.push_back(movement);
        }
        return FakeReply::data(found);
    });

    office.addRoute("GET", QStringLiteral("/vendas/venda/<id>"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const Json *sale = saleById(office, request.params.value(QStringLiteral("id")));
        return FakeReply::data(sale ? Json::array({*sale}) : Json::array());
    });

    // A sale replaced whole by the station's copy; the id stays the path's, and the net
    // value stays the back office's own, the sum of the items. A new card under a
    // generated number goes to the same path with that number in place of an id.
    const FakeBackOffice::Handler replaceSale = onSale(office, [](Json &sale, const FakeRequest &request) {
        const Json body = request.json();
        if (!body.is_object())
            return badRequest("Venda inválida");
        const Json id = sale["id"];
        const Json net = sale.value("valorLiquido", Json());
        sale = body;
        sale["id"] = id;
        sale["valorLiquido"] = net;
        return FakeReply::data(Json::array({sale}));
    });
    office.addRoute("PUT", QStringLiteral("/vendas/venda/<id>"), [&office, replaceSale](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const Json body = request.json();
        if (isNewGeneratedCard(body, request.params.value(QStringLiteral("id"))))
            return openSale(office, body);
        return replaceSale(request);
    });

    office.addRoute("GET", QStringLiteral("/vendas/venda/<id>/item"), onSale(office, [&office](Json &sale, const FakeRequest &) {
        Json items = Json::array();
        for (const Json &item : listOf(office, "vendaItens")) {
            if (item.value("orcamentoId", Json()) == sale["id"])
                items.push_back(item);
        }
        return FakeReply::data(items);
    }));

    office.addRoute("GET", QStringLiteral("/vendas/venda/<id>/item/<item>/adicional"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const std::optional<qint64> item = wholeNumber(request.queryValues(QStringLiteral("OrcamentoItemId")).value(0));
        if (!item || wholeNumber(request.params.value(QStringLiteral("item"))) != item)
            return badRequest("OrcamentoItemId inválido");
        Json found = Json::array();
        for (const Json &additional : listOf(office, "vendaItemAdicionais")) {
            if (additional.value("orcamentoItemId", Json()) == *item)
                found.push_back(additional);
        }
        return FakeReply::data(found);
    });

    office.addRoute("GET", QStringLiteral("/estoque/produto/<id>/produtoadicional/getAdicionaisProduto"),
                    [&office](const FakeRequest &request) {
                        if (!hasBearer(request))
                            return unauthorized();
                        const Json &byProduct = office.state()["produtoAdicionais"];
                        const std::string key = request.params.value(QStringLiteral("id")).toStdString();
                        return FakeReply::data(byProduct.is_object() ? byProduct.value(key, Json::array()) : Json::array());
                    });

    office.addRoute("GET", QStringLiteral("/fiscal/notafiscal"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const QString sale = request.queryValues(QStringLiteral("OrcamentoId")).value(0);
        Json found = Json::array();
        for (const Json &note : listOf(office, "notasFiscais")) {
            if (equalsNumber(note.value("orcamentoId", Json()), sale))
                found.push_back(note);
        }
        return FakeReply::data(found);
    });

    // An item joins an open sale: the back office numbers it, prices it (a promotion or
    // wholesale price where one applies to the sale price), adds its additionals at the
    // catalogue's prices and takes the sale's net value from its items again.
    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/item"), onSale(office, [&office](Json &sale, const FakeRequest &request) {
        const Json body = request.json();
        if (!body.is_object() || !body.value("produtoId", Json()).is_number_integer())
            return badRequest("Item inválido");
        if (sale.value("situacao", Json()) != 1)
            return badRequest("Venda não está aberta");
        const Json saleId = sale["id"];
        const Json companyId = sale.value("empresaId", Json());
        Json &items = listOf(office, "vendaItens");
        const qint64 itemId = nextId(items, 5000);
        double additionals = 0;
        Json &itemAdditionals = listOf(office, "vendaItemAdicionais");
        for (const Json &entry : body.value("listaAdicionais", Json::array())) {
            const double quantity = numberOf(entry.value("quantidade", Json()));
            const double total = toCents(quantity * additionalPrice(office, entry.value("adicionalId", Json())));
            additionals += total;
            const Json *catalogue = additionalOf(office, entry.value("adicionalId", Json()));
            itemAdditionals.push_back(Json{{"adicional", catalogue ? *catalogue : Json::object()},
                                           {"orcamentoItemId", itemId},
                                           {"adicionalId", entry.value("adicionalId", Json())},
                                           {"quantidade", quantity},
                                           {"valorTotal", total},
                                           {"id", nextId(itemAdditionals, 7000)}});
        }
        Json item = body;
        item["id"] = itemId;
        item["orcamentoId"] = saleId;
        item["sequencia"] = nextSequence(office, saleId);
        item["cancelado"] = false;
        item["impresso"] = false;
        priceItem(office, item, companyId, additionals);
        items.push_back(item);
        // The sale may have moved in the store (a new item reallocates nothing there, but
        // the total is settled by id all the same).
        settleSaleTotal(office, saleId);
        return FakeReply::data(Json::array({item}));
    }));

    office.addRoute("DELETE", QStringLiteral("/vendas/venda/<id>/item/<item>"), onSale(office, [&office](Json &sale, const FakeRequest &request) {
        const std::optional<qint64> itemId = wholeNumber(request.params.value(QStringLiteral("item")));
        for (Json &item : listOf(office, "vendaItens")) {
            if (itemId && idOf(item) == *itemId && item.value("orcamentoId", Json()) == sale["id"]) {
                if (item.value("cancelado", Json()) == true)
                    return badRequest("Item já cancelado");
                item["cancelado"] = true;
                settleSaleTotal(office, sale["id"]);
                return FakeReply::data(Json::object());
            }
        }
        return FakeReply::json(404, Json{{"message", "Item não encontrado"}});
    }));

    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/confirmarProducao"), onSale(office, [&office](Json &sale, const FakeRequest &) {
        for (Json &item : listOf(office, "vendaItens")) {
            if (item.value("orcamentoId", Json()) == sale["id"])
                item["impresso"] = true;
        }
        sale["producaoConfirmada"] = sale.value("producaoConfirmada", 0) + 1;
        return FakeReply::data(Json::object());
    }));

    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/reimprimirProducao"), onSale(office, [](Json &sale, const FakeRequest &) {
        sale["reimpressoes"] = sale.value("reimpressoes", 0) + 1;
        return FakeReply::data(Json::object());
    }));

    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/reabrir"), onSale(office, [](Json &sale, const FakeRequest &) {
        sale["situacao"] = 1;
        sale["situacaoBloqueio"] = 1;
        return FakeReply::data(Json::array({sale}));
    }));

    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/alterarCliente"), onSale(office, [&office](Json &sale, const FakeRequest &request) {
        const Json body = request.json();
        if (!body.is_object() || !body.value("clienteId", Json()).is_number_integer())
            return badRequest("Cliente inválido");
        sale["clienteId"] = body["clienteId"];
        for (const Json &person : office.state()["pessoas"]) {
            if (person.value("id", Json()) == body["clienteId"])
                sale["clienteNome"] = person.value("razaoSocial", Json());
        }
        return FakeReply::data(Json::object());
    }));

    // Moves the given quantities to the open sale of the destination number (same type and
    // company), opening one there for a free table. The moved part becomes a new item there
    // that tells where it came from ("qtdeTransferido", "orcamentoOrigemId"); an origin item
    // left with nothing goes, and both sales' net values are taken from their items again.
    office.addRoute("POST", QStringLiteral("/vendas/venda/<id>/transferirItensMesa"), onSale(office, [&office](Json &sale, const FakeRequest &request) {
        const Json body = request.json();
        if (!body.is_object() || !body.value("listaItens", Json()).is_array())
            return badRequest("Transferência inválida");
        const QString number = QString::fromStdString(body.value("numeroMesaDestino", std::string()));
        const std::optional<qint64> destinationNumber = wholeNumber(number);
        if (!destinationNumber || *destinationNumber < 1)
            return badRequest("Mesa de destino inválida");
        if (sale.value("situacao", Json()) != 1)
            return badRequest("Venda não está aberta");
        const Json where{{"tipoPedido", sale.value("tipoPedido", Json())}, {"empresaId", sale.value("empresaId", Json())}};
        // The origin lives in the list a new sale goes to: only its id is read from here on.
        const Json originId = sale["id"];
        if (wholeNumber(sale.value("numeroMesa", Json())) == destinationNumber)
            return badRequest("A mesa de destino é a de origem");
        Json &items = listOf(office, "vendaItens");
        // Checked whole before anything moves: a bad line changes nothing.
        for (const Json &moved : body["listaItens"]) {
            const double quantity = numberOf(moved.value("qtdeTransferir", Json()));
            const Json *found = nullptr;
            for (const Json &item : items) {
                if (item.value("id", Json()) == moved.value("id", Json()) && item.value("orcamentoId", Json()) == originId
                    && item.value("cancelado", Json()) != true)
                    found = &item;
            }
            if (!found)
                return badRequest("Item não encontrado na venda de origem");
            if (!(quantity > 0) || quantity > numberOf(found->value("quantidade", Json())) + 1e-9)
                return badRequest("Quantidade a transferir inválida");
        }
        Json destinationId;
        if (const Json *destination = openSaleOf(office, number, where)) {
            if (destination->value("situacaoBloqueio", Json()) == 2)
                return badRequest("A mesa de destino está em fechamento");
            destinationId = (*destination)["id"];
        } else {
            const QDateTime now = QDateTime::currentDateTime();
            Json opened = where;
            opened["numeroMesa"] = QStringLiteral("%1").arg(*destinationNumber, 3, 10, QLatin1Char('0')).toStdString();
            opened["situacao"] = 1;
            opened["situacaoBloqueio"] = 1;
            opened["cancelado"] = false;
            opened["vendedorId"] = body.value("usuarioId", Json());
            opened["valorLiquido"] = 0.0;
            opened["valorInformado"] = 0;
            opened["dataEmissao"] = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
            opened["horaEmissao"] = now.toString(QStringLiteral("HH:mm")).toStdString();
            Json &sales = listOf(office, "vendas");
            destinationId = opened["id"] = nextId(sales, 900);
            sales.push_back(opened);
        }
        Json added = Json::array();
        for (const Json &moved : body["listaItens"]) {
            for (Json &item : items) {
                if (item.value("id", Json()) != moved.value("id", Json()) || item.value("orcamentoId", Json()) != originId)
                    continue;
                Json part = splitItem(item, numberOf(moved.value("qtdeTransferir", Json())));
                part["orcamentoId"] = destinationId;
                part["qtdeTransferido"] = part["quantidade"];
                part["orcamentoOrigemId"] = originId;
                part["observacao"] = moved.value("observacao", Json());
                added.push_back(part);
            }
        }
        // What is left at nothing is gone from the origin.
        items.erase(std::remove_if(items.begin(), items.end(), [&](const Json &item) {
                        return item.value("orcamentoId", Json()) == originId && item.value("cancelado", Json()) != true
                            && numberOf(item.value("quantidade", Json())) <= 1e-9;
                    }), items.end());
        for (Json &part : added) {
            part["id"] = nextId(items, 5000);
            part["sequencia"] = nextSequence(office, destinationId);
            items.push_back(part);
        }
        settleSaleTotal(office, originId);
        settleSaleTotal(office, destinationId);
        return FakeReply::data(Json::object());
    }));

    // The note's printable document: Base64 of the PDF fixture under "conteudo".
    office.addRoute("POST", QStringLiteral("/fiscal/notafiscal/<id>/imprimirNFeNFCe"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        QFile file(QStringLiteral(":/fakes/data/nfce.pdf"));
        if (!file.open(QIODevice::ReadOnly))
            return FakeReply::json(500, Json{{"message", "PDF ausente"}});
        const std::string content = file.readAll().toBase64().toStdString();
        (void)office;
        return FakeReply::data(Json::array({Json{{"conteudo", content}}}));
    });

    // Authorisation of a note: the note as authorised (situacao 3, "Autorizado"); tests
    // script the other verdicts.
    office.addRoute("POST", QStringLiteral("/fiscal/notafiscal/<id>/autorizar"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const std::optional<qint64> id = wholeNumber(request.params.value(QStringLiteral("id")));
        for (Json &note : listOf(office, "notasFiscais")) {
            if (id && idOf(note) == *id) {
                note["situacao"] = 3;
                return FakeReply::data(Json::array({Json{{"success", true}, {"notaFiscal", note}}}));
            }
        }
        return FakeReply::json(404, Json{{"message", "Nota fiscal não encontrada"}});
    });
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

    registerSaleChangeRoutes(office);

    // The number of a new card: one past the highest open card of the company (the store's
    // "proximaComanda" when a test sets it).
    office.addRoute("POST", QStringLiteral("/mobile/gerarNumeroNovaComanda"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const Json body = request.json();
        if (!body.is_object() || !body.value("empresaId", Json()).is_number_integer())
            return badRequest("Empresa inválida");
        if (office.state().contains("proximaComanda"))
            return FakeReply::data(Json{{"numeroComanda", office.state()["proximaComanda"]}});
        qint64 highest = 0;
        for (const Json &sale : listOf(office, "vendas")) {
            if (sale.value("situacao", Json()) == 1 && sale.value("tipoPedido", Json()) == 4
                && sale.value("empresaId", Json()) == body["empresaId"])
                highest = std::max(highest, wholeNumber(sale.value("numeroMesa", Json())).value_or(0));
        }
        return FakeReply::data(Json::array({Json{{"numeroComanda", std::to_string(highest + 1)}}}));
    });

    office.addRoute("POST", QStringLiteral("/mobile/<numero>/solicitarFechamento"), lockRoute(office, 2));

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
