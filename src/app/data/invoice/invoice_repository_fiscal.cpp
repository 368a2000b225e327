/*
 * Prints and authorises a sale's fiscal note. Both calls refuse a note without an id, post through
 * sendRead under the caller's run context and look only at the first element of the reply.
 * Printing decodes the document carried in that element, while authorising judges success from its
 * fields and gives back the updated note, reading it again when the reply holds none. Only
 * authorising turns the access layer's error map into a text failure; printing lets it through.
 */
#include "app/data/invoice/invoice_repository.h"

// The sale's fiscal note: printing and authorising it. The fiscal chain of checkout goes
// here too, beside the members it builds on.

#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/values/format_error.h"
#include "app/data/invoice/invoice_repository_detail.h"

namespace vorda {

using records::Json;
using namespace invoice_detail;

namespace {

const QString kFiscalNotDone = QStringLiteral("A emissão fiscal não foi concluída.");

} // namespace

QCoro::Task<std::pair<std::optional<QByteArray>, NotaFiscal>> InvoiceRepository::printNfce(
    NotaFiscal note, std::optional<RunContext> context)
{
    if (!note.id)
        throw FormatError(QStringLiteral("Nota fiscal sem identificador."));
    Json body = Json::object();
    body["empresaId"] = co_await Memory1::read(Keys::companyId);
    body["tipoGeracaoRelatorio"] = 1;
    body["configuracao"] = Json{{"id", 1}, {"tipoGeracaoRelatorio", 1}};
    // The three margins pass through marginSetting so that a station that never stored one still
    // sends a number, 0.
    body["impressoraMargemDireita"] = marginSetting(co_await Memory1::read(Keys::impressoraMargemDireita));
    body["impressoraMargemEsquerda"] = marginSetting(co_await Memory1::read(Keys::impressoraMargemEsquerda));
    body["impressoraMargemTopo"] = marginSetting(co_await Memory1::read(Keys::impressoraMargemTopo));
    const QString path =
        QStringLiteral("/fiscal/notafiscal/") + QString::number(*note.id) + QStringLiteral("/imprimirNFeNFCe");
    const std::vector<Json> reply = co_await sendRead(HttpMethod::post, path, std::move(body), std::move(context));

    // An empty reply, a first element that is no object and a missing "conteudo" all end up as
    // null here, so the single string test below covers them. The object test is needed because
    // value() throws on other JSON types.
    const Json first = reply.empty() ? Json() : reply.front();
    const Json content = first.is_object() ? first.value("conteudo", Json()) : Json();
    if (!content.is_string())
        throw TextFailure(QStringLiteral("show-A nota fiscal veio sem o documento para impressão."));
    // Without the abort option Qt skips invalid characters and would return a damaged document as
    // if it had been decoded.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(content.get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw TextFailure(QStringLiteral("show-O documento da nota fiscal não pôde ser lido."));
    co_return std::pair<std::optional<QByteArray>, NotaFiscal>(*decoded, note);
}

namespace {

QCoro::Task<std::optional<NotaFiscal>> authorizeNote(NotaFiscal note, std::optional<RunContext> context)
{
    if (!note.id)
        throw FormatError(QStringLiteral("Nota fiscal sem identificador."));
    const QString path =
        QStringLiteral("/fiscal/notafiscal/") + QString::number(*note.id) + QStringLiteral("/autorizar");
    debugLine(QStringLiteral("[NFCE_DEBUG] authorizeNfce Request: POST ") + path);
    debugLine(QStringLiteral("[NFCE_DEBUG] authorizeNfce Payload: {}"));
    const std::vector<Json> reply = co_await sendRead(HttpMethod::post, path, std::nullopt, std::move(context));
    debugLine(QStringLiteral("[NFCE_DEBUG] authorizeNfce Response: ") + QString::fromStdString(Json(reply).dump()));

    // An empty reply, or one whose first element is no object, authorised nothing; an
    // empty object does (the note is then read again).
    if (reply.empty() || !reply.front().is_object())
        throw TextFailure(QStringLiteral("show-") + kFiscalNotDone);
    const Json &first = reply.front();
    // Takes the first key unless it is absent or null, then the other, which gives null when it is
    // missing too. An explicit false counts as a value and does not fall through to the second
    // key.
    const auto either = [&first](const char *key, const char *other) {
        const Json value = first.value(key, Json());
        return value.is_null() ? first.value(other, Json()) : value;
    };
    const Json success = either("success", "Success");
    const Json error = either("error", "Error");
    // An explicit false fails, and so does an error without an explicit true. {"error":"x"} fails
    // with "show-x", {"success":false} with the general text, while {"success":true,"error":"x"}
    // and {} both pass.
    if (success == false || (!error.is_null() && success != true))
        throw TextFailure(QStringLiteral("show-") + (error.is_null() ? kFiscalNotDone : valueText(error)));
    debugLog(QStringLiteral("authorizeNfce"), QString::number(*note.id) + QStringLiteral(" authorized"));

    Json data = either("notaFiscal", "data");
    // Authorised but without note data: the note is fetched again through its sale, with cancelled
    // notes left out by default.
    if (data.is_null())
        co_return co_await InvoiceRepository::getNoteByInvoice(note.orcamentoId.value_or(0));
    // A number sent as text, such as "123", becomes 123 before the record is read; text that is no
    // whole number stays as it came, for fromJson to judge.
    if (data.is_object() && data.contains("numero")) {
        if (const std::optional<qint64> number = noteNumber(data["numero"]))
            data["numero"] = *number;
    }
    co_return NotaFiscal::fromJson(data);
}

} // namespace

// Wraps authorizeNote to turn an ErrorMap into a TextFailure with the "show-" prefix. Failures
// that are not an ErrorMap, such as the FormatError for a missing id, pass through unchanged.
QCoro::Task<std::optional<NotaFiscal>> InvoiceRepository::authorizeNfce(NotaFiscal note,
                                                                        std::optional<RunContext> context)
{
    QString failure;
    try {
        co_return co_await authorizeNote(std::move(note), std::move(context));
    } catch (const ErrorMap &map) {
        failure = QStringLiteral("show-") + map.messageText();
    }
    // Reached only from the handler above, since the try block either returns or throws.
    throw TextFailure(failure);
}

} // namespace vorda
