// The sale repository's checkout calls: payments, payment preview, discount, surcharge,
// billing and the sale as checkout reads it.

#include "app/core/access/end_point.h"
#include "app/core/access/text_failure.h"
#include "app/core/store/memory1.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/invoice_pricing.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/invoice/item_promotion.h"

#include <utility>

namespace vorda {

using records::Json;

namespace {

// Thrown by updateAdjustment when its authorised run reports that the change did not go ahead.
const QString kCancelled = QStringLiteral("ignore-Operação cancelada");
const QString kNoPreview = QStringLiteral("show-Não foi possível consultar o valor do pagamento.");

// The result has no trailing slash, so each caller appends a part that starts with one: sale 42
// with "/faturar" gives "/vendas/venda/42/faturar".
QString salePath(qint64 saleId)
{
    return QStringLiteral("/vendas/venda/") + QString::number(saleId);
}

// All three parameters are taken by value, so the coroutine's own frame keeps them alive. The
// lambdas below hand back this task without awaiting it, and references to their captures could
// dangle while the request is in flight. The reply is dropped; a failure reaches the awaiting
// caller as an exception.
QCoro::Task<void> post(QString path, Json body, std::optional<RunContext> context)
{
    KRequestOptions<Json> options;
    options.body = std::move(body);
    options.context = std::move(context);
    co_await EndPoint(path).post<Json>(std::move(options));
}

// Discount and surcharge share their body and their question.
QCoro::Task<void> updateAdjustment(qint64 saleId, QString value, QString route, QString code, RunContext outer)
{
    // Both settings are read before the supervisor is asked, company first.
    const Json companyId = co_await Memory1::read(Keys::companyId);
    const Json employeeId = co_await Memory1::read(Keys::employeeId);
    Json body = Json::object();
    body["empresaId"] = companyId;
    body["funcionarioId"] = employeeId;
    // Sent as the text it came as: "10%" keeps its percent sign and "5,50" its comma, since
    // nothing here parses or checks it.
    body["descontoAcrescimo"] = records::toStdString(value);
    const QString path = salePath(saleId) + route;
    // A plain lambda that returns post's task, not a coroutine itself, so nothing reads its
    // captures once the call has returned. The run context arrives as a parameter because it
    // exists only when the authorised run starts.
    std::function<QCoro::Task<void>(RunContext)> action = [path, body](RunContext run) {
        return post(path, body, std::move(run));
    };
    const bool ran = co_await AccessRepository::runAuthorized<void>(
        std::move(action), QStringLiteral("Alterar desconto/acréscimo da venda #") + QString::number(saleId),
        std::move(code), std::move(outer));
    // The callers return nothing, so an exception is the only way they can tell a refusal from a
    // change that went through.
    if (!ran)
        throw TextFailure(kCancelled);
}

} // namespace

QCoro::Task<std::vector<OrcamentoPag>> InvoiceRepository::getInvoicePayments(std::optional<Orcamento> sale)
{
    // Both levels are tested before the id is dereferenced for the path; an unsaved sale therefore
    // reads as one without payments.
    if (!sale || !sale->id)
        co_return std::vector<OrcamentoPag>{};
    KRequestOptions<OrcamentoPag> options;
    options.fromJson = &OrcamentoPag::fromJson;
    co_return co_await EndPoint(salePath(*sale->id) + QStringLiteral("/pagamento")).get<OrcamentoPag>(std::move(options));
}

QCoro::Task<void> InvoiceRepository::addPayment(qint64 saleId, Titulo title, double amount)
{
    // The day the call starts, not the day its reply comes.
    const QString dueDay = now().date().toString(Qt::ISODate);
    const Json employeeId = co_await Memory1::read(Keys::employeeId);
    Json body = Json::object();
    body["vencimento"] = records::toStdString(dueDay);
    // The same amount fills both fields: a payment of 25.5 sends 25.5 as paid and as informed.
    body["valorPago"] = amount;
    body["valorInformado"] = amount;
    body["tituloId"] = records::writeField(title.id);
    body["funcionarioId"] = employeeId;
    body["orcamentoId"] = saleId;
    // The same plan that paymentPreview asks about in its query; change the two together, or the
    // preview would describe another plan than the one paid with.
    body["planoPagamentoId"] = 1;
    // This call takes no run context, so the payment is sent as a write outside any authorised
    // run.
    co_await post(salePath(saleId) + QStringLiteral("/pagamento"), std::move(body), std::nullopt);
}

QCoro::Task<void> InvoiceRepository::removePayment(OrcamentoPag payment)
{
    // The path is built from both ids, so a payment lacking either fails here before any request.
    // Payment 7 of sale 42 is removed at "/vendas/venda/42/pagamento/7".
    if (!payment.orcamentoId || !payment.id)
        throw TextFailure(QStringLiteral("show-Pagamento sem identificador."));
    const QString path = salePath(*payment.orcamentoId) + QStringLiteral("/pagamento/") + QString::number(*payment.id);
    co_await EndPoint(path).del<Json>();
}

QCoro::Task<PaymentPreview> InvoiceRepository::paymentPreview(qint64 saleId, qint64 titleId)
{
    const QString path = salePath(saleId) + QStringLiteral("/pagamento/previa?tituloId=") + QString::number(titleId)
        + QStringLiteral("&planoPagamentoId=1");
    KRequestOptions<PaymentPreview> options;
    options.fromJson = &PaymentPreview::fromJson;
    const std::vector<PaymentPreview> previews = co_await EndPoint(path).get<PaymentPreview>(std::move(options));
    // The reply is read as a list even though one preview is wanted; front() on an empty list
    // would be undefined behaviour, so this test must come first.
    if (previews.empty())
        throw TextFailure(kNoPreview);
    co_return previews.front();
}

QCoro::Task<void> InvoiceRepository::updateDiscount(qint64 saleId, QString value, RunContext outer)
{
    co_await updateAdjustment(saleId, std::move(value), QStringLiteral("/atualizarDesconto"),
                              QStringLiteral("LIBDESCONTOVENDA"), std::move(outer));
}

// Differs from updateDiscount only in the route and the authorisation code; these must stay
// paired, or the supervisor would be asked about the other change.
QCoro::Task<void> InvoiceRepository::updateIncrease(qint64 saleId, QString value, RunContext outer)
{
    co_await updateAdjustment(saleId, std::move(value), QStringLiteral("/atualizarAcrescimo"),
                              QStringLiteral("LIBACRESCIMOVENDA"), std::move(outer));
}

QCoro::Task<void> InvoiceRepository::finishInvoice(qint64 saleId, RunContext outer)
{
    // Both settings are read before the run starts, the employee first.
    const Json employeeId = co_await Memory1::read(Keys::employeeId);
    const Json companyId = co_await Memory1::read(Keys::companyId);
    Json body = Json::object();
    body["orcamentoId"] = saleId;
    body["faturadorId"] = employeeId;
    body["empresaId"] = companyId;
    const QString path = salePath(saleId) + QStringLiteral("/faturar");
    // The body is complete before authorisation is asked, so the settings sent are those read at
    // the start, even if the supervisor takes a while to answer.
    std::function<QCoro::Task<void>(RunContext)> change = [path, body](RunContext run) {
        return post(path, body, std::move(run));
    };
    // A refusal is thrown by _authorizeMutation itself, so there is no result to test here, unlike
    // in updateAdjustment.
    co_await _authorizeMutation(QStringLiteral("FATVENDA"), std::move(change), std::move(outer));
}

QCoro::Task<std::optional<Orcamento>> InvoiceRepository::getInvoiceForCheckout(TableModel table, bool displayClosed)
{
    // The false is createOnNull: reading a place for checkout must not open a sale there.
    std::optional<Orcamento> sale = co_await getInvoiceByTable(std::move(table), false, displayClosed);
    if (!sale || !sale->id)
        co_return std::nullopt;
    KRequestOptions<OrcamentoItem> options;
    // Reading through ItemPromotion rather than OrcamentoItem keeps each item's promotion data
    // beside it; with the plain reader ItemPromotion::of would give zeros for these items.
    options.fromJson = &ItemPromotion::fromJson;
    const std::vector<OrcamentoItem> items =
        co_await EndPoint(salePath(*sale->id) + QStringLiteral("/item")).get<OrcamentoItem>(std::move(options));
    InvoicePricing::attachItems(*sale, items);
    co_return sale;
}

} // namespace vorda
