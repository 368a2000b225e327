/*
 * Parks the counter sale in progress and resumes a parked one. Both ways meet at the stored
 * currentFastCashId: parking removes it and puts an empty counter on screen, resuming writes the
 * chosen sale's id and starts the counter again. Each change runs inside permissionWrapper, itself
 * inside _guardedAction, so a failure thrown in a step is shown there. Pending items block
 * parking, while a resume may discard them if the operator agreed.
 */
#include "app/modules/invoice/invoice_actions.h"

#include "app/core/access/text_failure.h"
#include "app/core/store/keys.h"
#include "app/core/store/memory1.h"
#include "app/core/values/order_types.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/modules/invoice/components/open_invoices_selection.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "design/theme/app_palette.h"

#include <QPointer>

namespace vorda {

namespace {

constexpr QRgb kParkAmber = AppPalette::kWarning;
constexpr QRgb kResumeCyan = AppPalette::kCyan;
const AppIcon kParkingIcon{QStringLiteral("local_parking")};

QCoro::Task<void> warn(QString title)
{
    co_await kDefaultSnackBar(NoticeKind::warning, std::move(title));
}

QCoro::Task<bool> confirmParking()
{
    ConfirmationDialogOptions<bool> options;
    options.icon = kParkingIcon;
    options.accentColor = QColor::fromRgba(kParkAmber);
    options.confirmText = QStringLiteral("Estacionar");
    options.widthRatio = 2.0 / 3.0;
    options.maxWidth = 520;
    options.message = QStringLiteral("O balcão poderá ser recuperado no botão \"Estacionados\".");
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
    const std::optional<bool> answer =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Estacionar balcão?"), std::move(options));
    // Only the confirm button yields true; a dialog closed without an answer counts as no.
    co_return answer.value_or(false);
}

// Lets go of the counter sale: it stays open on the back office, and the screen starts
// an empty counter whose next sent item opens a new sale.
QCoro::Task<void> park(bool, RunContext)
{
    // The question comes after the permission, because permissionWrapper is what runs this step; a
    // no leaves the stored id and the screen untouched.
    if (!co_await confirmParking())
        co_return;
    co_await Memory1::remove(Keys::currentFastCashId);
    generalInvoiceNotifier().clearState();
    // Set after clearState, so that the clear cannot wipe the new counter. It carries no sale,
    // which is why onOpenWaitInvoice does nothing on it.
    generalInvoiceNotifier().updateTable(TableModel(std::nullopt, TableStatus::open, 0, kOrderTypeFastCash, 0.0));
}

QCoro::Task<std::optional<ParkedSaleChoice>> chooseParkedSale()
{
    ConfirmationDialogOptions<ParkedSaleChoice> options;
    options.subtitle = QStringLiteral("Selecione um balcão para continuar o atendimento");
    options.icon = kParkingIcon;
    options.accentColor = QColor::fromRgba(kResumeCyan);
    options.contentWidget = []() -> QWidget * { return new OpenInvoicesSelection; };
    options.expandContentWidget = true;
    options.widthRatio = 0.125;
    options.heightRatio = 0.125;
    // With both buttons off, the choice has to come from the list widget itself; none means
    // nothing was picked.
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    co_return co_await kShowConfirmationDialogWithReturn<ParkedSaleChoice>(QStringLiteral("Balcões estacionados"),
                                                                           std::move(options));
}

QCoro::Task<void> resume(ParkedSaleChoice choice, TableModel counter, QPointer<QWidget> context)
{
    // Refers into the coroutine's own copy of the choice, so it stays valid across the waits
    // below.
    const Orcamento &chosen = choice.sale;
    // The id check must precede the write below, which dereferences it.
    if (OpenInvoicesSelection::isBilled(chosen) || !chosen.id)
        throw TextFailure(QStringLiteral("show-Selecione um balcão em aberto para retomar."));
    // The pending items go only now that the permission and the checks have passed: a
    // refused resume leaves the counter as it was. The operator's "Descartar" at the
    // choice is what lets them go.
    if (!localProducts().items().empty()) {
        if (!choice.discardPending)
            throw TextFailure(QStringLiteral("show-Envie os itens pendentes antes de retomar outro balcão."));
        localProducts().clearProductList();
        invoiceProductNotifier().changeProductListTab(false);
    }
    // The id is stored even when the screen has gone meanwhile; only the restart of the counter
    // needs a living widget.
    co_await Memory1::write(Keys::currentFastCashId, records::Json(*chosen.id));
    if (context)
        co_await onStartTable(std::move(counter), context);
}

} // namespace

QCoro::Task<void> InvoiceController::onOpenWaitInvoice()
{
    const std::optional<TableModel> table = generalInvoiceNotifier().table();
    // Ends silently when there is no counter sale to park. The reads of the sale and its id
    // further down rely on this check.
    if (!table || !table->isCounter() || !table->invoice() || !table->invoice()->id)
        co_return;
    if (OpenInvoicesSelection::isBilled(*table->invoice())) {
        co_await warn(QStringLiteral("Venda já faturada"));
        co_return;
    }
    // Pending items are not on the sale yet, so parking would not keep them with it.
    if (!localProducts().items().empty()) {
        co_await warn(QStringLiteral("Envie os itens antes de estacionar"));
        co_return;
    }
    const QString reason = QStringLiteral("Estacionar balcão ") + QString::number(*table->invoice()->id);
    co_await _guardedAction([reason] {
        return AccessRepository::permissionWrapper(&park, reason, QStringLiteral("ESTACIONARVENDAPDV"));
    });
}

QCoro::Task<void> InvoiceController::onOpenInvoices(QWidget *context, std::optional<TableModel> table)
{
    // Taken before the first wait, so it turns null if the screen is destroyed while the list or
    // the permission is open.
    QPointer<QWidget> screen(context);
    const std::optional<ParkedSaleChoice> chosen = co_await chooseParkedSale();
    // The table is checked only after the list closes: without one the parked sales can be looked
    // at, but none is resumed.
    if (!chosen || !table)
        co_return;
    const ParkedSaleChoice choice = *chosen;
    const TableModel counter = *table;
    // This text is built before resume checks the id, so a sale without one reads "Retomar balcão
    // 0" here and is refused later.
    const QString reason = QStringLiteral("Retomar balcão ") + QString::number(choice.sale.id.value_or(0));
    co_await _guardedAction([choice, counter, screen, reason] {
        // The closure holds copies and hands them to resume by value, as it runs only once
        // permission is given.
        std::function<QCoro::Task<void>(bool, RunContext)> action = [choice, counter, screen](bool, RunContext) {
            return resume(choice, counter, screen);
        };
        return AccessRepository::permissionWrapper(std::move(action), reason, QStringLiteral("RETOMARVENDAPDV"));
    });
}

} // namespace vorda
