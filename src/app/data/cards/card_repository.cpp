/*
 * Turns the back office's open and billed card sales into TableModels and opens new cards. The
 * list reads take the company id before they build a path, fetch the sales as Orcamento records,
 * and work out each card's number and state from its sale. Opening a card can take two calls:
 * generateCardNumber obtains a number, then createCard receives it with generated set, which
 * selects PUT to the number's path instead of POST. The only state shared between calls is the
 * replaceable clock, which createCard reads once for both the date and the time of issue.
 */
#include "app/data/cards/card_repository.h"

#include "app/core/access/end_point.h"
#include "app/core/access/text_failure.h"
#include "app/core/http/path_segment.h"
#include "app/core/http/query_component.h"
#include "app/core/session/vorda_session.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/values/digits.h"
#include "app/core/values/format_error.h"
#include "app/core/values/formatters.h"
#include "app/core/values/order_types.h"


#include <algorithm>
#include <map>
#include <utility>

namespace vorda {

namespace {

// One clock for the whole process, built on first use. It is returned by reference so that
// setClock can swap it in place and now() sees the change at once.
std::function<QDateTime()> &cardClock()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now()
{
    // An empty function means the system clock in local time.
    return cardClock() ? cardClock()() : QDateTime::currentDateTime();
}

// Sales read as plain records (Orcamento::fromJson): the tiles need no price data.
QCoro::Task<std::vector<Orcamento>> readPlainSales(QString path, std::optional<HttpCancelToken> cancel = {})
{
    KRequestOptions<Orcamento> options;
    options.fromJson = &Orcamento::fromJson;
    options.cancel = std::move(cancel);
    co_return co_await EndPoint(path).get<Orcamento>(std::move(options));
}

// Only a requested closing shows as closing; every other lock state of an open sale counts as
// busy.
TableStatus openCardStatus(const Orcamento &sale)
{
    return sale.situacaoBloqueio == OrcamentoSituacaoBloqueio::fechamentoSolicitado ? TableStatus::closing
                                                                                    : TableStatus::busy;
}

// An open list's card number: missing or no whole number counts as 0.
int openCardNumber(const Orcamento &sale)
{
    return sale.numeroMesa ? tableNumberOf(*sale.numeroMesa).value_or(0) : 0;
}

std::optional<int> optionalInt(const std::optional<qint64> &value)
{
    if (!value)
        return std::nullopt;
    return int(*value);
}

// The place markers are filled by number, not by position: the first arg goes to %1 (Top), the
// second to %2 (EmpresaId), the third to %3 (TipoPedido). With limit 50 and company 7 the path
// ends in "Situacao=1&TipoPedido=4&Sort=id:asc&Top=50&EmpresaId=7", so the arg calls must keep
// their order.
QString openCardsPath(int limit, qint64 companyId)
{
    return QStringLiteral("/v2/vendas/venda?Situacao=1&TipoPedido=%3&Sort=id:asc&Top=%1&EmpresaId=%2")
        .arg(limit)
        .arg(companyId)
        .arg(kOrderTypeCard);
}

// The stored service rate of a new card as a real; 0.0 when none is stored.
double serviceRateOf(const records::Json &stored)
{
    if (stored.is_null())
        return 0.0;
    // A stored text is refused, not parsed: 10 gives 10.0, but "10" throws, and createCard then
    // fails before it sends anything.
    if (!stored.is_number())
        throw records::RecordTypeError("Keys", "pedidoTaxaServico", "number", stored.type_name());
    return stored.get<double>();
}

// The issue date as the back office reads it: date, "T", time with milliseconds, no zone.
QString issueDateText(const QDateTime &at)
{
    // The quotes keep the T literal, and zzz pads the milliseconds to three digits, so 45 ms is
    // written "045".
    return at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

// Runs inside createCard's coroutine, so the caller meets the failure when it awaits the task.
[[noreturn]] void failNoCardNumber()
{
    debugLog(QStringLiteral("createCard"), QStringLiteral("cant generate invoice number"));
    throw TextFailure(CardRepository::kNoCardNumber);
}

} // namespace

// Checked twice on purpose: on the server's reply in generateCardNumber, and again in createCard,
// whose caller may pass any text as a generated number.
bool isGeneratedCardNumber(const QString &number)
{
    return isAllDigits(number);
}

std::function<QDateTime()> CardRepository::setClock(std::function<QDateTime()> clock)
{
    return std::exchange(cardClock(), std::move(clock));
}

QCoro::Task<std::vector<TableModel>> CardRepository::getOpenCards(int limit, std::optional<HttpCancelToken> cancel)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    const std::vector<Orcamento> sales = co_await readPlainSales(openCardsPath(limit, companyId), std::move(cancel));
    std::vector<TableModel> cards;
    cards.reserve(sales.size());
    for (const Orcamento &sale : sales)
        cards.emplace_back(sale, openCardStatus(sale), openCardNumber(sale), optionalInt(sale.tipoPedido),
                           sale.valorLiquido);
    // The limit has already been applied in id order, so sorting cannot bring back a card that was
    // cut off: with limit 2 and sales numbered 9, 3, 1 by id, the result is 3, 9. The stable sort
    // keeps sales that share a number oldest first.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const TableModel &a, const TableModel &b) { return a.number() < b.number(); });
    co_return cards;
}

QCoro::Task<std::vector<TableModel>> CardRepository::getOpenCardsWithFixedSize(int count,
                                                                              std::optional<HttpCancelToken> cancel)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    // Read as plain JSON first: the whole reply goes to the debug line.
    KRequestOptions<records::Json> options;
    options.cancel = std::move(cancel);
    const std::vector<records::Json> reply =
        co_await EndPoint(openCardsPath(kFixedListTop, companyId)).get<records::Json>(std::move(options));
    // Wraps the records in one JSON array, the form that both the debug line and convertTypes
    // take.
    const records::Json data(reply);
    debugLog(QString(), QStringLiteral("data: ") + QString::fromStdString(data.dump()));
    // bySlot keeps pointers into this vector, so it must not change or go away before the cards
    // are built.
    const std::vector<Orcamento> sales = HandleRequestResponse<Orcamento>().convertTypes(data, &Orcamento::fromJson);

    // Reply order is oldest sale first: the first sale of a number holds its slot.
    std::map<int, const Orcamento *> bySlot;
    for (const Orcamento &sale : sales) {
        const int number = openCardNumber(sale);
        if (number >= 1 && number <= count)
            bySlot.try_emplace(number, &sale);
    }
    std::vector<TableModel> cards;
    // A negative count would turn into a huge std::size_t, so it is raised to 0 first; the loop
    // below then adds nothing.
    cards.reserve(std::size_t(std::max(count, 0)));
    // With count 3 and sales numbered 2, 5, 2, this loop gives a free card 1, the older sale as
    // card 2 and a free card 3. The later sale numbered 2 is not listed, and 5 follows from the
    // last loop.
    for (int number = 1; number <= count; ++number) {
        const auto found = bySlot.find(number);
        if (found == bySlot.end()) {
            // A free card has no sale and so no total.
            cards.emplace_back(std::nullopt, TableStatus::open, number, kOrderTypeCard);
            continue;
        }
        const Orcamento &sale = *found->second;
        cards.emplace_back(sale, openCardStatus(sale), number, kOrderTypeCard, sale.valorLiquido);
    }
    // Goes through the sales again, not through bySlot, so two sales sharing a number above the
    // count both appear, in reply order.
    for (const Orcamento &sale : sales) {
        const int number = openCardNumber(sale);
        // The second test matters for a negative count: with count -5, a card numbered -3 would
        // pass the first one.
        if (number > count && number > 0)
            cards.emplace_back(sale, openCardStatus(sale), number, kOrderTypeCard, sale.valorLiquido);
    }
    co_return cards;
}

QCoro::Task<std::vector<TableModel>> CardRepository::findCard(QString number)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    // The arg calls apply to the second literal alone. The encoded number may hold percent escapes
    // such as "%2F", and arg would take the "%2" in it for a place marker if the texts were joined
    // first.
    const QString path = QStringLiteral("/vendas/venda?NumeroMesa=") + encodeQueryComponent(number)
        + QStringLiteral("&Situacao=1&TipoPedido=%1&Sort=id:asc&Top=1&EmpresaId=%2").arg(kOrderTypeCard).arg(companyId);
    const std::vector<Orcamento> sales = co_await readPlainSales(path);
    if (sales.empty())
        co_return std::vector<TableModel>{};
    const Orcamento &sale = sales.front();
    std::vector<TableModel> cards;
    // The card shows the number that was typed, not the sale's own numeroMesa; typed text that is
    // no whole number shows as 0. A sale without an order type counts as a card.
    cards.emplace_back(sale, openCardStatus(sale), tableNumberOf(number).value_or(0),
                       optionalInt(sale.tipoPedido).value_or(kOrderTypeCard));
    co_return cards;
}

QCoro::Task<std::optional<QString>> CardRepository::generateCardNumber()
{
    const records::Json companyId = co_await Memory1::read(Keys::companyId);
    KRequestOptions<records::Json> options;
    options.body = records::Json{{"empresaId", companyId}};
    options.ignoreResponse = false;
    const std::optional<std::vector<records::Json>> reply =
        co_await EndPoint(QStringLiteral("/mobile/gerarNumeroNovaComanda")).post<records::Json>(std::move(options));
    // An empty reply, a first entry that is no object and an absent or null numeroComanda all mean
    // that no number was given.
    if (!reply || reply->empty())
        co_return std::nullopt;
    const records::Json &first = reply->front();
    if (!first.is_object() || !first.contains("numeroComanda") || first["numeroComanda"].is_null())
        co_return std::nullopt;
    const records::Json &value = first["numeroComanda"];
    // A number of another JSON type is an error, not an absent number: "57" is accepted, while a
    // bare 57 throws.
    if (!value.is_string())
        throw records::RecordTypeError("gerarNumeroNovaComanda", "numeroComanda", "string", value.type_name());
    const QString number = QString::fromStdString(value.get<std::string>());
    // The number goes into the path of the new card's request: only digits may.
    if (!isGeneratedCardNumber(number)) {
        // Only the first 40 characters are logged, which keeps a long reply from flooding the
        // debug line.
        debugLog(QStringLiteral("generateCardNumber"), QStringLiteral("not a card number: ") + number.left(40));
        co_return std::nullopt;
    }
    co_return number;
}

QCoro::Task<std::optional<Orcamento>> CardRepository::createCard(QString number, bool generated, QString name,
                                                                QString phone)
{
    // Checked before the first co_await, so a refused number causes no reads and no request. A
    // typed number only has to be non-empty, because it travels in the body and not in the path.
    if (number.isEmpty() || (generated && !isGeneratedCardNumber(number)))
        failNoCardNumber();

    const records::Json companyId = co_await Memory1::read(Keys::companyId);
    const records::Json employeeId = co_await Memory1::read(Keys::employeeId);
    const double serviceRate = serviceRateOf(co_await Memory1::read(Keys::pedidoTaxaServico));
    // Read once, so that dataEmissao and horaEmissao cannot fall on different sides of a minute.
    const QDateTime at = now();

    records::Json body = records::Json::object();
    body["tipoPedido"] = kOrderTypeCard;
    body["situacao"] = 1;
    body["valorBruto"] = 0;
    body["valorInformado"] = 0;
    body["valorLiquido"] = 0;
    body["valorDesconto"] = 0;
    body["valorAcrescimo"] = 0;
    body["valorPago"] = 0;
    body["movimentoId"] = 1;
    body["planoPagamentoId"] = 1;
    // Padded with zeros to three places: "7" becomes "007", while "1234" stays as it is.
    body["numeroMesa"] = records::toStdString(number.rightJustified(3, QLatin1Char('0')));
    body["empresaId"] = companyId;
    body["clienteId"] = 1;
    body["entregaTelefoneCliente"] = records::toStdString(phone);
    body["situacaoBloqueio"] = 1;
    body["percentualTaxaServico"] = 0;
    body["clienteNome"] = records::toStdString(name);
    body["tipoMovimentacaoId"] = 1;
    body["vendedorId"] = employeeId;
    body["dataEmissao"] = records::toStdString(issueDateText(at));
    body["tempoAtendimento"] = "00h:00m";
    body["horaEmissao"] = records::toStdString(at.toString(QStringLiteral("HH:mm")));
    // The comparison is exact, case included, so every other name gives true, even an empty one.
    body["clienteSemCadastro"] = name != QLatin1String("CONSUMIDOR FINAL");
    body["taxaServico"] = serviceRate;

    KRequestOptions<Orcamento> options;
    options.fromJson = &Orcamento::fromJson;
    options.body = std::move(body);
    options.ignoreResponse = false;
    std::optional<std::vector<Orcamento>> reply;
    if (generated) {
        // The path takes the number unpadded: for "7" it ends in "/7" while the body says "007".
        const QString path = QStringLiteral("/vendas/venda/") + requirePathSegment(number);
        reply = co_await EndPoint(path).put<Orcamento>(std::move(options));
    } else {
        reply = co_await EndPoint(QStringLiteral("/vendas/venda")).post<Orcamento>(std::move(options));
    }
    if (!reply || reply->empty())
        co_return std::nullopt;
    co_return reply->front();
}

QCoro::Task<std::vector<TableModel>> CardRepository::getClosedCards(std::optional<HistoryFilter> filter,
                                                                    HistoryPage paging)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    const HistoryFilter filters = filter.value_or(HistoryFilter{});
    // An absent value leaves its key out of the query altogether, so optional filters need no
    // special case when the parts are joined.
    QList<QPair<QString, std::optional<QString>>> pairs;
    pairs.append({QStringLiteral("Situacao"), QStringLiteral("2")});
    pairs.append({QStringLiteral("TipoPedido"), QString::number(kOrderTypeCard)});
    pairs.append({QStringLiteral("EmpresaId"), QString::number(companyId)});
    pairs.append({QStringLiteral("Sort"), QStringLiteral("id:asc")});
    pairs.append({QStringLiteral("Top"), paging.pageSize ? std::optional(QString::number(*paging.pageSize)) : std::nullopt});
    // Pages count from 0: page 2 of 50 gives Skip=100. Without a page size Top is left out and
    // Skip is 0. Both factors are widened first so that the product is computed in 64 bits.
    pairs.append({QStringLiteral("Skip"),
                  QString::number(qint64(paging.page.value_or(0)) * qint64(paging.pageSize.value_or(0)))});
    // A number in the filter wins over the one in the paging.
    pairs.append({QStringLiteral("NumeroMesa"), filters.id ? filters.id : paging.tableNumber});
    pairs.append({QStringLiteral("DataInicial"), DateFormaterNull::toDate(filters.dataInicial)});
    pairs.append({QStringLiteral("DataFinal"), DateFormaterNull::toDate(filters.dataFinal)});

    QStringList parts;
    for (const auto &[key, value] : pairs) {
        if (!value)
            continue;
        // "id:asc" goes as written; typed text is encoded so it cannot add query keys.
        const QString text = key == QLatin1String("Sort") ? *value : encodeQueryComponent(*value);
        parts << key + QLatin1Char('=') + text;
    }
    const std::vector<Orcamento> sales =
        co_await readPlainSales(QStringLiteral("/v2/vendas/venda?") + parts.join(QLatin1Char('&')));

    std::vector<TableModel> cards;
    cards.reserve(sales.size());
    for (const Orcamento &sale : sales) {
        // A sale without a numeroMesa is read as card 0; only text that is present but no whole
        // number throws.
        const QString text = sale.numeroMesa.value_or(QStringLiteral("0"));
        const std::optional<int> number = tableNumberOf(text);
        if (!number)
            throw FormatError(QStringLiteral("Número de comanda inválido: ") + text);
        cards.emplace_back(sale, TableStatus::closed, *number, kOrderTypeCard, sale.valorLiquido);
    }
    co_return cards;
}

QCoro::Task<int> CardRepository::getOpenCardsNumber()
{
    // Counts the loaded cards instead of asking for a total, so the result cannot exceed
    // kCountTop.
    const std::vector<TableModel> cards = co_await getOpenCards(kCountTop);
    co_return int(std::count_if(cards.begin(), cards.end(), [](const TableModel &card) { return card.invoice().has_value(); }));
}

} // namespace vorda
