/*
 * Fetches a module's report configurations and generates report documents. Each request hands its
 * reply to a parser that expects a single JSON value, so asList first gathers the returned
 * elements into an array. The two differ on failure: getReportConfigs logs it and returns an empty
 * list, while generateReport lets it reach the caller.
 */
#include "app/data/reports/report_repository.h"

#include "app/core/access/end_point.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/format_error.h"

#include <QUrl>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("getReportConfigs");

records::Json asList(const std::vector<records::Json> &elements)
{
    records::Json list = records::Json::array();
    for (const records::Json &element : elements)
        list.push_back(element);
    return list;
}

} // namespace

// Only the first element of the reply is read. An unexpected outer shape gives an empty list, but
// an exception from reading one item is not caught here and loses the whole list.
std::vector<ConfiguracaoRelatorioItem> ReportRepository::reportConfigsFromReply(const records::Json &data)
{
    std::vector<ConfiguracaoRelatorioItem> items;
    if (!data.is_array() || data.empty() || !data.front().is_object())
        return items;
    const records::Json &first = data.front();
    const auto found = first.find("relatorios");
    if (found == first.end() || !found->is_array())
        return items;
    items.reserve(found->size());
    for (const records::Json &element : *found)
        items.push_back(ConfiguracaoRelatorioItem::fromJson(element));
    return items;
}

QCoro::Task<std::vector<ConfiguracaoRelatorioItem>> ReportRepository::getReportConfigs(QString module)
{
    const QString path = QStringLiteral("/relatorios/configuracaorelatorio?Modulo=")
        + QString::fromLatin1(QUrl::toPercentEncoding(module));
    std::vector<ConfiguracaoRelatorioItem> items;
    bool listed = false;
    try {
        const std::vector<records::Json> elements = co_await EndPoint(path).get<records::Json>();
        const records::Json data = asList(elements);
        // Repeats the parser's shape test because an empty result alone is ambiguous: a present
        // but empty "relatorios" is a normal answer, and only a missing one is logged as not
        // configured.
        listed = !data.empty() && data.front().is_object() && data.front().contains("relatorios")
            && data.front()["relatorios"].is_array();
        items = reportConfigsFromReply(data);
    } catch (...) {
        debugLog(kTag, module + QStringLiteral(" failed: ") + describeException(std::current_exception()));
        listed = false;
        items.clear();
    }
    if (!listed)
        debugLog(kTag, module + QStringLiteral(" not have configurations"));
    co_return items;
}

std::optional<QByteArray> ReportRepository::reportBytesFromReply(const records::Json &data)
{
    // {"data": null} arrives as a list holding null: no document either.
    if (data.is_null() || (data.is_array() && (data.empty() || data.front().is_null())))
        return std::nullopt;
    // Accepts either a list, of which the first element counts, or the bare object.
    const records::Json &first = data.is_array() ? data.front() : data;
    // A missing "conteudo" becomes null here and fails the string test below, so a reply with no
    // document inside is an error, unlike a null reply, which gives none.
    const records::Json content =
        first.is_object() ? first.value("conteudo", records::Json()) : records::Json();
    if (!content.is_string())
        throw FormatError(QStringLiteral("O relatório veio sem conteúdo."));
    const QByteArray text = QByteArray::fromStdString(content.get<std::string>());
    // Without the abort option Qt skips invalid characters and would return a damaged document as
    // if it had been decoded.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(QStringLiteral("O conteúdo do relatório não pôde ser lido."));
    return *decoded;
}

QCoro::Task<std::optional<QByteArray>> ReportRepository::generateReport(QString code, records::Json parameters)
{
    records::Json body = records::Json::object();
    body["empresaId"] = co_await Memory1::read(Keys::companyId);
    body["codigoRelatorio"] = records::toStdString(code);
    body["tipoGeracaoRelatorio"] = 1;
    body["parametros"] = std::move(parameters);
    records::Json configuration = records::Json::object();
    configuration["id"] = 1;
    configuration["tipoGeracaoRelatorio"] = 1;
    body["configuracao"] = std::move(configuration);

    KRequestOptions<records::Json> options;
    options.body = std::move(body);
    options.ignoreResponse = false;
    const std::optional<std::vector<records::Json>> reply =
        co_await EndPoint(QStringLiteral("/relatorios/relatorio/gerarRelatorio")).post<records::Json>(std::move(options));
    // An absent reply is passed on as JSON null, which the parser turns into none.
    const records::Json data = reply ? asList(*reply) : records::Json();
    co_return reportBytesFromReply(data);
}

} // namespace vorda
