/*
 * Reads and changes sales on the back office through EndPoint requests. Sale reads go through the
 * price engine's reader, and addItemList finds or opens the sale of a table before it posts the
 * items. Changes that send a whole sale back start from freshSale, so they build on the current
 * record. Deleting an item and adding one with a manual price go through _authorizeMutation. The
 * counter's sale id lives in Memory1, additionals in a timed cache, and choices made before a sale
 * exists in the general notifier.
 */
#include "app/data/invoice/invoice_repository.h"

#include "app/core/access/end_point.h"
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/http/query_component.h"
#include "app/core/session/vorda_session.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/values/format_error.h"
#include "app/core/values/order_types.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_pricing.h"
#include "app/data/invoice/invoice_repository_detail.h"
#include "app/data/invoice/item_promotion.h"
#include "app/data/products/product_pricing.h"
#include "app/data/session/session_reset_order.h"
#include "records/cidade.h"

#include <QElapsedTimer>
#include <QHash>

#include <cmath>
#include <utility>

namespace vorda {

using records::Json;
using records::wholeNumber;
using namespace invoice_detail;

namespace {

InvoiceRepository::Clock &clockSlot()
{
    // Starts empty, which makes now() use the system clock.
    static InvoiceRepository::Clock clock;
    return clock;
}

// Registers its reset with the session on first use, so signing out empties it.
QHash<qint64, InvoiceRepository::CachedAdditionals> &additionalsCache()
{
    static QHash<qint64, InvoiceRepository::CachedAdditionals> cache = [] {
        registerSessionReset(SessionResetOrder::additionalsCache, &InvoiceRepository::clearAdditionalsCache);
        return QHash<qint64, InvoiceRepository::CachedAdditionals>();
    }();
    return cache;
}

const QString kNoCashAccount = QStringLiteral("show-Usuário sem conta corrente");
const QString kNoCashDesk = QStringLiteral("show-Usuário sem caixa disponível");
const QString kOtherCompany = QStringLiteral("show-A venda não pertence à empresa selecionada.");
const QString kNotEditable = QStringLiteral("show-Esse orçamento não permite edição");
const QString kSaleNotFound = QStringLiteral("show-Orçamento não encontrado");
const QString kCancelled = QStringLiteral("ignore-Operação cancelada");

// A setting that goes into a query: its number, or its text encoded; absent is empty.
QString settingText(const Json &value)
{
    // The number 7 gives "7" and a null setting gives an empty parameter value, so a query is
    // still built when a setting was never stored.
    if (const std::optional<qint64> number = wholeNumber(value))
        return QString::number(*number);
    if (value.is_string())
        return encodeQueryComponent(QString::fromStdString(value.get<std::string>()));
    return {};
}

qint64 requireSaleId(const std::optional<Orcamento> &sale)
{
    // Callers use this before they send anything, so a sale without an id fails here and no
    // request goes to a wrong path.
    if (!sale || !sale->id)
        throw FormatError(QStringLiteral("Venda sem identificador."));
    return *sale->id;
}

QString salePath(qint64 saleId)
{
    return QStringLiteral("/vendas/venda/") + QString::number(saleId);
}

// Sales read through the price engine (InvoicePricing::fromJson), which keeps the price
// data the sale screen works with.
QCoro::Task<std::vector<Orcamento>> readPricedSales(QString path)
{
    KRequestOptions<Orcamento> options;
    options.fromJson = &InvoicePricing::fromJson;
    co_return co_await EndPoint(path).get<Orcamento>(std::move(options));
}

// A write whose reply is not read.
QCoro::Task<void> send(HttpMethod method, QString path, std::optional<Json> body, std::optional<RunContext> context)
{
    KRequestOptions<Json> options;
    options.body = std::move(body);
    options.context = std::move(context);
    // Any method other than put is sent as a POST, so a removal has to go through deleteRequest.
    if (method == HttpMethod::put)
        co_await EndPoint(path).put<Json>(std::move(options));
    else
        co_await EndPoint(path).post<Json>(std::move(options));
}

QCoro::Task<void> deleteRequest(QString path, RunContext run)
{
    co_await EndPoint(path).del<Json>(std::move(run));
}

// A billed or cancelled sale takes no more items.
bool closedForItems(const Orcamento &sale)
{
    return OrcamentoSituacao::isBilled(sale.situacao) || sale.cancelado.value_or(false);
}

// The sale as the back office has it now: the screen's copy may be stale (sent items,
// another station), and a PUT of the whole sale must not write old totals back. One that
// came back without an id would send the PUT nowhere in particular, and one another
// station billed or cancelled is no longer the operator's to change.
QCoro::Task<Orcamento> freshSale(const Orcamento &shown)
{
    if (!shown.id)
        throw TextFailure(kSaleNotFound);
    // getInvoiceById also refuses a sale of another company, so the changes built on this function
    // inherit that check.
    const std::optional<Orcamento> fresh = co_await InvoiceRepository::getInvoiceById(*shown.id);
    if (!fresh || !fresh->id)
        throw TextFailure(kSaleNotFound);
    if (closedForItems(*fresh))
        throw TextFailure(kNotEditable);
    co_return *fresh;
}

Json itemBody(const LocalProductItem &pending, qint64 saleId, const Json &employeeId, const QDateTime &at)
{
    const Produto &product = pending.product;
    Json body = Json::object();
    body["data"] = records::toStdString(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    body["hora"] = records::toStdString(QStringLiteral("%1:%2").arg(at.time().hour()).arg(at.time().minute()));
    body["orcamentoId"] = saleId;
    body["descricao"] = records::writeField(product.descricao);
    body["produtoId"] = records::writeField(product.id);
    body["unidadeId"] = records::writeField(product.unidadeId);
    body["tipoMovimentacaoId"] = 1;
    // The price fields come from ProductPricing and are merged key by key. A key they share with
    // the lines above replaces that value, while the lines below replace theirs.
    const Json price = ProductPricing::itemPricePayload(product);
    for (auto it = price.begin(); it != price.end(); ++it)
        body[it.key()] = it.value();
    body["quantidade"] = pending.quantity;
    body["funcionarioId"] = employeeId;
    body["observacao"] = pending.observation ? Json(records::toStdString(*pending.observation)) : Json(nullptr);
    // Without additionals the key is left out altogether; a present but empty list is sent as an
    // empty array.
    if (pending.additionals) {
        Json list = Json::array();
        for (const auto &[additional, quantity] : *pending.additionals) {
            list.push_back(Json{{"orcamentoItemId", saleId},
                                {"adicionalId", records::writeField(additional.id)},
                                {"quantidade", quantity}});
        }
        body["listaAdicionais"] = std::move(list);
    }
    return body;
}

} // namespace

namespace invoice_detail {

// A margin setting for a print body: as stored, 0 when absent.
Json marginSetting(const Json &value)
{
    return value.is_null() ? Json(0) : value;
}

// A value of the customer data as text (a text as it is, anything else in its JSON form).
QString valueText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// "numero" of a fiscal note as a whole number when its text is one.
std::optional<qint64> noteNumber(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    // Anything that is neither an integer nor text is parsed from its JSON form: the text " 0012 "
    // gives 12, while "A1", 12.5 and null give none.
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : value.is_null() ? QString() : QString::fromStdString(value.dump());
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

// A write whose reply is read, as raw JSON elements.
QCoro::Task<std::vector<Json>> sendRead(HttpMethod method, QString path, std::optional<Json> body,
                                        std::optional<RunContext> context)
{
    KRequestOptions<Json> options;
    options.body = std::move(body);
    // Asks for the reply to be read, which send leaves at its default. When no list comes back the
    // caller gets an empty one.
    options.ignoreResponse = false;
    options.context = std::move(context);
    std::optional<std::vector<Json>> reply;
    if (method == HttpMethod::put)
        reply = co_await EndPoint(path).put<Json>(std::move(options));
    else
        reply = co_await EndPoint(path).post<Json>(std::move(options));
    co_return reply.value_or(std::vector<Json>{});
}

} // namespace invoice_detail

// ---- the record of an item's additional ----

OrcamentoItemAdicionalExternal OrcamentoItemAdicionalExternal::fromMap(const Json &json)
{
    static constexpr const char *kName = "OrcamentoItemAdicionalExternal";
    // Reads strictly: a missing key or a wrong type is reported through fieldTypeError. The code
    // relies on that call not returning, since required would otherwise dereference the end
    // iterator.
    if (!json.is_object())
        records::fieldTypeError(kName, "", "object", json);
    const auto required = [&](const char *key) -> const Json & {
        const auto found = json.find(key);
        if (found == json.end())
            records::fieldTypeError(kName, key, "value", Json(nullptr));
        return *found;
    };
    const auto integer = [&](const char *key) {
        const Json &value = required(key);
        // A null or a fraction is refused here, and so is 2.0, because JSON keeps it as a
        // floating-point number.
        if (!value.is_number_integer())
            records::fieldTypeError(kName, key, "integer", value);
        return value.get<qint64>();
    };
    const auto decimal = [&](const char *key) {
        const Json &value = required(key);
        // Whole numbers are accepted too, so a quantity sent as 2 is read as 2.0.
        if (!value.is_number())
            records::fieldTypeError(kName, key, "number", value);
        return value.get<double>();
    };
    OrcamentoItemAdicionalExternal record;
    const Json &adicional = required("adicional");
    if (!adicional.is_object())
        records::fieldTypeError(kName, "adicional", "object", adicional);
    record.adicional = Adicional::fromJson(adicional);
    record.orcamentoItemId = integer("orcamentoItemId");
    record.adicionalId = integer("adicionalId");
    record.quantidade = decimal("quantidade");
    record.valorTotal = decimal("valorTotal");
    record.id = integer("id");
    return record;
}

Json OrcamentoItemAdicionalExternal::toMap() const
{
    // Writes the same six keys that fromMap requires; a key dropped here would make the record
    // unreadable there.
    Json json = Json::object();
    json["adicional"] = adicional.toJson();
    json["orcamentoItemId"] = orcamentoItemId;
    json["adicionalId"] = adicionalId;
    json["quantidade"] = quantidade;
    json["valorTotal"] = valorTotal;
    json["id"] = id;
    return json;
}

QString OrcamentoItemAdicionalExternal::toJson() const
{
    return QString::fromStdString(toMap().dump());
}

// ---- clock and cache ----

InvoiceRepository::Clock InvoiceRepository::setClock(Clock clock)
{
    // Returns the clock used before, so a caller can put it back afterwards. Setting an empty one
    // brings the system clock back.
    return std::exchange(clockSlot(), std::move(clock));
}

QDateTime InvoiceRepository::now()
{
    return clockSlot() ? clockSlot()() : QDateTime::currentDateTime();
}

namespace {
InvoiceRepository::MonotonicClock &cacheClockSlot()
{
    static InvoiceRepository::MonotonicClock clock;
    return clock;
}
} // namespace

InvoiceRepository::MonotonicClock InvoiceRepository::setCacheClock(MonotonicClock clock)
{
    return std::exchange(cacheClockSlot(), std::move(clock));
}

qint64 InvoiceRepository::cacheNow()
{
    if (cacheClockSlot())
        return cacheClockSlot()();
    // Counts milliseconds from the first call that gets here, so changes to the system time do not
    // affect cached ages. The value has meaning only as a difference between two calls.
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

void InvoiceRepository::cacheAdditionals(qint64 productId, std::vector<Adicional> items, qint64 atMs)
{
    // Replaces an earlier entry for the product, together with its time.
    additionalsCache().insert(productId, {atMs, std::move(items)});
}

std::optional<InvoiceRepository::CachedAdditionals> InvoiceRepository::cachedAdditionals(qint64 productId)
{
    // Returns a copy of the entry whatever its age; getItemAddtionals decides whether it is still
    // fresh.
    const auto it = additionalsCache().constFind(productId);
    if (it == additionalsCache().constEnd())
        return std::nullopt;
    return *it;
}

void InvoiceRepository::clearAdditionalsCache()
{
    additionalsCache().clear();
}

// ---- reads ----

QCoro::Task<std::optional<Orcamento>> InvoiceRepository::getInvoiceByTable(TableModel table, bool createOnNull,
                                                                           bool displayClosed,
                                                                           std::optional<RunContext> context)
{
    // Looks a sale up in one of three ways: the counter by sale id, a numbered place by its
    // number, and place 0 only by the id of the sale its model carries. For company 3, type 2 and
    // table 12, with displayClosed false, the path is
    // "/vendas/venda?EmpresaId=3&TipoPedido=2&NumeroMesa=12&Situacao=1".
    const qint64 companyId = VordaSession::requireCompanyId();
    const bool counter = table.isCounter();
    const std::optional<qint64> saleId = table.invoice() ? table.invoice()->id : std::nullopt;

    QString path = QStringLiteral("/vendas/venda?EmpresaId=") + QString::number(companyId);
    if (table.invoiceType())
        path += QStringLiteral("&TipoPedido=") + QString::number(*table.invoiceType());
    bool idSent = false;
    if (counter) {
        // The sale on the model goes before the id stored by createInvoice, which lets the counter
        // find its sale again when the model carries none.
        std::optional<qint64> counterId = saleId;
        if (!counterId)
            counterId = wholeNumber(co_await Memory1::read(Keys::currentFastCashId));
        // With no id there is nothing to ask for, so this is the one case in which the counter may
        // open a sale from here.
        if (!counterId) {
            if (createOnNull)
                co_return co_await createInvoice(table, std::move(context));
            co_return std::nullopt;
        }
        path += QStringLiteral("&id=") + QString::number(*counterId);
    } else if (table.number() != 0) {
        path += QStringLiteral("&NumeroMesa=") + QString::number(table.number());
    } else {
        // Number 0 is no place: asked by type alone, the back office would answer the first
        // open sale of any table or card. Only the sale the model carries can be asked for.
        if (!saleId)
            co_return std::nullopt;
        path += QStringLiteral("&id=") + QString::number(*saleId);
        idSent = true;
    }
    // The counter's sale is asked for in any situation, so its callers must check for a billed or
    // cancelled one themselves, as addItemList does.
    if (!counter && !displayClosed)
        path += QStringLiteral("&Situacao=1");
    // Without the Situacao filter a table number can also match earlier sales, so the id on the
    // model narrows the answer. idSent keeps place 0, which has already sent its id, from sending
    // it twice.
    if (displayClosed && saleId && !idSent)
        path += QStringLiteral("&id=") + QString::number(*saleId);

    const std::vector<Orcamento> sales = co_await readPricedSales(path);
    if (!sales.empty())
        co_return sales.front();
    // The counter found by a stored id is not opened again; nor is a place numbered 0.
    if (createOnNull && !counter && table.number() != 0)
        co_return co_await createInvoice(table, std::move(context));
    co_return std::nullopt;
}

QCoro::Task<std::optional<Orcamento>> InvoiceRepository::createInvoice(TableModel table,
                                                                       std::optional<RunContext> context)
{
    // Opens a sale from the table, the stored settings and the choices cached in the general
    // notifier. The open movement is read first because its id goes into the body, and without one
    // nothing is posted.
    const std::optional<Movimento> movement = co_await getUserMoviment();
    if (!movement)
        throw TextFailure(kNoCashAccount);
    const Json companyId = co_await Memory1::read(Keys::companyId);
    const Json employeeId = co_await Memory1::read(Keys::employeeId);

    GeneralInvoiceNotifier &cached = generalInvoiceNotifier();
    // Taken as a copy, so the body keeps one consistent customer even if the notifier is changed
    // while the request is pending.
    const std::optional<Pessoa> customer = cached.cachedCustomer();
    // Takes a pointer to a Pessoa member and writes that field, or null when no customer was
    // chosen.
    const auto customerField = [&customer](auto member) -> Json {
        return customer ? records::writeField((*customer).*member) : Json(nullptr);
    };
    // One instant serves both the issue date and the issue time, so the two cannot fall on
    // different sides of a minute.
    const QDateTime at = now();

    Json body = Json::object();
    body["observacoes"] = records::toStdString(cached.cachedObs().value_or(QString()));
    body["tipoPedido"] = table.invoiceType() ? Json(*table.invoiceType()) : Json(nullptr);
    body["situacao"] = 1;
    body["valorBruto"] = 0;
    body["valorInformado"] = 0;
    body["valorLiquido"] = 0;
    body["valorDesconto"] = 0;
    body["valorAcrescimo"] = 0;
    body["valorPago"] = 0;
    body["movimentoId"] = records::writeField(movement->id);
    body["planoPagamentoId"] = 1;
    // The counter has no place number, so the key is left out of its body.
    if (!table.isCounter())
        body["numeroMesa"] = records::toStdString(numeroMesaText(table.number()));
    body["empresaId"] = companyId;
    // The id and the name fall back separately: a typed-in customer with a name but no id goes out
    // as client 1 under that name, and with no customer at all client 1 is named "CONSUMIDOR
    // FINAL".
    body["clienteId"] = customer && customer->id ? *customer->id : 1;
    body["situacaoBloqueio"] = 1;
    body["percentualTaxaServico"] = 0;
    body["clienteNome"] = records::toStdString(
        customer && customer->razaoSocial ? *customer->razaoSocial : QStringLiteral("CONSUMIDOR FINAL"));
    body["clienteCNPJCPF"] = customerField(&Pessoa::cnpjCpf);
    body["tipoMovimentacaoId"] = 1;
    body["vendedorId"] = employeeId;
    body["dataEmissao"] = records::toStdString(at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
    body["entregaTelefoneCliente"] = customerField(&Pessoa::telefone);
    body["entregaBairro"] = customerField(&Pessoa::bairro);
    body["entregaCidadeId"] = customerField(&Pessoa::cidadeId);
    body["entregaLogradouro"] = customerField(&Pessoa::logradouro);
    body["entregaNumero"] = customerField(&Pessoa::numero);
    body["entregaUF"] = customerField(&Pessoa::uf);
    body["tempoAtendimento"] = "00h:00m";
    body["horaEmissao"] = records::toStdString(at.toString(QStringLiteral("HH:mm")));
    body["clienteSemCadastro"] = cached.cachedNoRegistredCustomer().value_or(false);
    body["taxaServico"] = 0;

    KRequestOptions<Orcamento> options;
    options.body = std::move(body);
    // The reply must be read here, since it carries the new sale and its id.
    options.ignoreResponse = false;
    options.fromJson = &InvoicePricing::fromJson;
    options.context = std::move(context);
    const std::optional<std::vector<Orcamento>> reply =
        co_await EndPoint(QStringLiteral("/vendas/venda")).post<Orcamento>(std::move(options));
    std::optional<Orcamento> sale;
    if (reply && !reply->empty())
        sale = reply->front();

    // Stores the id so that the next getInvoiceByTable for the counter finds this sale. Tables are
    // found by number and must not overwrite it.
    if (table.isCounter() && sale && sale->id)
        co_await Memory1::write(Keys::currentFastCashId, Json(*sale->id));
    // The choices now belong to the new sale and must not carry over to the next one. A failed
    // POST throws before this point, so they are still there for another try.
    cached.updateCachedNoRegistredCustomer(std::nullopt);
    cached.updateCachedCustomer(std::nullopt);
    co_return sale;
}

QCoro::Task<std::optional<Movimento>> InvoiceRepository::getUserMoviment()
{
    std::vector<Movimento> movements;
    // Two outcomes are kept apart: any failure while reading the settings or the movement becomes
    // the "sem caixa" message, while an empty answer returns none, which createInvoice reports as
    // a missing account.
    bool failed = false;
    try {
        const Json companyId = co_await Memory1::read(Keys::companyId);
        const Json employeeId = co_await Memory1::read(Keys::employeeId);
        const Json accountId = co_await Memory1::read(Keys::employeeIdAccountId);
        const QString path = QStringLiteral("/financeiro/movimento/movimentoAberto?EmpresaId=") + settingText(companyId)
            + QStringLiteral("&FuncionarioId=") + settingText(employeeId) + QStringLiteral("&ContaCorrenteId=")
            + settingText(accountId);
        KRequestOptions<Movimento> options;
        options.fromJson = &Movimento::fromJson;
        movements = co_await EndPoint(path).get<Movimento>(std::move(options));
    } catch (...) {
        failed = true;
    }
    if (failed)
        throw TextFailure(kNoCashDesk);
    if (movements.empty())
        co_return std::nullopt;
    co_return movements.front();
}

QCoro::Task<std::optional<Orcamento>> InvoiceRepository::getInvoiceById(qint64 saleId)
{
    // The company is read before the request, so a session without one fails before anything is
    // sent.
    const qint64 companyId = VordaSession::requireCompanyId();
    const std::vector<Orcamento> sales = co_await readPricedSales(salePath(saleId));
    if (sales.empty())
        co_return std::nullopt;
    // A sale is found by its id alone, whatever its company, so the company is compared afterwards
    // and a foreign sale is refused instead of shown.
    if (sales.front().empresaId != companyId)
        throw TextFailure(kOtherCompany);
    co_return sales.front();
}

QCoro::Task<std::vector<Orcamento>> InvoiceRepository::getOpenInvoices(bool includeBilled, QString firstDay,
                                                                       QString lastDay,
                                                                       std::optional<QString> idFilter)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    const Json sellerSetting = co_await Memory1::read(Keys::employeeId);
    const std::optional<qint64> seller = wholeNumber(sellerSetting);
    // The encoded texts are appended after arg() has run. Inside the pattern, an encoded piece
    // such as %20 could be taken for a place marker.
    QString path = QStringLiteral("/v2/vendas/venda?Top=100&TipoPedido=%1&EmpresaId=%2").arg(kOrderTypeFastCash).arg(companyId)
        + QStringLiteral("&VendedorId=") + settingText(sellerSetting) + QStringLiteral("&DataInicial=")
        + encodeQueryComponent(firstDay) + QStringLiteral("&DataFinal=") + encodeQueryComponent(lastDay);
    if (idFilter && !idFilter->isEmpty())
        path += QStringLiteral("&Id=") + encodeQueryComponent(*idFilter);

    std::vector<Orcamento> sales = co_await readPricedSales(path);
    // The conditions of the query are checked again on the answer. If the stored seller is not a
    // whole number nothing can match and the result is empty; without includeBilled only sales in
    // situation 1 stay.
    std::erase_if(sales, [&](const Orcamento &sale) {
        const bool mine = sale.empresaId == companyId && seller && sale.vendedorId == *seller
            && sale.tipoPedido == kOrderTypeFastCash && !sale.cancelado.value_or(false);
        return !mine || (!includeBilled && sale.situacao != 1);
    });
    co_return sales;
}

QCoro::Task<std::vector<InvoiceItemRecord>> InvoiceRepository::getInvoiceItens(TableModel table)
{
    std::optional<Orcamento> sale = table.invoice();
    // The sale on the model is used as it is, without a new read. One without an id gives an empty
    // list, not an error.
    if (!sale)
        sale = co_await getInvoiceByTable(table);
    if (!sale || !sale->id)
        co_return std::vector<InvoiceItemRecord>{};

    KRequestOptions<OrcamentoItem> options;
    // Items are read with ItemPromotion's own reader because InvoicePricing::attachItems later
    // asks ItemPromotion::of for their discount.
    options.fromJson = &ItemPromotion::fromJson;
    const std::vector<OrcamentoItem> items =
        co_await EndPoint(salePath(*sale->id) + QStringLiteral("/item")).get<OrcamentoItem>(std::move(options));

    std::vector<InvoiceItemRecord> records;
    records.reserve(items.size());
    for (const OrcamentoItem &item : items) {
        InvoiceItemRecord record{item, std::nullopt};
        // The additionals need one more request per item, awaited in turn, so it is made only when
        // their value is not zero: ten items of which three have additionals take 1 + 3 = 4
        // requests. If one of these fails, the whole read fails.
        if (item.valorAdicionais && *item.valorAdicionais != 0)
            record.additionals = co_await getInvoiceItemAddtionals(item);
        records.push_back(std::move(record));
    }
    co_return records;
}

QCoro::Task<std::vector<OrcamentoItemAdicionalExternal>> InvoiceRepository::getInvoiceItemAddtionals(OrcamentoItem item)
{
    // Both ids go into the path, so an item that was never stored is refused before the request.
    if (!item.orcamentoId || !item.id)
        throw FormatError(QStringLiteral("Item de venda sem identificador."));
    const QString itemId = QString::number(*item.id);
    const QString path = salePath(*item.orcamentoId) + QStringLiteral("/item/") + itemId
        + QStringLiteral("/adicional?OrcamentoItemId=") + itemId;
    KRequestOptions<OrcamentoItemAdicionalExternal> options;
    options.fromJson = &OrcamentoItemAdicionalExternal::fromMap;
    co_return co_await EndPoint(path).get<OrcamentoItemAdicionalExternal>(std::move(options));
}

QCoro::Task<std::vector<Adicional>> InvoiceRepository::getItemAddtionals(qint64 productId)
{
    if (const std::optional<CachedAdditionals> cached = cachedAdditionals(productId)) {
        const qint64 age = cacheNow() - cached->atMs;
        // The constant is in seconds and the ages are in milliseconds. An entry exactly at the
        // limit is read again, and so is one with a negative age, which appears when setCacheClock
        // installs a clock that runs behind the old one.
        if (age >= 0 && age < kAdditionalsCacheSeconds * 1000) {
            std::vector<Adicional> items = cached->items;
            co_return items;
        }
    }
    KRequestOptions<Adicional> options;
    options.fromJson = &Adicional::fromJson;
    const QString path = QStringLiteral("/estoque/produto/") + QString::number(productId)
        + QStringLiteral("/produtoadicional/getAdicionaisProduto");
    const std::vector<Adicional> items = co_await EndPoint(path).get<Adicional>(std::move(options));
    // Stamped after the reply, so the lifetime counts from its arrival. An empty list is cached as
    // well, while a failed request throws first and leaves the cache as it was.
    cacheAdditionals(productId, items, cacheNow());
    co_return items;
}

QCoro::Task<std::optional<NotaFiscal>> InvoiceRepository::getNoteByInvoice(qint64 saleId, bool includeCancelled)
{
    const std::vector<Json> notes = co_await EndPoint(QStringLiteral("/fiscal/notafiscal?OrcamentoId=")
                                                      + QString::number(saleId))
                                        .get<Json>();
    // Points into notes, which must therefore stay alive and unchanged until the copy below is
    // made.
    const Json *chosen = nullptr;
    for (const Json &note : notes) {
        // Takes the first note whose situation is not 5; a note without a situation also
        // qualifies. For situations 5, 5, 1 the third is chosen.
        if (note.is_object() && note.value("situacao", Json()) != 5) {
            chosen = &note;
            break;
        }
    }
    // Reached when every note object has situation 5 or there is none. The first object is then
    // taken whatever its situation.
    if (!chosen && includeCancelled) {
        for (const Json &note : notes) {
            if (note.is_object()) {
                chosen = &note;
                break;
            }
        }
    }
    if (!chosen)
        co_return std::nullopt;
    Json note = *chosen;
    // The number may arrive as text, so it is made a whole number before the record is read; one
    // that cannot be parsed becomes 0.
    note["numero"] = noteNumber(note.value("numero", Json())).value_or(0);
    co_return NotaFiscal::fromJson(note);
}

// ---- changes ----

QCoro::Task<Orcamento> InvoiceRepository::addItemList(std::function<void()> itemSent,
                                                      std::vector<LocalProductItem> items, TableModel table)
{
    // Finds or opens the sale, then posts the items one by one in list order. A failure or a
    // refused authorisation stops the loop and leaves the earlier items on the sale, so a caller
    // that tries again must send only those for which itemSent was not called.
    std::optional<Orcamento> sale = co_await getInvoiceByTable(table);
    // The counter is found by id in any situation: one billed or cancelled elsewhere must
    // not take items.
    if (sale && table.isCounter() && closedForItems(*sale))
        throw TextFailure(kNotEditable);
    // A place numbered 0 that is no counter would be opened as "000", a place of nobody.
    if (!sale && (table.isCounter() || table.number() != 0))
        sale = co_await createInvoice(table);
    if (!sale || !sale->id)
        throw TextFailure(QStringLiteral("show-Não foi possivel criar o orcamento ") + QString::number(table.number()));

    const qint64 saleId = *sale->id;
    const QString path = salePath(saleId) + QStringLiteral("/item");
    // Read once for the whole list, while the time is taken anew for each item.
    const Json employeeId = co_await Memory1::read(Keys::employeeId);
    for (const LocalProductItem &pending : items) {
        Json body = itemBody(pending, saleId, employeeId, now());
        // A price changed by hand needs a permission, and its code depends on the product and the
        // price being charged. Other items are posted directly.
        if (ProductPricing::data(pending.product).precoAlteradoManualmente) {
            const QString code =
                ProductPricing::manualPricePermission(pending.product, pending.product.valorVenda.value_or(0));
            // The path and body are captured by copy because the change runs later, inside the
            // authorisation. send takes its arguments by value, so its task does not depend on
            // this function object staying alive.
            std::function<QCoro::Task<void>(RunContext)> change = [path, body](RunContext run) {
                return send(HttpMethod::post, path, body, std::move(run));
            };
            co_await _authorizeMutation(code, std::move(change));
        } else {
            co_await send(HttpMethod::post, path, std::move(body), std::nullopt);
        }
        // Called only after the item's request has succeeded; an empty callback is allowed.
        if (itemSent)
            itemSent();
    }
    // This is the sale as found or opened before the items went out. It is not read again, so its
    // totals do not include them.
    Orcamento result = *sale;
    co_return result;
}

QCoro::Task<void> InvoiceRepository::_authorizeMutation(QString code,
                                                        std::function<QCoro::Task<void>(RunContext)> change,
                                                        RunContext outer)
{
    std::function<QCoro::Task<void>(RunContext)> action = std::move(change);
    // False means the change did not run. It is turned into an exception so that callers such as
    // addItemList and deleteItem cannot carry on as if it had.
    const bool ran = co_await AccessRepository::runAuthorized<void>(
        std::move(action), QStringLiteral("Operação na venda"), code, std::move(outer));
    if (!ran)
        throw TextFailure(kCancelled);
}

QCoro::Task<void> InvoiceRepository::deleteItem(OrcamentoItem item, RunContext outer)
{
    if (!item.orcamentoId || !item.id)
        throw FormatError(QStringLiteral("Item de venda sem identificador."));
    const QString path = salePath(*item.orcamentoId) + QStringLiteral("/item/") + QString::number(*item.id);
    // Captures only the finished path, so the change does not depend on the item after this
    // function has handed it over.
    std::function<QCoro::Task<void>(RunContext)> change = [path](RunContext run) {
        return deleteRequest(path, std::move(run));
    };
    co_await _authorizeMutation(QStringLiteral("CANCITEMVENDA"), std::move(change), std::move(outer));
}

QCoro::Task<void> InvoiceRepository::confirmProduction(Orcamento sale, std::optional<RunContext> context)
{
    const qint64 saleId = requireSaleId(sale);
    const QString path = salePath(saleId) + QStringLiteral("/confirmarProducao?orcamentoId=") + QString::number(saleId);
    co_await send(HttpMethod::post, path, Json{{"orcamentoId", saleId}}, std::move(context));
}

QCoro::Task<void> InvoiceRepository::rePrintProduction(TableModel table, ReprintChoice choice,
                                                       std::optional<RunContext> context)
{
    const qint64 saleId = requireSaleId(table.invoice());
    Json reprint = Json::array();
    // Each choice pairs an item record with the quantity to print again, which may differ from the
    // quantity on the sale.
    for (const auto &[record, quantity] : choice) {
        reprint.push_back(Json{{"orcamentoItemId", records::writeField(record.item.id)},
                               {"produtoId", records::writeField(record.item.produtoId)},
                               {"quantidadeInformada", quantity}});
    }
    Json margins = Json::object();
    // The margins are read from the settings at each print, so a change to them applies to the
    // next one.
    margins["impressoraMargemDireita"] = marginSetting(co_await Memory1::read(Keys::impressoraMargemDireita));
    margins["impressoraMargemEsquerda"] = marginSetting(co_await Memory1::read(Keys::impressoraMargemEsquerda));
    margins["impressoraMargemTopo"] = marginSetting(co_await Memory1::read(Keys::impressoraMargemTopo));
    Json body = Json::object();
    body["orcamentoId"] = saleId;
    body["listaReimpressao"] = std::move(reprint);
    body["configuracaoRelatorio"] = std::move(margins);
    co_await send(HttpMethod::post, salePath(saleId) + QStringLiteral("/reimprimirProducao"), std::move(body),
                  std::move(context));
}

QCoro::Task<void> InvoiceRepository::reOpenInvoice(TableModel table, std::optional<RunContext> context)
{
    // Works on the sale the model carries and reads nothing first; a model without a sale fails
    // here.
    const qint64 saleId = requireSaleId(table.invoice());
    co_await send(HttpMethod::post, salePath(saleId) + QStringLiteral("/reabrir"), Json{{"orcamentoId", saleId}},
                  std::move(context));
}

QCoro::Task<void> InvoiceRepository::transferItem(TableModel origin, int destinationNumber,
                                                  std::vector<OrcamentoItem> items, std::optional<RunContext> context)
{
    const qint64 saleId = requireSaleId(origin.invoice());
    const Json employeeId = co_await Memory1::read(Keys::employeeId);
    const Json companyId = co_await Memory1::read(Keys::companyId);

    static const char *const kMoneyKeys[] = {
        "valorDesconto", "valorDespesas",   "valorFrete",        "valorSeguro",         "valorServicos",
        "valorProdutos", "valorNota",       "valorPago",         "valorTroco",          "valorIcms",
        "valorIcmsSt",   "valorPis",        "valorCofins",       "valorIcmsDesonerado", "valorCreditoIcms",
        "valorIcmsUfDestino", "valorIcmsUfRemetente"};
    static const char *const kBaseKeys[] = {"baseIcms", "basePis", "aliquotaCreditoIcms", "baseIcmsSt"};
    // A key that is present with null counts as missing, so the loops below replace nulls as well
    // as gaps and leave real values alone.
    const auto missing = [](const Json &object, const char *key) {
        const auto found = object.find(key);
        return found == object.end() || found->is_null();
    };

    Json list = Json::array();
    for (const OrcamentoItem &item : items) {
        Json element = item.toJson();
        for (const char *key : kMoneyKeys) {
            // The money fields are filled with 0.0 and the base fields below with 0, which JSON
            // writes differently: the first as a decimal, the second as an integer.
            if (missing(element, key))
                element[key] = 0.0;
        }
        for (const char *key : kBaseKeys) {
            if (missing(element, key))
                element[key] = 0;
        }
        // The quantity to move is taken from the item's quantidadeSecundaria, so a caller must put
        // it there before calling. It is sent under the new key only, and as null when it was not
        // set.
        element["qtdeTransferir"] = element.value("quantidadeSecundaria", Json());
        element.erase("quantidadeSecundaria");
        if (missing(element, "baseCofins"))
            element["baseCofins"] = 0;
        // The item's own note is kept behind the prefix: "sem gelo" from table 5 becomes
        // "Transferido da mesa 5 - sem gelo".
        element["observacao"] = records::toStdString(QStringLiteral("Transferido da mesa %1 - ").arg(origin.number())
                                                     + item.observacao.value_or(QString()));
        list.push_back(std::move(element));
    }
    Json body = Json::object();
    body["mesaOrigemId"] = saleId;
    body["numeroMesaDestino"] = std::to_string(destinationNumber);
    body["usuarioId"] = employeeId;
    body["empresaId"] = companyId;
    body["listaItens"] = std::move(list);

    // Logged as built here, before the access layer adds a run's tokens to the request.
    debugLog(QStringLiteral("transferItem"), QString::fromStdString(body.dump()));
    co_await send(HttpMethod::post, salePath(saleId) + QStringLiteral("/transferirItensMesa"), std::move(body),
                  std::move(context));
}

QCoro::Task<void> InvoiceRepository::updateCustomer(Pessoa person, qint64 saleId, std::optional<RunContext> context)
{
    // Sends only the two ids, not the whole sale, so no fresh read is needed first.
    Json body = Json::object();
    body["clienteId"] = records::writeField(person.id);
    body["orcamentoId"] = saleId;
    co_await send(HttpMethod::post, salePath(saleId) + QStringLiteral("/alterarCliente"), std::move(body),
                  std::move(context));
}

QCoro::Task<void> InvoiceRepository::updateInvoiceObservation(std::optional<Orcamento> sale, QString text,
                                                              std::optional<RunContext> context)
{
    // No sale means nothing to change, and the call ends quietly without an error.
    if (!sale)
        co_return;
    const Orcamento fresh = co_await freshSale(*sale);
    // The whole current record is sent back with a single field replaced, so changes made
    // elsewhere since the screen was loaded are kept.
    Json body = fresh.toJson();
    body["observacoes"] = records::toStdString(text);
    const std::vector<Json> reply =
        co_await sendRead(HttpMethod::put, salePath(*fresh.id), std::move(body), std::move(context));
    debugLog(QString(), QString::fromStdString(Json(reply).dump()));
}

QCoro::Task<void> InvoiceRepository::toggleCustomerMode(std::optional<Orcamento> sale,
                                                        std::optional<RunContext> context)
{
    if (!sale)
        co_return;
    // The negation of what the operator saw, applied to the sale as it is now.
    const bool shown = sale->clienteSemCadastro.value_or(false);
    const Orcamento fresh = co_await freshSale(*sale);
    Json body = fresh.toJson();
    // If the screen showed false and another station has already set the flag to true, this sends
    // true again. Negating the fresh value would have undone that change.
    body["clienteSemCadastro"] = !shown;
    co_await send(HttpMethod::put, salePath(*fresh.id), std::move(body), std::move(context));
}

QCoro::Task<void> InvoiceRepository::updateCustomerName(CustomerData data, std::optional<Orcamento> sale,
                                                        std::optional<RunContext> context)
{
    if (!sale)
        co_return;
    const Orcamento fresh = co_await freshSale(*sale);
    Json body = fresh.toJson();
    // Gives a pointer into data, which lives in this coroutine's frame and so outlasts its awaits.
    // Absent and null both give null, and the sale then keeps its current value for that field.
    const auto given = [&data](const char *key) -> const Json * {
        if (!data.is_object())
            return nullptr;
        const auto found = data.find(key);
        return found == data.end() || found->is_null() ? nullptr : &*found;
    };
    static constexpr std::pair<const char *, const char *> kUpperCased[] = {
        {"name", "clienteNome"}, {"phone", "entregaTelefoneCliente"}, {"numero", "entregaNumero"},
        {"bairro", "entregaBairro"}};
    // Values that are not text are written out before the upper-casing: a "numero" of 12 is sent
    // as "12", and "12b" as "12B".
    for (const auto &[key, bodyKey] : kUpperCased) {
        if (const Json *value = given(key))
            body[bodyKey] = records::toStdString(valueText(*value).toUpper());
    }
    // A given "cidadeId" is passed on exactly as it came and wins over the "cidade" object, which
    // is read only for its id.
    if (const Json *cityId = given("cidadeId")) {
        body["entregaCidadeId"] = *cityId;
    } else if (const Json *city = given("cidade")) {
        body["entregaCidadeId"] = records::writeField(Cidade::fromJson(*city).id);
    }
    // The street keeps its letter case, unlike the other texts here.
    if (const Json *street = given("logradouro"))
        body["entregaLogradouro"] = records::toStdString(valueText(*street));
    if (const Json *uf = given("uf"))
        body["entregaUF"] = records::toStdString(valueText(*uf).toUpper());
    // The path already names the sale, so this body goes out without its id.
    body.erase("id");
    co_await send(HttpMethod::put, salePath(*fresh.id), std::move(body), std::move(context));
}

} // namespace vorda
