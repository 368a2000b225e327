/*
 * Moves items already sent from one table to another. The origin's sent items are loaded first,
 * the operator picks items and a destination in a dialog, and the move then runs under an
 * authorisation for that one operation. The sale screen is told to reload only after the move
 * reports success. Leaving the dialog or being refused ends the flow with nothing changed.
 */
#include "app/core/access/loading_wrapper.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/sale_items.h"
#include "app/modules/invoice/components/item_transfer_dialog.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/shared/dialogs/notices.h"

namespace vorda {

namespace {

const QString kTransferCode = QStringLiteral("CANCITEMVENDA");

// Moves the items under the supervisor's authorisation; false when it was refused and
// nothing was sent.
QCoro::Task<bool> transferAuthorized(TableModel origin, int destination, std::vector<OrcamentoItem> items)
{
    const QString description = QStringLiteral("Transferir itens da mesa ") + QString::number(origin.number())
        + QStringLiteral(" para ") + QString::number(destination);
    std::function<QCoro::Task<bool>(RunContext)> transfer =
        [origin, destination, items](RunContext run) -> QCoro::Task<bool> {
        co_await InvoiceRepository::transferItem(origin, destination, items, std::move(run));
        co_return true;
    };
    // No value means the authorised run never gave a result, which counts as not transferred.
    const std::optional<bool> done =
        co_await AccessRepository::runAuthorized<bool>(std::move(transfer), description, kTransferCode);
    co_return done.value_or(false);
}

} // namespace

QCoro::Task<void> InvoiceController::onItemTransfer(TableModel table)
{
    std::optional<std::vector<InvoiceItemRecord>> items =
        co_await loadingWrapper([table]() { return activeSentItems(table); });
    // A load that gave nothing and an empty list end alike, with the same warning.
    if (!items || items->empty()) {
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("Nenhum item para transferir"), {.seconds = 4});
        co_return;
    }
    const std::optional<ItemTransferChoice> choice = co_await showItemTransferDialog(table, std::move(*items));
    if (!choice)
        co_return;
    const std::vector<OrcamentoItem> sent = transferredItems(*choice);
    const int destination = choice->destination.number();
    // The closure only passes copies on: transferAuthorized takes its arguments by value, so its
    // task keeps its own table and items while it waits.
    const std::optional<bool> transferred = co_await loadingWrapper(
        [table, destination, sent]() { return transferAuthorized(table, destination, sent); },
        LoadingWrapperOptions<bool>{.titleMessage = QStringLiteral("Não foi possível transferir os itens")});
    // Two layers: the outer is empty when the wrapper got no result, the inner is false when
    // authorisation gave none.
    if (!transferred || !*transferred)
        co_return;
    // The sale screen reads its sent items again on every notice of the item list.
    invoiceProductNotifier().changeProductListTab(invoiceProductNotifier().isPendingTab());
    // The destination is padded to three digits: table 7 shows as "007", while 1234 stays whole.
    co_await kDefaultSnackBar(NoticeKind::success, QStringLiteral("Itens transferidos"),
                              {.message = QString::number(sent.size()) + QStringLiteral(" item(ns) para a mesa ")
                                   + QStringLiteral("%1").arg(destination, 3, 10, QLatin1Char('0')),
                               .seconds = 2});
}

} // namespace vorda
