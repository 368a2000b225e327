/*
 * Takes a sale through receiving, closing, cancelling and reopening, and lets the operator leave
 * its screen. Receiving starts in finishConfirmation, passes a permission prompt, checks the
 * value, closes a busy table and hands over to the checkout; cancelling and reopening check the
 * sale, ask for a permission and then for a confirmation. Permission callbacks return nothing, so
 * their outcome travels back through shared flags, while refusals travel as exceptions whose text
 * may start with "show-", "snack-" or "ignore-". The resulting table reaches the shared state
 * through generalInvoiceNotifier().
 */
#include "app/modules/invoice/invoice_actions.h"

#include "app/core/access/end_point.h"
#include "app/core/access/error_dialog.h"
#include "app/core/access/error_map.h"
#include "app/core/access/loading_wrapper.h"
#include "app/core/access/text_failure.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/store/keys.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "app/core/values/order_types.h"
#include "app/data/access/access_repository.h"
#include "app/data/checkout/invoice_payments_lookup.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/tables/tables_respository.h"
#include "app/modules/checkout/finish_invoice.h"
#include "app/modules/checkout/paid_section.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "design/theme/app_palette.h"

#include <QPointer>

#include <memory>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("InvoiceController");
const QString kNotConcluded = QStringLiteral("Não foi possível concluir a operação");
const QString kPrintWarning = QStringLiteral("Mesa fechada. Não foi possível imprimir a pré-conta.");

// The noun of the sale in texts: "Mesa", "Comanda", "Ficha", "Balcão".
QString noun(const TableModel &table)
{
    // A table without a type is looked up as kOrderTypeTable, and a type the map does not know
    // falls back to "Mesa".
    return kTypeDescription().value(table.invoiceType().value_or(kOrderTypeTable), QStringLiteral("Mesa"));
}

std::optional<qint64> saleIdOf(const TableModel &table)
{
    // None covers two cases that callers treat alike: no sale on the table, and a sale without an
    // id.
    return table.invoice() ? table.invoice()->id : std::nullopt;
}

QString saleIdText(const TableModel &table)
{
    const std::optional<qint64> id = saleIdOf(table);
    return id ? QString::number(*id) : QString();
}

// Billed sales only show their payments: closing them again would end in "valor líquido"
// errors or a second checkout.
bool isBilled(const std::optional<Orcamento> &sale)
{
    return sale && OrcamentoSituacao::isBilled(sale->situacao);
}

QString withoutLeading(QString text, std::initializer_list<const char *> prefixes)
{
    // At most one prefix goes, because the first match returns: "snack-Texto" gives "Texto", but
    // "show-snack-Texto" would keep "snack-Texto".
    for (const char *prefix : prefixes) {
        const QLatin1String start(prefix);
        if (text.startsWith(start))
            return text.mid(start.size());
    }
    return text;
}

// What "Operação não concluída" says for a failure; none for an "ignore-" text.
std::optional<QString> guardedMessage(std::exception_ptr failure)
{
    try {
        // Rethrowing sorts the stored exception by its type. An ErrorMap is answered at once, with
        // its own message or with the general text when that is null or empty; other failures
        // leave the try block and are read through failureText, where the prefixes count.
        std::rethrow_exception(failure);
    } catch (const ErrorMap &map) {
        const records::Json &message = map.message();
        if (message.is_null() || (message.is_string() && message.get<std::string>().empty()))
            return kNotConcluded;
        return map.messageText();
    } catch (...) {
    }
    const QString text = failureText(failure);
    if (text.startsWith(QLatin1String("ignore-")))
        return std::nullopt;
    return withoutLeading(text, {"show-", "snack-"});
}

// How a refused closing request reads: its text, and whether the back office may have
// closed the table all the same (a print problem, or an answer that never came).
struct ClosingFailure {
    // May still carry a prefix; requestClosing strips it before throwing again.
    QString text;
    bool printProblem = false;
    // True for a status of 500 or more, or when the ErrorMap itself says so.
    bool uncertain = false;
};

ClosingFailure closingFailureOf(std::exception_ptr failure)
{
    ClosingFailure out;
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorMap &map) {
        out.text = map.message().is_null() ? QString::fromUtf8(map.what()) : map.messageText();
        const std::optional<int> status = map.status();
        // A 503 leaves the outcome in doubt because the request may have been carried out before
        // the failure, while a 400 is a plain refusal unless the map marks it as uncertain.
        out.uncertain = map.uncertain() || (status && *status >= 500);
    } catch (...) {
        out.text = failureText(failure);
    }
    // Lower-casing first lets "Erro na Impressão" match as well. The test looks at the text alone,
    // so it serves both kinds of exception.
    const QString lower = out.text.toLower();
    out.printProblem = lower.contains(QStringLiteral("erro na impressão"))
        || lower.contains(QStringLiteral("fechamento não configurado"));
    return out;
}

// The sale read again after a doubtful closing request; a failed read counts as none.
QCoro::Task<std::optional<Orcamento>> rereadSale(qint64 id)
{
    try {
        // An error of this read is logged and swallowed, so that the operator gets to see the
        // original refusal and not the failed check on it.
        co_return co_await InvoiceRepository::getInvoiceById(id);
    } catch (const std::exception &error) {
        debugLog(kTag, QStringLiteral("closing re-read failed: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

bool closingTookEffect(const std::optional<Orcamento> &sale, qint64 id)
{
    // The id must match, the sale must still be open, and its lock must say that closing was
    // requested. A sale that has moved on to another situation fails the test, and the refusal
    // stands.
    return sale && sale->id == id && sale->situacao == OrcamentoSituacao::aberto
        && sale->situacaoBloqueio == OrcamentoSituacaoBloqueio::fechamentoSolicitado;
}

// The closing request; a refusal that the re-read sale shows took effect is a closing
// all the same, with a warning kept for a print problem.
QCoro::Task<TableModel> requestClosing(TableModel table, RunContext run, std::shared_ptr<std::optional<QString>> warning)
{
    // The exception is kept in a variable because co_await is not allowed inside a catch handler,
    // and the recovery below has to await a re-read.
    std::exception_ptr failure;
    try {
        co_await TablesRespository::closeTable(table, run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        // Success is mirrored on a local copy without reading the sale again. A table without a
        // sale still takes the closing status.
        std::optional<Orcamento> sale = table.invoice();
        if (sale)
            sale = sale->copyWith({.situacaoBloqueio = OrcamentoSituacaoBloqueio::fechamentoSolicitado});
        co_return table.copyWith(sale, {.status = TableStatus::closing});
    }

    const ClosingFailure refused = closingFailureOf(failure);
    const std::optional<qint64> id = saleIdOf(table);
    // A plain refusal, or a table without a sale id, skips the re-read and goes straight to the
    // throw at the end.
    if ((refused.printProblem || refused.uncertain) && id) {
        const std::optional<Orcamento> sale = co_await rereadSale(*id);
        if (closingTookEffect(sale, *id)) {
            if (refused.printProblem)
                *warning = kPrintWarning;
            // The sale just read replaces the table's copy, and the total follows its net value; a
            // missing value becomes 0.0.
            co_return table.copyWith(sale, {.status = TableStatus::closing, .total = sale->valorLiquido.value_or(0.0)});
        }
    }
    // Whatever prefix the text had is replaced: "snack-Falha" and "ignore-Falha" both become
    // "show-Falha".
    throw TextFailure(QStringLiteral("show-") + withoutLeading(refused.text, {"show-", "snack-", "ignore-"}));
}

QCoro::Task<void> requirePositiveValue(TableModel table)
{
    // The value comes from the back office and not from the table's copy, which may lag behind. A
    // missing sale or a missing value counts as 0 and is refused.
    const std::optional<Orcamento> sale = co_await InvoiceRepository::getInvoiceByTable(table);
    const double value = sale ? sale->valorLiquido.value_or(0.0) : 0.0;
    // The negated comparison also refuses NaN, which value <= 0 would let through.
    if (!(value > 0))
        throw TextFailure(QStringLiteral("snack-O valor líquido deve ser maior que 0"));
}

QCoro::Task<bool> askToClose(TableModel table)
{
    const QString tipo = noun(table);
    // Designated initialisers must follow the order in which the struct declares its members, so a
    // new option has to be inserted at its place in that order.
    ConfirmationDialogOptions<bool> options{
        .accentColor = AppPalette::violet(),
        .confirmText = QStringLiteral("Fechar"),
        .icon = AppIcon{QStringLiteral("lock")},
        .maxWidth = 520,
        .message = QStringLiteral("A %1 não aceitará mais produtos após o fechamento.").arg(tipo),
        .onConfirm = [] { return ConfirmAnswer<bool>(true); },
        .widthRatio = 2.0 / 3.0,
    };
    const std::optional<bool> answer =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Fechar %1?").arg(tipo), std::move(options));
    // An empty optional compares unequal to true, so a dialog that ends without an answer counts
    // as a refusal.
    co_return answer == true;
}

QCoro::Task<void> showPayments(Orcamento sale)
{
    // The dialog has neither action and its answer is dropped, since it just informs. The lambda
    // holds its own copy of the sale for the moment the content is built.
    ConfirmationDialogOptions<bool> options{
        .accentColor = AppPalette::success(),
        .contentWidget = [sale]() -> QWidget * { return new PaidSection(sale); },
        .expandContentWidget = true,
        .hasCancelAction = false,
        .hasConfirmAction = false,
        .heightRatio = 1 / 1.3,
        .icon = AppIcon{QStringLiteral("payments")},
        .maxWidth = 820,
        .subtitle = QStringLiteral("Venda ") + (sale.id ? QString::number(*sale.id) : QString()),
        .widthRatio = 2.0 / 3.0,
    };
    co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Histórico de pagamentos"), std::move(options));
}

QCoro::Task<bool> askToCancel(QString saleId)
{
    // The dismissing button reads "Voltar" because the confirming one already starts with
    // "Cancelar"; the same word on both would be ambiguous.
    ConfirmationDialogOptions<bool> options{
        .accentColor = AppPalette::danger(),
        .cancelText = QStringLiteral("Voltar"),
        .confirmColor = AppPalette::danger(),
        .confirmText = QStringLiteral("Cancelar orçamento"),
        .icon = AppIcon{QStringLiteral("cancel")},
        .maxWidth = 520,
        .message = QStringLiteral("Tem certeza? O orçamento não poderá ser recuperado após o cancelamento."),
        .onConfirm = [] { return ConfirmAnswer<bool>(true); },
        .subtitle = QStringLiteral("Orçamento ") + saleId,
        .widthRatio = 2.0 / 3.0,
    };
    const std::optional<bool> answer =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Cancelar orçamento"), std::move(options));
    co_return answer == true;
}

QCoro::Task<bool> askToReopen(QString saleId)
{
    ConfirmationDialogOptions<bool> options{
        .accentColor = AppPalette::warning(),
        .icon = AppIcon{QStringLiteral("lock_open")},
        .maxWidth = 520,
        .message = QStringLiteral("Tem certeza que deseja reabrir este orçamento?"),
        .onConfirm = [] { return ConfirmAnswer<bool>(true); },
        .subtitle = QStringLiteral("Orçamento ") + saleId,
        .widthRatio = 2.0 / 3.0,
    };
    const std::optional<bool> answer =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Reabrir orçamento"), std::move(options));
    co_return answer == true;
}

// The cancellation once "LIBEXCORCAMENTO" is granted: asked, then deleted.
QCoro::Task<void> deleteAuthorized(qint64 saleId, RunContext run, std::shared_ptr<bool> cancelled)
{
    // Saying no is not a failure here: the flag stays false and onCancel returns false without an
    // error.
    if (!co_await askToCancel(QString::number(saleId)))
        co_return;
    // The order matters: if the deletion throws, the payments lookup is left alone and the flag
    // stays false, so no cancellation is announced.
    co_await EndPoint(QStringLiteral("/vendas/venda/") + QString::number(saleId)).del(std::move(run));
    InvoicePaymentsLookup::invalidate(saleId);
    *cancelled = true;
}

// The reopening once "ESTVENDA" is granted. A closing request of a table or card is
// withdrawn; a billed sale, or a counter sale in closing, is reopened.
QCoro::Task<void> reopenAuthorized(TableModel table, RunContext run, std::shared_ptr<bool> reopened)
{
    // Unlike a declined cancellation, this one shows its own notice and then throws, which also
    // leaves the flag false.
    if (!co_await askToReopen(saleIdText(table))) {
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Reabertura cancelada"), {.seconds = 2});
        throw TextFailure(QStringLiteral("ignore-Reabertura cancelada"));
    }
    // Dereferenced without a check: onReopen has already found a sale id, and saleIdOf gives one
    // just for a table that has a sale.
    const Orcamento &sale = *table.invoice();
    // Closing can show in either of two fields, the lock left by a closing request or the
    // situation of the sale itself.
    const bool inClosing = sale.situacaoBloqueio == OrcamentoSituacaoBloqueio::fechamentoSolicitado
        || sale.situacao == OrcamentoSituacao::fechamento;
    if (inClosing && !table.isCounter())
        co_await TablesRespository::openTable(table, run);
    else
        co_await InvoiceRepository::reOpenInvoice(table, run);
    *reopened = true;
}

QCoro::Task<void> reopenJob(TableModel table, std::shared_ptr<bool> reopened)
{
    const qint64 id = *saleIdOf(table);
    // Looked up ahead of the permission prompt, so that nobody is asked for the right to reopen a
    // sale that its fiscal note blocks.
    if (co_await InvoiceRepository::getNoteByInvoice(id))
        throw TextFailure(QStringLiteral("show-Este orçamento possui uma nota fiscal emitida, cancele a nota para reabrir"));
    std::function<QCoro::Task<void>(bool, RunContext)> reopen = [table, reopened](bool, RunContext run) {
        // This lambda is not a coroutine itself: it hands copies to reopenAuthorized, whose frame
        // then owns them. If it used co_await directly, its captures would dangle once the
        // std::function was destroyed.
        return reopenAuthorized(table, std::move(run), reopened);
    };
    co_await AccessRepository::permissionWrapper(std::move(reopen),
                                                 QStringLiteral("Reabrir Orçamento N° ") + QString::number(id),
                                                 QStringLiteral("ESTVENDA"));
}

// After a cancelled counter sale the same screen starts an empty one.
QCoro::Task<void> startFreshCounter(QPointer<QWidget> context)
{
    // The stored id and the local products of the cancelled sale go first, so that the new table
    // is not published beside leftovers of the old one.
    co_await Memory1::remove(Keys::currentFastCashId);
    localProducts().clearProductList();
    invoiceProductNotifier().changeProductListTab(false);
    const TableModel fresh(std::nullopt, TableStatus::open, 0, kOrderTypeFastCash, 0.0);
    generalInvoiceNotifier().updateTable(fresh);
    // The widget may have been destroyed during the await above. The state is reset either way,
    // but starting the table needs a live context.
    if (context)
        co_await onStartTable(fresh, context);
}

void leaveSaleScreen()
{
    // Acts on the global navigator and takes no context, so it works even if the widget that began
    // the cancellation is gone.
    NavigatorState *navigator = kGlobalKeyNavigator().currentState();
    if (navigator && navigator->canPop())
        navigator->pop();
}

} // namespace

QCoro::Task<void> InvoiceController::_guardedAction(std::function<QCoro::Task<void>()> action)
{
    // Kept outside the handler since the dialog below has to be awaited. The action is taken by
    // value, so it lives in this coroutine's frame until it has finished.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const std::optional<QString> message = guardedMessage(failure);
    if (!message) {
        debugLog(kTag, failureText(failure));
        co_return;
    }
    ConfirmationDialogOptions<bool> options{
        .confirmText = QStringLiteral("Entendi"),
        .hasCancelAction = false,
        .icon = AppIcon{QStringLiteral("info_outline")},
        .message = *message,
        .onConfirm = [] { return ConfirmAnswer<bool>(true); },
    };
    // A dialog that fails with a standard exception is logged, so that reporting one failure does
    // not raise another in the caller.
    try {
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Operação não concluída"), std::move(options));
    } catch (const std::exception &error) {
        debugLog(kTag, QString::fromUtf8(error.what()));
    }
}

QCoro::Task<void> InvoiceController::finishConfirmation(TableModel table, bool ignoreConfirmation)
{
    // An open table has nothing to receive, so it stops at a warning before a right is asked for.
    if (table.status() == TableStatus::open) {
        const QString tipo = noun(table);
        co_await kDefaultSnackBar(NoticeKind::warning, tipo + QStringLiteral(" aberta"),
                                  {.message = tipo + QStringLiteral(" está vazia(o) e não pode ser fechada(o)")});
        co_return;
    }
    // Billed sales branch off ahead of the permission prompt: looking at the payments does not ask
    // for "FATVENDA".
    if (isBilled(table.invoice())) {
        co_await showPayments(*table.invoice());
        co_return;
    }
    // What the prompt or the work behind it throws ends in the guarded dialog; the notice and the
    // payments above run outside it.
    co_await _guardedAction([table, ignoreConfirmation] {
        std::function<QCoro::Task<void>(bool, RunContext)> finish = [table, ignoreConfirmation](bool, RunContext run) {
            return _finishAuthorized(table, ignoreConfirmation, std::move(run));
        };
        return AccessRepository::permissionWrapper(std::move(finish),
                                                   QStringLiteral("Receber orçamento ") + saleIdText(table),
                                                   QStringLiteral("FATVENDA"));
    });
}

QCoro::Task<void> InvoiceController::_finishAuthorized(TableModel table, bool ignoreConfirmation, RunContext run)
{
    // The value check precedes the closing, so that a table is not locked for a sale that could
    // not be received afterwards.
    const bool valued = co_await loadingWrapper([table] { return requirePositiveValue(table); });
    if (!valued)
        co_return;
    // ignoreConfirmation skips the closing as well as the question, so a busy table then goes to
    // onFinish as it is. A table already in closing goes there directly too.
    if (table.status() == TableStatus::busy && !ignoreConfirmation) {
        // Just a stored false suppresses the question; with nothing stored, or with another value,
        // the operator is asked.
        const records::Json confirm = co_await Memory1::read(Keys::confirmCloseInvoice);
        if (confirm != records::Json(false) && !co_await askToClose(table))
            co_return;
        const std::optional<TableModel> closed = co_await _closeTable(table, run);
        if (!closed)
            co_return;
        // From here on the table is the closed copy with its new status and sale, so onFinish does
        // not work on the busy one.
        table = *closed;
    }
    co_await onFinish(table, run);
}

QCoro::Task<std::optional<TableModel>> InvoiceController::_closeTable(TableModel table, RunContext run)
{
    // The wrapped job returns the table, so the warning needs a second way out, shared with the
    // task that fills it.
    auto warning = std::make_shared<std::optional<QString>>();
    LoadingWrapperOptions<TableModel> options;
    options.titleMessage = QStringLiteral("Não foi possível fechar o orçamento");
    options.onDone = [](const TableModel &closed) { generalInvoiceNotifier().updateTable(closed); };
    std::optional<TableModel> closed = co_await loadingWrapper(
        [table, run, warning] { return requestClosing(table, run, warning); }, std::move(options));
    // Filled just where a re-read showed that the closing took effect, so the advice to carry on
    // with the payment holds.
    if (*warning) {
        co_await kDefaultSnackBar(NoticeKind::warning, **warning,
                                  {.message = QStringLiteral("O recebimento pode continuar. Reimprima a pré-conta se necessário.")});
    }
    co_return closed;
}

QCoro::Task<void> InvoiceController::cancelInvoiceFlow(QWidget *context, TableModel table)
{
    // Held weakly because the widget can be destroyed while the awaits below are pending.
    QPointer<QWidget> guard(context);
    if (!table.invoice()) {
        co_await kDefaultSnackBar(NoticeKind::failure, QStringLiteral("Orçamento vazio"),
                                  {.message = QStringLiteral("Nenhum item foi adicionado ao orçamento")});
        co_return;
    }
    LoadingWrapperOptions<bool> options;
    options.titleMessage = QStringLiteral("Não foi possível cancelar o orçamento");
    const std::optional<bool> cancelled = co_await loadingWrapper([table] { return onCancel(table); }, std::move(options));
    // None, from a failed job, and false, from a cancellation that did not happen, both stop here;
    // the success notice needs a true.
    if (cancelled != true)
        co_return;
    co_await kDefaultSnackBar(NoticeKind::success, QStringLiteral("Orçamento cancelado"), {.seconds = 2});
    if (table.isCounter())
        co_await startFreshCounter(guard);
    else
        leaveSaleScreen();
}

QCoro::Task<bool> InvoiceController::onCancel(TableModel table)
{
    const std::optional<qint64> id = saleIdOf(table);
    if (!id)
        co_return false;
    // Read again so that the checks judge the present sale and not the screen's copy. Existence,
    // situation and fiscal note are tested in that order, before the permission prompt, and each
    // refusal throws a "show-" text.
    const std::optional<Orcamento> sale = co_await InvoiceRepository::getInvoiceById(*id);
    if (!sale)
        throw TextFailure(QStringLiteral("show-Orçamento não encontrado"));
    if (sale->situacao != OrcamentoSituacao::aberto)
        throw TextFailure(QStringLiteral("show-Somente orçamentos abertos podem ser cancelados no VORDA. Para cancelar "
                                         "uma venda faturada, utilize o Ledrano e o fluxo fiscal."));
    if (co_await InvoiceRepository::getNoteByInvoice(*id))
        throw TextFailure(QStringLiteral("show-Este orçamento possui documento fiscal. Regularize o documento no "
                                         "Ledrano antes de cancelar."));

    auto cancelled = std::make_shared<bool>(false);
    const qint64 saleId = *id;
    std::function<QCoro::Task<void>(bool, RunContext)> cancel = [saleId, cancelled](bool, RunContext run) {
        return deleteAuthorized(saleId, std::move(run), cancelled);
    };
    co_await AccessRepository::permissionWrapper(std::move(cancel),
                                                 QStringLiteral("Cancelar orçamento ") + QString::number(saleId),
                                                 QStringLiteral("LIBEXCORCAMENTO"));
    // Still false when the callback did not run or the operator declined, which cancelInvoiceFlow
    // takes as a quiet end.
    co_return *cancelled;
}

QCoro::Task<void> InvoiceController::onReopen(TableModel table)
{
    // Without a sale there is nothing to reopen: no note to look up, no sale to name.
    const std::optional<qint64> id = saleIdOf(table);
    // Zero and negative ids count as no sale. The check also backs the unguarded dereferences in
    // reopenJob and reopenAuthorized.
    if (!id || *id <= 0)
        co_return;
    auto reopened = std::make_shared<bool>(false);
    LoadingWrapperOptions<void> options;
    options.titleMessage = QStringLiteral("Operação inválida");
    const bool ok = co_await loadingWrapper([table, reopened] { return reopenJob(table, reopened); }, std::move(options));
    // Both are needed: ok says that the job ended without a failure, the flag says that the sale
    // was in fact reopened.
    if (!ok || !*reopened)
        co_return;
    co_await kDefaultSnackBar(NoticeKind::success, QStringLiteral("Orçamento reaberto"), {.seconds = 2});
    // The screen takes the sale as the back office holds it now: a reopened billed sale is
    // no longer billed, which the copy with its lock lifted would not show. When that read
    // fails, the copy stands in.
    std::optional<Orcamento> fresh;
    // The reopening is already done by now, so a failed read must not turn it into an error.
    try {
        fresh = co_await InvoiceRepository::getInvoiceById(*id);
    } catch (...) {
        debugLog(kTag, failureText(std::current_exception()) + QStringLiteral(" reading the reopened sale"));
    }
    // A sale read back without an id is set aside just like a failed read.
    const Orcamento sale = fresh && fresh->id
        ? *fresh
        : table.invoice()->copyWith({.situacaoBloqueio = OrcamentoSituacaoBloqueio::reaberto});
    // Busy goes with either copy, so a later finishConfirmation treats the table as one that has
    // to be closed again.
    generalInvoiceNotifier().updateTable(table.copyWith(sale, {.status = TableStatus::busy}));
}

QCoro::Task<void> InvoiceController::onExit(QWidget *context)
{
    QPointer<QWidget> guard(context);
    // The number of products still in the local list decides whether to ask; with none, the screen
    // is left at once.
    const std::size_t pending = localProducts().items().size();
    if (pending > 0) {
        ConfirmationDialogOptions<bool> options{
            .accentColor = AppPalette::warning(),
            .confirmText = QStringLiteral("Sair"),
            .icon = AppIcon{QStringLiteral("logout")},
            .maxWidth = 520,
            .message = QStringLiteral("Existem %1 item(ns) não confirmados. Ao sair eles serão perdidos.").arg(pending),
            .onConfirm = [] { return ConfirmAnswer<bool>(true); },
            .widthRatio = 2.0 / 3.0,
        };
        const std::optional<bool> leave =
            co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Sair da mesa?"), std::move(options));
        if (leave != true)
            co_return;
        // Cleared after the consent and before the route goes, so that the shared list does not
        // carry the abandoned items into another sale.
        localProducts().clearProductList();
    }
    // The widget may be gone after the question, and the route is looked up through it.
    if (!guard)
        co_return;
    Route *route = Route::of(guard);
    NavigatorState *navigator = route ? route->navigator() : nullptr;
    // Names the widget's own route, where leaveSaleScreen pops without naming one.
    if (navigator && navigator->canPop())
        navigator->popRoute(route);
}

} // namespace vorda
