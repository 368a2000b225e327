/*
 * Asks how much of each sent item to print again and passes the answer on. onReimpressDialog opens
 * the dialog and waits; inside it the content widget reads the items, and buildItems sets up the
 * list and buttons once they arrive. confirm closes the route with the chosen lines and cancel
 * closes it with nothing. Back in onReimpressDialog, a choice is sent under the loading wrapper,
 * while an empty answer ends the flow.
 */
#include "app/modules/invoice/components/reimpress_dialog.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/navigation/key_map.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/launch_task.h"
#include "app/data/invoice/sale_items.h"
#include "app/modules/invoice/components/quantity_chooser_parts.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/atoms/app_buttons.h"
#include "design/molecules/empty_state_view.h"
#include "design/theme/app_palette.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <any>
#include <chrono>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("onReimpressDialog");
constexpr QRgb kReprintViolet = AppPalette::kViolet;
constexpr QRgb kNoticeAmber = AppPalette::kWarning;

using ItemsBuilder = AppAsyncBuilder<std::vector<InvoiceItemRecord>>;

} // namespace

ReimpressDialogContent::ReimpressDialogContent(TableModel table, QWidget *parent)
    : EscapableContent(parent)
    , m_table(std::move(table))
{
    setObjectName(QStringLiteral("reimpressDialogContent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *builder = new ItemsBuilder([this](const std::vector<InvoiceItemRecord> &items) { return buildItems(items); },
                                     this);
    builder->setEmptyBuilder([] {
        return new EmptyStateView(AppIcon{QStringLiteral("print_disabled")}, QStringLiteral("Nenhum item para reimprimir"));
    });
    // Kept through the base class, which is all the header declares, so itemsView() does not
    // expose the item type.
    m_builder = builder;
    column->addWidget(builder, 1);
    // Read once per opening of the dialog.
    builder->setFuture(activeSentItems(m_table));
}

ReimpressDialogContent::~ReimpressDialogContent() = default;

AppAsyncBuilderBase *ReimpressDialogContent::itemsView() const
{
    return m_builder;
}

InvoiceItemQuantityList *ReimpressDialogContent::list() const
{
    return m_list;
}

AppActionButton *ReimpressDialogContent::cancelButton() const
{
    return m_cancel;
}

AppActionButton *ReimpressDialogContent::confirmButton() const
{
    return m_confirm;
}

QWidget *ReimpressDialogContent::buildItems(const std::vector<InvoiceItemRecord> &items)
{
    // confirm() pairs quantities with items by position, so it needs this same list in the same
    // order after the builder's reference is gone.
    m_items = items;
    // An entry left from an earlier list would attach itself to whatever item now has that
    // position.
    m_quantities.clear();

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_list = quantityList(m_items, m_quantities, QColor::fromRgba(kReprintViolet), body);
    column->addWidget(m_list, 1);

    const ChooserButtons buttons = chooserButtons(
        body, QStringLiteral("reimpressCancel"), [this] { cancel(); },
        {QStringLiteral("reimpressConfirm"), QStringLiteral("Reimprimir"), AppIcon{QStringLiteral("print")},
         [this] { confirm(); }},
        QColor::fromRgba(kReprintViolet));
    // These are QPointers like m_list: they read null before the items arrive, and again once the
    // body that holds the buttons is deleted.
    m_cancel = buttons.cancel;
    m_confirm = buttons.confirm;
    column->addLayout(buttons.row);
    return body;
}

void ReimpressDialogContent::confirm()
{
    // Items left at 0 stay in the choice. Three items with the map {2: 1.5} give 0, 0, 1.5, which
    // passes the test below because of the third line.
    ReprintChoice choice = chosenLines(m_items, m_quantities);
    if (!anyChosen(choice)) {
        // confirm() is no coroutine, so the notice is launched as a task of its own and the return
        // leaves the route open with the quantities as they were.
        launchTask(kShowOverlaySnackBar(this, QStringLiteral("Escolha pelo menos um item"),
                                        {.color = QColor::fromRgba(kNoticeAmber), .duration = std::chrono::seconds(2)}),
                   kTag);
        return;
    }
    // std::any gives a value back only as the exact type stored, so this must stay a
    // ReprintChoice, the type showReimpressDialog asks the dialog for.
    Route::popCurrent(this, std::any(std::move(choice)));
}

void ReimpressDialogContent::cancel()
{
    Route::popCurrent(this);
}

QCoro::Task<std::optional<ReprintChoice>> showReimpressDialog(TableModel table)
{
    ConfirmationDialogOptions<ReprintChoice> options;
    options.subtitle = QStringLiteral("Informe as quantidades a reimprimir");
    options.icon = AppIcon{QStringLiteral("print")};
    options.accentColor = QColor::fromRgba(kReprintViolet);
    options.widthRatio = 0.2;
    options.heightRatio = 1.0 / 6.0;
    options.maxWidth = 980;
    options.expandContentWidget = true;
    // The content brings its own two buttons and closes the route itself, so the dialog's actions
    // are switched off.
    options.hasConfirmAction = false;
    options.hasCancelAction = false;
    options.contentWidget = [table]() -> QWidget * { return new ReimpressDialogContent(table); };
    co_return co_await kShowConfirmationDialogWithReturn<ReprintChoice>(QStringLiteral("Reimprimir produção"),
                                                                        std::move(options));
}

QCoro::Task<void> onReimpressDialog(std::optional<TableModel> table)
{
    if (!table)
        co_return;
    std::optional<ReprintChoice> choice = co_await showReimpressDialog(*table);
    if (!choice)
        co_return;
    // Plain values for the lambda to copy, so the request does not refer into the optionals of
    // this coroutine.
    const TableModel chosenTable = *table;
    const ReprintChoice chosen = std::move(*choice);
    const bool sent = co_await loadingWrapper(
        [chosenTable, chosen]() { return InvoiceRepository::rePrintProduction(chosenTable, chosen); },
        LoadingWrapperOptions<void>{.titleMessage = QStringLiteral("Não foi possível reimprimir")});
    // A failed request gives false and ends here without the success notice.
    if (sent)
        co_await kDefaultSnackBar(NoticeKind::success, QStringLiteral("Reimpressão enviada"), {.seconds = 2});
}

} // namespace vorda
