#include "app/modules/tables/tables_page.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/digits.h"
#include "app/core/values/order_types.h"
#include "app/core/values/text_controller.h"
#include "app/data/tables/tables_controller.h"
#include "app/data/tables/tables_respository.h"
#include "app/modules/home/home_scaffold_key.h"
#include "app/modules/tables/components/place_grid.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/history_dialog.h"
#include "app/modules/tables/join_dialog.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/badges.h"
#include "design/molecules/flow_layout.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/responsive_grid.h"
#include "design/theme/app_palette.h"
#include "design/theme/color_scheme.h"
#include "design/theme/table_status_colors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <QCoroSignal>

#include <any>
#include <exception>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("TablesPage");

QCoro::Task<void> nothing()
{
    co_return;
}
constexpr quint32 kJoinColor = AppPalette::kPrimaryLight;
constexpr quint32 kHistoryColor = AppPalette::kInfo;

} // namespace

TablesPage::TablesPage(QWidget *parent)
    : TablesPage(Options{}, parent)
{
}

TablesPage::TablesPage(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_searchText(std::make_unique<TextController>())
{
    setObjectName(QStringLiteral("TablesPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *head = new QWidget;
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    QPointer<TablesPage> self(this);
    AppSearchField::Options searchOptions;
    searchOptions.hint = QStringLiteral("Buscar mesa pelo número (Enter abre)");
    searchOptions.onSubmitted = [self](const QString &text) {
        if (self)
            self->m_flows.launch([self, text] { return self ? self->onSearchSubmitted(text) : nothing(); },
                                 kTag);
    };
    searchOptions.inputFormatters = {std::make_shared<const DigitsOnlyFormatter>()};
    searchOptions.numeric = true;
    searchOptions.height = 52;
    m_search = new AppSearchField(m_searchText.get(), searchOptions, head);
    m_search->setObjectName(QStringLiteral("tableSearch"));
    row->addWidget(m_search, 1);

    if (!isSelectionMode()) {
        auto button = [&](const QString &label, const QString &name, const QString &icon, quint32 color,
                          Keyboard key, Action action) {
            auto *b = new AppActionButton(label, head);
            b->setObjectName(name);
            b->setIcon(AppIcon{icon});
            b->setColor(argb(color));
            b->setShortcut(keyboardKeyLabel(key));
            b->setButtonHeight(52);
            b->setOnPressed(std::move(action));
            return b;
        };
        row->addSpacing(12);
        row->addWidget(button(QStringLiteral("Junção de mesas"), QStringLiteral("tableJoinButton"),
                              QStringLiteral("merge"), kJoinColor, Keyboard::tableJoin,
                              [self] { if (self) self->openJoin(); }));
        row->addSpacing(8);
        row->addWidget(button(QStringLiteral("Histórico"), QStringLiteral("tableHistoryButton"),
                              QStringLiteral("history"), kHistoryColor, Keyboard::history,
                              [self] { if (self) self->openHistory(); }));
    }
    headColumn->addLayout(row);

    if (!isSelectionMode()) {
        auto *divider = new QFrame(head);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        headColumn->addWidget(divider);
        m_chipsBox = new QWidget(head);
        // The chips wrap onto further rows rather than being cut.
        m_chipsLayout = new FlowLayout(10, 8, m_chipsBox);
        headColumn->addWidget(m_chipsBox);
    }

    auto *island = new AppIslandCard(head, this);
    column->addWidget(island);

    if (isSelectionMode()) {
        auto *callout = new AppCallout(argb(AppPalette::kInfo), AppIcon{QStringLiteral("touch_app")},
                                       QStringLiteral("Toque em uma mesa para selecioná-la como destino."), this);
        callout->setObjectName(QStringLiteral("tableSelectCallout"));
        column->addWidget(callout);
    }

    PlaceGrid::Options grid;
    grid.keyPrefix = QStringLiteral("table-");
    grid.gridName = QStringLiteral("tableGrid");
    grid.emptyView = []() -> QWidget * {
        EmptyStateView::Options empty;
        empty.message = QStringLiteral("Configure a quantidade de mesas em Configurações.");
        auto *view = new EmptyStateView(AppIcon{QStringLiteral("table_restaurant")},
                                        QStringLiteral("Nenhuma mesa configurada"), empty);
        view->setObjectName(QStringLiteral("tableEmpty"));
        return view;
    };
    grid.filterEmptyView = []() -> QWidget * {
        EmptyStateView::Options empty;
        empty.message = QStringLiteral("Ajuste o filtro para ver as demais mesas.");
        auto *view = new EmptyStateView(AppIcon{QStringLiteral("table_restaurant")},
                                        QStringLiteral("Nenhuma mesa neste filtro"), empty);
        view->setObjectName(QStringLiteral("tableFilterEmpty"));
        return view;
    };
    const bool selecting = isSelectionMode();
    grid.tileOptions = [self, selecting]() {
        TableCardWidget::Options options;
        options.label = QStringLiteral("Mesa");
        options.showLock = true;
        if (self)
            options.flows = self->m_flows;
        if (selecting) {
            options.onSelect = [self](const TableModel &picked) {
                if (self)
                    self->select(picked);
            };
        }
        return options;
    };
    m_content = new PlaceGrid(std::move(grid), this);
    m_content->setObjectName(QStringLiteral("tableContent"));
    column->addWidget(m_content, 1);

    auto fetch = m_options.fetch;
    m_loader = new PlaceListLoader(
        [fetch](HttpCancelToken cancel) { return fetch ? fetch() : TablesController::fetchTables(std::move(cancel)); },
        this);
    connect(m_loader, &PlaceListLoader::settled, this, &TablesPage::onListSettled);

    rebuildChips();
    refresh();

    connect(&stream(), &UpdateStream::tick, this, &TablesPage::refresh);
    m_focusTimer.setInterval(m_options.focusPeriod);
    connect(&m_focusTimer, &QTimer::timeout, this, &TablesPage::keepSearchFocused);
    m_focusTimer.start();
}

TablesPage::~TablesPage()
{
    m_focusTimer.stop();
    // The hot keys belong to this page, not to the route that outlives it.
    if (m_boundRoute) {
        for (const int key : m_boundKeys)
            m_boundRoute->keys().unbind(QKeyCombination(Qt::Key(key)));
    }
}

UpdateStream &TablesPage::stream() const
{
    return m_options.stream ? *m_options.stream : updateStream();
}

void TablesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_boundRoute && !isSelectionMode())
        bindKeys();
}

void TablesPage::bindKeys()
{
    Route *route = Route::of(this);
    if (!route)
        return;
    m_boundRoute = route;
    QPointer<TablesPage> self(this);
    // A flow started by a key runs once at a time, as when started by its button.
    const std::pair<Keyboard, Action> actions[] = {
        {Keyboard::tableJoin, [self] { if (self) self->openJoin(); }},
        {Keyboard::history, [self] { if (self) self->openHistory(); }},
    };
    for (const auto &[action, run] : actions) {
        const int key = globalNotifier().getKeyboardKey(action);
        route->keys().bind(QKeyCombination(Qt::Key(key)), run);
        m_boundKeys << key;
    }
}

void TablesPage::openHistory()
{
    if (isSelectionMode())
        return;
    HistoryLoader closedTables = [](HistoryFilter filter) {
        return TablesRespository::getClosedTables(std::move(filter), HistoryPage{});
    };
    m_flows.launch([closedTables] { return historyDialog(closedTables, QStringLiteral("Mesas")); }, kTag);
}

void TablesPage::openJoin()
{
    if (isSelectionMode())
        return;
    // Joining works on the whole list as loaded, whatever the chips show.
    QPointer<TablesPage> self(this);
    m_flows.launch([self] {
        return self ? joinPlaces(self.data(), QStringLiteral("Mesa"), QStringLiteral("Não foi possível juntar as mesas"),
                                 &self->stream())
                    : nothing();
    }, kTag);
}

QCoro::Task<std::optional<std::vector<TableModel>>> TablesPage::currentList()
{
    return m_loader->currentList();
}

const std::vector<TableModel> &TablesPage::lastTables() const
{
    return m_loader->list();
}

void TablesPage::refresh()
{
    m_loader->refresh();
}

void TablesPage::onListSettled()
{
    // The grid keeps its tiles across reads; a failed read shows the error view.
    if (m_loader->lastFailed()) {
        m_content->showFailure(m_loader->failure());
    } else {
        rebuildChips();
        redrawContent();
    }
    Q_EMIT listSettled();
}

void TablesPage::redrawContent()
{
    if (m_loader->hasList())
        m_content->showList(m_loader->list(), applyFilter(m_loader->list(), m_filter));
}

std::vector<TableModel> TablesPage::applyFilter(const std::vector<TableModel> &tables,
                                                const std::optional<TableStatus> &filter)
{
    if (!filter)
        return tables;
    std::vector<TableModel> out;
    for (const TableModel &table : tables) {
        if (table.status() == *filter)
            out.push_back(table);
    }
    return out;
}

void TablesPage::setStatusFilter(std::optional<TableStatus> filter)
{
    m_filter = filter;
    rebuildChips();
    redrawContent();
}

QWidget *TablesPage::contentView() const
{
    return m_content->shown();
}

TableCardWidget *TablesPage::tile(int number) const
{
    return m_content->tile(number);
}

void TablesPage::rebuildChips()
{
    if (!m_chipsLayout)
        return;
    for (AppFilterChip *chip : std::as_const(m_chips))
        delete chip;
    m_chips.clear();
    while (QLayoutItem *item = m_chipsLayout->takeAt(0))
        delete item;

    static const std::vector<TableModel> none;
    const std::vector<TableModel> &tables = m_loader ? m_loader->list() : none;
    const bool counted = m_loader && m_loader->hasList() && !tables.empty();
    auto countOf = [&tables](TableStatus status) {
        int n = 0;
        for (const TableModel &table : tables)
            n += table.status() == status ? 1 : 0;
        return n;
    };
    QPointer<TablesPage> self(this);
    auto add = [&](const QString &label, std::optional<TableStatus> status, int count) {
        auto *chip = new AppFilterChip(label, m_chipsBox);
        chip->setObjectName(QStringLiteral("tableChip-") + label);
        if (status)
            chip->setDotColor(tableStatusColor(status));
        chip->setSelected(m_filter == status);
        chip->setCount(counted ? std::optional<int>(count) : std::nullopt);
        chip->setOnPressed([self, status] {
            if (!self)
                return;
            if (!status || self->m_filter == status)
                self->setStatusFilter(std::nullopt);
            else
                self->setStatusFilter(status);
        });
        m_chipsLayout->addWidget(chip);
        m_chips << chip;
    };
    add(QStringLiteral("Todas"), std::nullopt, int(tables.size()));
    add(QStringLiteral("Livres"), TableStatus::open, countOf(TableStatus::open));
    add(QStringLiteral("Ocupadas"), TableStatus::busy, countOf(TableStatus::busy));
    add(QStringLiteral("Em fechamento"), TableStatus::closing, countOf(TableStatus::closing));
}

void TablesPage::keepSearchFocused()
{
    if (!isVisible() || m_search->editor()->hasFocus())
        return;
    if (isDialogVisible())
        return;
    QWidget *focused = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused)
        || qobject_cast<QTextEdit *>(focused) || qobject_cast<QAbstractSpinBox *>(focused))
        return;
    m_search->editor()->setFocus(Qt::OtherFocusReason);
}

bool TablesPage::isDialogVisible() const
{
    if (homeScaffoldKey().isEndDrawerOpen())
        return true;
    Route *route = Route::of(this);
    return !route || !route->isCurrent();
}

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

QCoro::Task<void> TablesPage::onSearchSubmitted(QString typed)
{
    const QString text = typed.trimmed();
    // An empty field, and table 0 (which the back office would answer with another table's
    // sale), open nothing.
    if (!isOpenableNumber(text))
        co_return;
    QPointer<TablesPage> self(this);
    const std::optional<TableModel> found =
        co_await loadingWrapper([text] { return TablesRespository::findTable(text); });
    if (!self || !found)
        co_return;
    self->m_searchText->clear();
    const TableModel table = *found;
    // The route is closed or the sale screen pushed once the overlay has gone.
    QTimer::singleShot(0, self, [self, table] {
        if (!self)
            return;
        if (self->isSelectionMode()) {
            self->select(table);
            return;
        }
        std::optional<Orcamento> sale;
        if (table.invoice())
            sale = table.invoice()->copyWith({.tipoPedido = kOrderTypeTable});
        self->openSale(table.copyWith(sale, {.invoiceType = kOrderTypeTable}));
    });
}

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
