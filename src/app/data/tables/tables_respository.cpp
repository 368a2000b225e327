#include "app/data/tables/tables_respository.h"

#include "app/core/access/end_point.h"
#include "app/core/access/text_failure.h"
#include "app/core/http/query_component.h"
#include "app/core/session/vorda_session.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/values/format_error.h"
#include "app/core/values/formatters.h"
#include "app/core/values/order_types.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/invoice_repository.h"

#include <QSet>

#include <map>

namespace vorda {

namespace {

KRequestOptions<Orcamento> saleReader()
{
    KRequestOptions<Orcamento> options;
    options.fromJson = &Orcamento::fromJson;
    return options;
}

// Sales read as plain records (Orcamento::fromJson): the tiles need no price data.
QCoro::Task<std::vector<Orcamento>> readPlainSales(QString path, std::optional<HttpCancelToken> cancel = {})
{
    KRequestOptions<Orcamento> options = saleReader();
    options.cancel = std::move(cancel);
    co_return co_await EndPoint(path).get<Orcamento>(std::move(options));
}

QCoro::Task<void> post(QString path, records::Json body, std::optional<RunContext> context = std::nullopt)
{
    KRequestOptions<records::Json> options;
    options.body = std::move(body);
    options.context = std::move(context);
    co_await EndPoint(path).post<records::Json>(std::move(options));
}

// An open sale's place: closing once its closing was requested, else busy.
TableStatus openSaleStatus(const Orcamento &sale)
{
    return sale.situacaoBloqueio == OrcamentoSituacaoBloqueio::fechamentoSolicitado ? TableStatus::closing
                                                                                    : TableStatus::busy;
}

std::optional<int> optionalInt(const std::optional<qint64> &value)
{
    if (!value)
        return std::nullopt;
    return int(*value);
}

QString currentTablesPath(int count, qint64 skip, qint64 companyId)
{
    return QStringLiteral("/v2/vendas/venda?Situacao=1&TipoPedido=%4&Sort=id:asc&Top=%1&Skip=%2&EmpresaId=%3")
        .arg(count)
        .arg(skip)
        .arg(companyId)
        .arg(kOrderTypeTable);
}

} // namespace

std::optional<int> tableNumberOf(const QString &text)
{
    // Digits with an optional sign, nothing around them; a number past int is no number.
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+')))
        start = 1;
    if (start >= text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return number;
}

QCoro::Task<std::vector<TableModel>> TablesRespository::getCurrentTables(int count, std::optional<HttpCancelToken> cancel)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    std::vector<Orcamento> sales = co_await readPlainSales(currentTablesPath(count, 0, companyId), cancel);

    // The request asks for at most `count` sales, oldest first. When more table sales are
    // open than there are tables (sales on numbers past the count, junk numbers), the newest
    // would be cut off and their tables shown as free: ask for the next page while a page
    // comes back full. A page that brings no sale not seen before ends it, and so does the
    // page limit, so a server that ignores Skip cannot keep us asking.
    QSet<qint64> seen;
    for (const Orcamento &sale : sales) {
        if (sale.id)
            seen.insert(*sale.id);
    }
    qsizetype lastPageSize = qsizetype(sales.size());
    qint64 skip = 0;
    for (int pages = 1; count > 0 && lastPageSize >= count && pages < kMaxCurrentTablePages; ++pages) {
        skip += count;
        const std::vector<Orcamento> page = co_await readPlainSales(currentTablesPath(count, skip, companyId), cancel);
        lastPageSize = qsizetype(page.size());
        bool brings = false;
        for (const Orcamento &sale : page)
            brings = brings || (sale.id && !seen.contains(*sale.id));
        if (!brings)
            break;
        for (const Orcamento &sale : page) {
            if (sale.id && seen.contains(*sale.id))
                continue;
            if (sale.id)
                seen.insert(*sale.id);
            sales.push_back(sale);
        }
    }

    // By table number; ids ascend through the pages, so a later sale of the same table is
    // the newer one and replaces the earlier.
    std::map<int, const Orcamento *> byNumber;
    for (const Orcamento &sale : sales) {
        if (const std::optional<int> number = tableNumberOf(sale.numeroMesa.value_or(QStringLiteral("0"))))
            byNumber[*number] = &sale;
    }

    std::vector<TableModel> tables;
    tables.reserve(std::size_t(std::max(count, 0)));
    for (int number = 1; number <= count; ++number) {
        const auto found = byNumber.find(number);
        if (found == byNumber.end()) {
            tables.emplace_back(std::nullopt, TableStatus::open, number, kOrderTypeTable);
            continue;
        }
        const Orcamento &sale = *found->second;
        tables.emplace_back(sale, openSaleStatus(sale), number, optionalInt(sale.tipoPedido), sale.valorLiquido);
    }
    co_return tables;
}

QCoro::Task<TableModel> TablesRespository::findTable(QString number)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    const QString path = QStringLiteral("/vendas/venda?NumeroMesa=") + encodeQueryComponent(number)
        + QStringLiteral("&Situacao=1&TipoPedido=") + QString::number(kOrderTypeTable) + QStringLiteral("&EmpresaId=")
        + QString::number(companyId);
    const std::vector<Orcamento> sales = co_await readPlainSales(path);
    const int tableNumber = tableNumberOf(number).value_or(0);
    if (sales.empty())
        co_return TableModel(std::nullopt, TableStatus::open, tableNumber, kOrderTypeTable);
    // The caller that opens the sale screen sets the type.
    const Orcamento &sale = sales.front();
    co_return TableModel(sale, openSaleStatus(sale), tableNumber);
}

QCoro::Task<int> TablesRespository::getOpenTablesNumber()
{
    const qint64 companyId = VordaSession::requireCompanyId();
    const QString path =
        QStringLiteral("/v2/vendas/venda?Situacao=1&TipoPedido=%1&Top=10000&EmpresaId=%2").arg(kOrderTypeTable).arg(companyId);
    const std::vector<Orcamento> sales = co_await readPlainSales(path);
    co_return int(sales.size());
}

QCoro::Task<void> TablesRespository::openTable(TableModel table, std::optional<RunContext> context)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    records::Json body = records::Json::object();
    body["numeroMesa"] = records::toStdString(numeroMesaText(table.number()));
    body["tipoPedido"] = table.invoiceType() ? records::Json(*table.invoiceType()) : records::Json(nullptr);
    body["empresaId"] = companyId;
    co_await post(QStringLiteral("/mobile/%1/solicitarReabertura").arg(table.number()), std::move(body),
                  std::move(context));
}

QCoro::Task<void> TablesRespository::closeTable(TableModel table, std::optional<RunContext> context)
{
    if (table.isCounter()) {
        if (!table.invoice()) {
            debugLog(QStringLiteral("closeTable"), QStringLiteral("cant confirm null invoice"));
            co_return;
        }
        const qint64 companyId = VordaSession::requireCompanyId();
        const std::optional<qint64> saleId = table.invoice()->id;
        // Confirming "null" would be a request about no sale; the back office's sales all
        // have ids, so this is a broken record.
        if (!saleId)
            throw FormatError(QStringLiteral("Venda sem identificador: não é possível confirmar."));
        const records::Json employeeId = co_await Memory1::read(Keys::employeeId);
        records::Json body = records::Json::object();
        body["orcamentoId"] = *saleId;
        body["vendedorId"] = employeeId;
        body["empresaId"] = companyId;
        body["planoPagamentoId"] = 1;
        body["tituloId"] = 1;
        co_await post(QStringLiteral("/vendas/venda/%1/confirmar").arg(*saleId), std::move(body), std::move(context));
        co_return;
    }
    const qint64 companyId = VordaSession::requireCompanyId();
    records::Json body = records::Json::object();
    body["incluirTaxaServico"] = true;
    body["tipoPedido"] = table.invoiceType() ? records::Json(*table.invoiceType()) : records::Json(nullptr);
    body["numeroMesa"] = records::toStdString(numeroMesaText(table.number()));
    body["empresaId"] = companyId;
    co_await post(QStringLiteral("/mobile/%1/solicitarFechamento").arg(table.number()), std::move(body),
                  std::move(context));
}

QCoro::Task<std::vector<TableModel>> TablesRespository::getClosedTables(HistoryFilter filter, HistoryPage paging)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    QList<QPair<QString, std::optional<QString>>> pairs;
    pairs.append({QStringLiteral("TipoPedido"), QString::number(kOrderTypeTable)});
    pairs.append({QStringLiteral("EmpresaId"), QString::number(companyId)});
    pairs.append({QStringLiteral("Sort"), QStringLiteral("id:asc")});
    pairs.append({QStringLiteral("Top"), paging.pageSize ? std::optional(QString::number(*paging.pageSize)) : std::nullopt});
    pairs.append({QStringLiteral("Skip"),
                  QString::number(qint64(paging.page.value_or(0)) * qint64(paging.pageSize.value_or(0)))});
    pairs.append({QStringLiteral("NumeroMesa"), filter.id ? filter.id : paging.tableNumber});
    pairs.append({QStringLiteral("DataInicial"), DateFormaterNull::toDate(filter.dataInicial)});
    pairs.append({QStringLiteral("DataFinal"), DateFormaterNull::toDate(filter.dataFinal)});

    QString path = QStringLiteral("/v2/vendas/venda?Situacao=2&Situacao=6");
    for (const auto &[key, value] : pairs) {
        if (!value)
            continue;
        // "id:asc" goes as written; typed text is encoded so it cannot add query keys.
        const QString text = key == QLatin1String("Sort") ? *value : encodeQueryComponent(*value);
        path += QLatin1Char('&') + key + QLatin1Char('=') + text;
    }

    const std::vector<Orcamento> sales = co_await readPlainSales(path);
    std::vector<TableModel> tables;
    tables.reserve(sales.size());
    for (const Orcamento &sale : sales) {
        const QString text = sale.numeroMesa.value_or(QStringLiteral("0"));
        const std::optional<int> number = tableNumberOf(text);
        if (!number)
            throw FormatError(QStringLiteral("Número de mesa inválido: ") + text);
        tables.emplace_back(sale, TableStatus::closed, *number, kOrderTypeTable, sale.valorLiquido);
    }
    co_return tables;
}

QCoro::Task<void> TablesRespository::joinTables(TableModel destination, std::vector<TableModel> origins)
{
    const qint64 companyId = VordaSession::requireCompanyId();
    records::Json body = records::Json::object();
    body["tipoPedido"] = destination.invoiceType() ? records::Json(*destination.invoiceType()) : records::Json(nullptr);
    body["mesaDestino"] = destination.number();
    records::Json originNumbers = records::Json::array();
    for (const TableModel &origin : origins)
        originNumbers.push_back(origin.number());
    body["mesasOrigem"] = std::move(originNumbers);
    body["empresaId"] = companyId;
    body["usuarioId"] = co_await Memory1::read(Keys::employeeId);

    std::function<QCoro::Task<void>(RunContext)> join = [destination, body](RunContext run) -> QCoro::Task<void> {
        // The dialog's list is not read again while it is open: another station may have
        // opened the free destination meanwhile. Opening a second sale on that number
        // would hide the first one's items, so an open sale is looked up first.
        if (destination.status() == TableStatus::open)
            co_await InvoiceRepository::getInvoiceByTable(destination, true, false, run);
        co_await post(QStringLiteral("/vendas/venda/juncaoPedido"), body, run);
    };
    const bool ran = co_await AccessRepository::runAuthorized<void>(
        std::move(join),
        QStringLiteral("Juntar mesas e transferir os itens para a mesa ") + QString::number(destination.number()),
        QStringLiteral("CANCITEMVENDA"));
    if (!ran)
        throw TextFailure(QStringLiteral("ignore-Operação cancelada"));
}

} // namespace vorda
