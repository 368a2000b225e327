/*
 * Sets up the table map on top of SaleTilePage and supplies what is particular to it: chips, head
 * buttons, tile options, the fetch call and the typed search. The selection flag splits it into
 * two uses: the normal map has buttons, hot keys and filter chips and opens sale screens, while
 * the picker shows a callout and closes its route with the chosen table. A typed number passes the
 * digit check, then the lookup under the loading wrapper, then a zero-delay timer that picks or
 * opens. Callbacks that may outlive the page hold it through a QPointer and test it before use.
 */
#include "app/modules/tables/tables_page.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/debug_log.h"
#include "app/core/values/digits.h"
#include "app/core/values/order_types.h"
#include "app/core/values/text_controller.h"
#include "app/data/tables/tables_controller.h"
#include "app/data/tables/tables_respository.h"
#include "app/modules/tables/components/place_grid.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/theme/app_palette.h"
#include "design/theme/color_scheme.h"

#include <QHBoxLayout>

#include <any>
#include <exception>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("TablesPage");

constexpr quint32 kJoinColor = AppPalette::kPrimaryLight;
constexpr quint32 kHistoryColor = AppPalette::kInfo;

// A free function because its result feeds the base class constructor, which runs before m_options
// exists; it may read only the options passed in.
SaleTilePage::Setup setupFor(const TablesPage::Options &options)
{
    SaleTilePage::Setup setup{.tag = kTag,
                              .stream = options.stream,
                              .focusPeriod = options.focusPeriod,
                              .searchName = QStringLiteral("tableSearch"),
                              .searchHint = QStringLiteral("Buscar mesa pelo número (Enter abre)")};
    // The destination picker shows no chips.
    if (!options.isSelectionMode) {
        setup.chipPrefix = QStringLiteral("tableChip-");
        setup.chipRowSpacing = 8;
        setup.chips = {
            {QStringLiteral("Todas"), std::nullopt, std::nullopt},
            {QStringLiteral("Livres"), TableStatus::open, std::nullopt},
            {QStringLiteral("Ocupadas"), TableStatus::busy, std::nullopt},
            {QStringLiteral("Em fechamento"), TableStatus::closing, std::nullopt},
        };
    }
    return setup;
}

} // namespace

TablesPage::TablesPage(QWidget *parent)
    : TablesPage(Options{}, parent)
{
}

// The base is built first, so setupFor still reads the options whole before they are moved into
// m_options. From the body on, m_options is the one to read. start() comes last, once the head
// buttons, the callout and the grid options are ready.
TablesPage::TablesPage(Options options, QWidget *parent)
    : SaleTilePage(setupFor(options), parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("TablesPage"));
    QPointer<TablesPage> self(this);
    if (!isSelectionMode()) {
        // 12 px from the search field, 8 px between the buttons.
        QHBoxLayout *row = headRow();
        row->setSpacing(0);
        row->addSpacing(12);
        addHeadButton(new AppActionButton(QStringLiteral("Junção de mesas"), head()), QStringLiteral("tableJoinButton"),
                      QStringLiteral("merge"), argb(kJoinColor), Keyboard::tableJoin, [self] { if (self) self->openJoin(); });
        row->addSpacing(8);
        addHeadButton(new AppActionButton(QStringLiteral("Histórico"), head()), QStringLiteral("tableHistoryButton"),
                      QStringLiteral("history"), argb(kHistoryColor), Keyboard::history,
                      [self] { if (self) self->openHistory(); });
    }

    if (isSelectionMode()) {
        auto *callout = new AppCallout(argb(AppPalette::kInfo), AppIcon{QStringLiteral("touch_app")},
                                       QStringLiteral("Toque em uma mesa para selecioná-la como destino."), this);
        callout->setObjectName(QStringLiteral("tableSelectCallout"));
        addAboveGrid(callout);
    }

    PlaceGrid::Options grid;
    grid.keyPrefix = QStringLiteral("table-");
    grid.gridName = QStringLiteral("tableGrid");
    grid.emptyView = [] {
        return placeEmptyView(QStringLiteral("table_restaurant"), QStringLiteral("Nenhuma mesa configurada"),
                              QStringLiteral("Configure a quantidade de mesas em Configurações."),
                              QStringLiteral("tableEmpty"));
    };
    grid.filterEmptyView = [] {
        return placeEmptyView(QStringLiteral("table_restaurant"), QStringLiteral("Nenhuma mesa neste filtro"),
                              QStringLiteral("Ajuste o filtro para ver as demais mesas."),
                              QStringLiteral("tableFilterEmpty"));
    };
    // Copied to a plain bool so that the tile callback can read the mode without reaching through
    // the page, which may be gone by then.
    const bool selecting = isSelectionMode();
    grid.tileOptions = [self, selecting]() {
        TableCardWidget::Options options;
        options.label = QStringLiteral("Mesa");
        options.showLock = true;
        if (selecting) {
            options.onSelect = [self](const TableModel &picked) {
                if (self)
                    self->select(picked);
            };
        }
        return options;
    };
    // A copy of the callable, so the loader does not depend on the page being alive. A supplied
    // fetch takes no cancel token, so the token is used only on the TablesController path.
    auto fetch = m_options.fetch;
    start(std::move(grid), QStringLiteral("tableContent"),
          [fetch](HttpCancelToken cancel) { return fetch ? fetch() : TablesController::fetchTables(std::move(cancel)); });
}

TablesPage::~TablesPage() = default;

// Registers the same two keys that the head buttons are given in the constructor, so a key changed
// in one place must be changed in the other. The picker has neither the buttons nor the keys.
std::vector<std::pair<Keyboard, std::function<void()>>> TablesPage::hotKeys()
{
    if (isSelectionMode())
        return {};
    QPointer<TablesPage> self(this);
    return {
        {Keyboard::tableJoin, [self] { if (self) self->openJoin(); }},
        {Keyboard::history, [self] { if (self) self->openHistory(); }},
    };
}

QCoro::Task<void> TablesPage::submitSearch(QString text)
{
    return onSearchSubmitted(std::move(text));
}

void TablesPage::openHistory()
{
    if (isSelectionMode())
        return;
    // The history asks for closed tables through this callable, with the filter it hands over and
    // a default HistoryPage.
    launchHistory([](HistoryFilter filter) { return TablesRespository::getClosedTables(std::move(filter), HistoryPage{}); },
                  QStringLiteral("Mesas"));
}

void TablesPage::openJoin()
{
    if (!isSelectionMode())
        launchJoin(QStringLiteral("Mesa"), QStringLiteral("Não foi possível juntar as mesas"));
}

// Works on the characters and converts nothing, so a very long number cannot overflow. "007"
// passes at the 7, "000" runs through the loop and fails, and an empty text fails too, since it
// has no digit that could pass.
bool TablesPage::isOpenableNumber(const QString &text)
{
    if (!isAllDigits(text))
        return false;
    // Any digit other than 0 makes the number at least 1, however long it is.
    for (const QChar c : text) {
        if (c != QLatin1Char('0'))
            return true;
    }
    return false;
}

// Looks the table up and leaves the field as typed when the number is refused or nothing is found,
// so the user can correct it. The field is cleared only after a hit.
QCoro::Task<void> TablesPage::onSearchSubmitted(QString typed)
{
    const QString text = typed.trimmed();
    // An empty field, and table 0 (which the back office would answer with another table's
    // sale), open nothing.
    if (!isOpenableNumber(text))
        co_return;
    // The page can be destroyed while the lookup is awaited, so after the co_await everything goes
    // through self, not through this.
    QPointer<TablesPage> self(this);
    const std::optional<TableModel> found =
        co_await loadingWrapper([text] { return TablesRespository::findTable(text); });
    if (!self || !found)
        co_return;
    self->searchText()->clear();
    // Held by value and copied into the timer's lambda, because this coroutine's frame ends before
    // the timer fires.
    const TableModel table = *found;
    // The route is closed or the sale screen pushed once the overlay has gone.
    QTimer::singleShot(0, self, [self, table] {
        if (!self)
            return;
        if (self->isSelectionMode()) {
            self->select(table);
            return;
        }
        // With an invoice, the sale is a copy of it with its order type set to table; without one,
        // sale stays empty. The table copy gets the table invoice type in both cases.
        std::optional<Orcamento> sale;
        if (table.invoice())
            sale = table.invoice()->copyWith({.tipoPedido = kOrderTypeTable});
        self->openSale(table.copyWith(sale, {.invoiceType = kOrderTypeTable}));
    });
}

// Closes the route this page stands in, with the table wrapped in std::any; whoever awaits the
// route has to unwrap it as a TableModel. Outside a route, or in one without a navigator, the tap
// does nothing.
void TablesPage::select(const TableModel &table)
{
    Route *route = Route::of(this);
    if (route && route->navigator())
        route->navigator()->popRoute(route, std::any(table));
}

void TablesPage::openSale(const TableModel &table)
{
    TableCardWidget::openSaleScreen(this, table);
}

} // namespace vorda
