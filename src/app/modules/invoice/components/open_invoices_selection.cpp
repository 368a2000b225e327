/*
 * Lets the operator narrow a list of counter sales by number, period and billed state, then hands
 * the chosen one back to whoever opened the dialog. The search text, the date picker and the chip
 * each write their filter member and call _reload, and _load builds a new request from those
 * members together. The reply goes through buildGrid, which makes a tile per sale. A tap on a tile
 * starts the _onSelect coroutine, which may stop for a confirmation before it pops the route with
 * a ParkedSaleChoice.
 */
#include "app/modules/invoice/components/open_invoices_selection.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/shared/date_filter/app_date_picker.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/atoms/app_buttons.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/loading_view.h"
#include "design/molecules/responsive_grid.h"
#include "design/theme/app_palette.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <any>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("OpenInvoicesSelection");
const QString kCounterNoun = QStringLiteral("Balcão");
constexpr QRgb kWarningAmber = AppPalette::kWarning;

// Serves both the empty and the failure builder of the list, so a failed request shows the same
// view as a period without sales.
QWidget *nothingFound()
{
    EmptyStateViewOptions options;
    options.message = QStringLiteral("Ajuste o período ou o número pesquisado.");
    options.iconSize = 48;
    return new EmptyStateView(AppIcon{QStringLiteral("local_parking")}, QStringLiteral("Nenhum balcão encontrado"),
                              options);
}

QCoro::Task<bool> discardPending()
{
    ConfirmationDialogOptions<bool> options;
    options.widthRatio = 2.0 / 3.0;
    options.maxWidth = 520;
    options.icon = AppIcon{QStringLiteral("warning_amber")};
    options.accentColor = QColor::fromRgba(kWarningAmber);
    options.confirmText = QStringLiteral("Descartar");
    options.message = QStringLiteral("Existem itens não confirmados no balcão atual. Ao continuar, eles serão perdidos.");
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
    const std::optional<bool> answer =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Descartar itens pendentes?"), std::move(options));
    // A dialog closed without an answer yields no value, which counts as a refusal: the pending
    // items stay and the choice is abandoned.
    co_return answer.value_or(false);
}

} // namespace

bool OpenInvoicesSelection::isBilled(const Orcamento &sale)
{
    // A sale billed through either road is no longer resumable.
    return OrcamentoSituacao::isBilled(sale.situacao);
}

TableModel OpenInvoicesSelection::tileModelOf(const Orcamento &sale)
{
    TableStatus status = TableStatus::busy;
    if (isBilled(sale))
        status = TableStatus::closed;
    else if (sale.situacao == 4)
        status = TableStatus::closing;
    // The type stays empty when the sale has no tipoPedido, while a missing id becomes the number
    // 0 on the tile.
    const std::optional<int> type = sale.tipoPedido ? std::optional<int>(int(*sale.tipoPedido)) : std::nullopt;
    return TableModel(sale, status, int(sale.id.value_or(0)), type, sale.valorLiquido);
}

// m_lastDay is copied from m_firstDay, which relies on m_firstDay being declared first in the
// class. Both start at the same moment, so the first request covers the current day.
OpenInvoicesSelection::OpenInvoicesSelection(QWidget *parent)
    : QWidget(parent)
    , m_searchText(std::make_unique<TextController>())
    , m_firstDay(QDateTime::currentDateTime())
    , m_lastDay(m_firstDay)
{
    setObjectName(QStringLiteral("openInvoicesSelection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(12);
    AppSearchFieldOptions search;
    search.hint = QStringLiteral("Número do balcão");
    search.numeric = true;
    search.inputFormatters = {std::make_shared<DigitsOnlyFormatter>()};
    search.onChanged = [this](const QString &text) { onSearchChanged(text); };
    m_search = new AppSearchField(m_searchText.get(), search, this);
    m_search->setObjectName(QStringLiteral("parkedSearch"));
    m_search->setFixedWidth(260);
    filters->addWidget(m_search, 0, Qt::AlignLeft);

    // Both callbacks end in _reload, which uses m_list, created further down, and the first also
    // reads m_datePicker itself. They therefore count on not being called before this constructor
    // has finished.
    m_datePicker = new AppDatePicker(
        [this] {
            m_firstDay = m_datePicker->start();
            m_lastDay = m_datePicker->end();
            _reload();
        },
        [this](QDateTime start, QDateTime end) -> QCoro::Task<void> {
            m_firstDay = start;
            m_lastDay = end;
            _reload();
            co_return;
        },
        std::nullopt, this);
    filters->addWidget(m_datePicker, 1, Qt::AlignLeft);

    m_billedChip = new AppFilterChip(QStringLiteral("Mostrar faturados"), this);
    m_billedChip->setObjectName(QStringLiteral("parkedShowBilled"));
    m_billedChip->setIcon(AppIcon{QStringLiteral("check_circle")});
    m_billedChip->setOnPressed([this] { toggleBilled(); });
    filters->addWidget(m_billedChip, 0);
    column->addLayout(filters);

    m_list = new AppAsyncBuilder<std::vector<Orcamento>>(
        [this](const std::vector<Orcamento> &sales) { return buildGrid(sales); }, this);
    m_list->setObjectName(QStringLiteral("parkedList"));
    m_list->setLoadingBuilder([] { return new LoadingView(QStringLiteral("Buscando balcões…")); });
    m_list->setEmptyBuilder(&nothingFound);
    m_list->setFailureBuilder([](const std::optional<AsyncFailure> &) { return nothingFound(); });
    column->addWidget(m_list, 1);

    _load();
    // The timer has this widget as its context, so it is dropped if the dialog closes within the
    // 200 ms.
    QTimer::singleShot(200, this, [this] { m_search->editor()->setFocus(Qt::OtherFocusReason); });
}

OpenInvoicesSelection::~OpenInvoicesSelection() = default;

// Reads the filter members as they are at the call, so a caller has to update them first. An empty
// m_idFilter means no number was asked for.
void OpenInvoicesSelection::_load()
{
    m_list->setFuture(InvoiceRepository::getOpenInvoices(m_includeBilled, DateFormater::toDate(m_firstDay),
                                                         DateFormater::toDate(m_lastDay), m_idFilter));
}

void OpenInvoicesSelection::_reload()
{
    _load();
    update();
    m_search->editor()->setFocus(Qt::OtherFocusReason);
}

void OpenInvoicesSelection::onSearchChanged(const QString &text)
{
    // The debounced work runs after this method has returned, so it carries its own copy of the
    // text and a guarded pointer. Clearing the field resets m_idFilter to nullopt instead of
    // searching for an empty number.
    QPointer<OpenInvoicesSelection> self(this);
    m_debouncer.run([self, text] {
        if (!self)
            return;
        const QString trimmed = text.trimmed();
        self->m_idFilter = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        self->_reload();
    });
}

void OpenInvoicesSelection::toggleBilled()
{
    m_includeBilled = !m_includeBilled;
    m_billedChip->setSelected(m_includeBilled);
    _reload();
}

QWidget *OpenInvoicesSelection::buildGrid(const std::vector<Orcamento> &sales)
{
    // Newest first: the reply lists the oldest first.
    auto shown = std::make_shared<std::vector<Orcamento>>(sales.rbegin(), sales.rend());
    ResponsiveGrid::Options options;
    options.itemCount = int(shown->size());
    // The builder shares ownership of the reversed copy, so it can still be called after the sales
    // reference is gone. For a reply of ids 10, 11, 12, index 0 gives 12.
    options.itemBuilder = [this, shown](int index) -> QWidget * {
        const Orcamento &sale = (*shown)[std::size_t(index)];
        TableCardWidget::Options card;
        card.label = kCounterNoun;
        card.showLock = false;
        QPointer<OpenInvoicesSelection> self(this);
        // The sale is captured by value, so the tap does not depend on the list's storage; the
        // TableModel passed in is ignored because it is only the tile's view of the sale.
        card.onSelect = [self, sale](const TableModel &) {
            if (self)
                launchTask(self->_onSelect(sale), kTag);
        };
        auto *tile = new TableCardWidget(tileModelOf(sale), std::move(card));
        tile->setObjectName(QStringLiteral("parked-") + QString::number(sale.id.value_or(0)));
        return tile;
    };
    options.minTileWidth = 196;
    options.childAspectRatio = 1.5;
    options.minColumns = 1;
    options.maxColumns = 6;
    options.crossAxisSpacing = 12;
    options.mainAxisSpacing = 12;
    auto *grid = new ResponsiveGrid(options);
    grid->setObjectName(QStringLiteral("parkedGrid"));
    // Held through a QPointer, so grid() turns null by itself once this grid is deleted.
    m_grid = grid;
    return grid;
}

// The sale is taken by value because the coroutine may suspend at the confirmation; a reference
// could dangle by the time it resumes.
QCoro::Task<void> OpenInvoicesSelection::_onSelect(Orcamento sale)
{
    QPointer<OpenInvoicesSelection> self(this);
    ParkedSaleChoice choice{std::move(sale)};
    if (!localProducts().items().empty()) {
        const bool discard = co_await discardPending();
        if (!discard)
            co_return;
        choice.discardPending = true;
    }
    // The widget may have been destroyed while the confirmation was open, so no member is touched
    // between the co_await and this check.
    if (!self)
        co_return;
    Route *own = Route::of(self);
    // Pops only while this dialog's own route is on top, so a late answer cannot close another
    // route or deliver a second result.
    if (own && own->isCurrent())
        own->navigator()->popRoute(own, std::any(std::move(choice)));
}

} // namespace vorda
