#include "app/modules/invoice/invoice_actions.h"

#include "app/core/access/error_map.h"
#include "app/core/access/loading_wrapper.h"
#include "app/core/access/text_failure.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/table_status.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "design/theme/app_palette.h"

#include <exception>
#include <memory>

namespace vorda {

namespace {

constexpr QRgb kDangerRed = AppPalette::kDanger;

const QString kUncertainSend = QStringLiteral(
    "show-A resposta do envio não chegou. Confira os itens já enviados na mesa antes de tentar novamente, "
    "para evitar duplicidade.");
const QString kNoPermission = QStringLiteral("Usuário sem permissão para adicionar itens modificados");
const QString kProductionUnconfirmed = QStringLiteral("Produção não confirmada");
const QString kProductionUnconfirmedHow = QStringLiteral(
    "Os itens foram enviados, mas a produção não foi confirmada. Reenvie pela Impressão (F7), em “Reimpressão de "
    "produção”.");

// The failure of a send as the operator is to see it. Only an error map marked uncertain
// leaves the station unsure whether the item reached the sale: the items already on the
// table are read again and nothing is sent again by itself.
// After a send in which some items were accepted, the sale's items and total are read
// again whatever the failure: the sale holds them already.
[[noreturn]] void rethrowSendFailure(std::exception_ptr failure, bool someAccepted)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorMap &map) {
        if (map.uncertain()) {
            Q_EMIT invoiceProductNotifier().changed();
            throw TextFailure(kUncertainSend);
        }
        if (someAccepted)
            Q_EMIT invoiceProductNotifier().changed();
        const QString message = map.messageText();
        if (map.status() == 401)
            throw TextFailure(QStringLiteral("snack-") + (map.messageFromReply() ? message : kNoPermission));
        QString shown = message;
        if (shown.isEmpty()) {
            const auto debug = map.map().find("debugMessage");
            if (debug != map.map().end() && debug->is_string())
                shown = records::toQString(debug->get<std::string>());
        }
        throw TextFailure(QStringLiteral("show-") + shown);
    } catch (...) {
        if (someAccepted)
            Q_EMIT invoiceProductNotifier().changed();
        throw;
    }
}

// The state of the place as the sale shows it: a sale in closing that received items is
// still in closing. A sale that carries no situation is taken as busy.
TableStatus statusOf(const Orcamento &sale)
{
    if (!sale.situacao)
        return TableStatus::busy;
    return tableStatusFromSituacao(sale.situacao, sale.situacaoBloqueio);
}

// Opens the sale when the table has none, posts the pending items one by one (each leaves
// the pending list once the server took it) and confirms production of the sale that
// received them. Gives that sale.
QCoro::Task<Orcamento> sendPendingItems(TableModel table)
{
    std::optional<Orcamento> sale = table.invoice();
    if (!sale)
        sale = co_await InvoiceRepository::getInvoiceByTable(table, true);
    if (!sale)
        throw TextFailure(QStringLiteral("show-Não foi possível abrir o orçamento."));
    generalInvoiceNotifier().updateTable(table.copyWith(sale, {.status = statusOf(*sale)}));

    // The repository sends from its own copy of the list; each accepted item is the first
    // one still pending.
    auto accepted = std::make_shared<int>(0);
    std::function<void()> itemSent = [accepted] {
        ++*accepted;
        if (!localProducts().items().empty())
            localProducts().removeProduct(0);
    };
    const TableModel target = table.copyWith(sale);
    std::optional<Orcamento> received;
    std::exception_ptr failure;
    try {
        received = co_await InvoiceRepository::addItemList(std::move(itemSent), localProducts().items(), target);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowSendFailure(failure, *accepted > 0);

    // The items are on the sale: a failed production confirmation does not undo the send,
    // and the next confirmation sends it again.
    std::exception_ptr confirmFailure;
    try {
        co_await InvoiceRepository::confirmProduction(*received);
    } catch (...) {
        confirmFailure = std::current_exception();
    }
    if (confirmFailure) {
        debugLog(QStringLiteral("_onConfirm"),
                 describeException(confirmFailure) + QStringLiteral(" error on confirm production"));
        // The send stands, but the kitchen was never told: the operator must know, to
        // reprint the production.
        launchTask(kDefaultSnackBar(NoticeKind::warning, kProductionUnconfirmed, {.message = kProductionUnconfirmedHow}),
                   QStringLiteral("_onConfirm"));
    }
    Orcamento result = *received;
    co_return result;
}

} // namespace

QCoro::Task<void> InvoiceController::onConfirmProducts(TableModel table, bool closeOnDone)
{
    if (localProducts().items().empty()) {
        SnackBarOptions notice;
        notice.message = QStringLiteral("Nenhum produto selecionado");
        co_await kDefaultSnackBar(NoticeKind::warning, QStringLiteral("O pedido informado é inválido"), notice);
        co_return;
    }

    auto succeeded = std::make_shared<bool>(false);
    LoadingWrapperOptions<Orcamento> options;
    options.titleMessage = QStringLiteral("Não foi possível enviar os itens");
    // Before the overlay goes: the panel turns to the sent items of the sale.
    options.onDone = [succeeded, table](const Orcamento &sale) {
        *succeeded = true;
        invoiceProductNotifier().changeProductListTab(false);
        generalInvoiceNotifier().updateTable(table.copyWith(sale, {.status = statusOf(sale)}));
        localProducts().clearProductList();
    };
    co_await loadingWrapper([table] { return sendPendingItems(table); }, std::move(options));

    // A table, ticket or card goes back to its list; the counter stays.
    if (*succeeded && !table.isCounter() && closeOnDone) {
        if (NavigatorState *navigator = kGlobalKeyNavigator().currentState())
            navigator->maybePop();
    }
}

QCoro::Task<void> InvoiceController::onClearProducts()
{
    const std::size_t count = localProducts().items().size();
    if (count == 0)
        co_return;
    ConfirmationDialogOptions<bool> options;
    options.message = QStringLiteral("Atenção: todos os ") + QString::number(count)
        + QStringLiteral(" itens pendentes serão removidos.");
    options.confirmText = QStringLiteral("Limpar");
    options.icon = AppIcon{QStringLiteral("cleaning_services")};
    options.accentColor = QColor::fromRgba(kDangerRed);
    options.confirmColor = QColor::fromRgba(kDangerRed);
    options.widthRatio = 2.0 / 3.0;
    options.maxWidth = 520;
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
    const std::optional<bool> confirmed =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Limpar itens?"), std::move(options));
    if (confirmed == true)
        localProducts().clearProductList();
}

} // namespace vorda
