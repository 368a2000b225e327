/*
 * Drives a page of sale tiles: a head with a digits-only search field, buttons and status chips,
 * above a PlaceGrid fed by a PlaceListLoader. The constructor builds the head; start() must
 * follow, since it creates the grid and the loader that the list and filter methods use without a
 * null check. Each tick of the update stream starts a read, and its end redraws the chips and the
 * grid. A filter change redraws both from the list already held. Hot keys are bound to the route
 * when the page is shown, and a timer brings the focus back to the search field.
 */
#include "app/modules/tables/components/sale_tile_page.h"

#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/streams/update_stream.h"
#include "app/core/values/text_controller.h"
#include "app/modules/home/home_scaffold_key.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/history_dialog.h"
#include "app/modules/tables/join_dialog.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/flow_layout.h"
#include "design/theme/table_status_colors.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vorda {

SaleTilePage::SaleTilePage(Setup setup, QWidget *parent)
    : QWidget(parent)
    , m_setup(std::move(setup))
    , m_searchText(std::make_unique<TextController>())
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);

    m_head = new QWidget;
    auto *headColumn = new QVBoxLayout(m_head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(12);
    m_headRow = new QHBoxLayout;
    m_headRow->setSpacing(12);
    // The callbacks hold a QPointer instead of this, so one that runs after the page is gone does
    // nothing.
    QPointer<SaleTilePage> self(this);
    AppSearchField::Options searchOptions;
    searchOptions.hint = m_setup.searchHint;
    searchOptions.onSubmitted = [self](const QString &text) {
        if (self)
            self->launch([self, text]() -> QCoro::Task<void> {
                if (self)
                    co_await self->submitSearch(text);
            });
    };
    searchOptions.inputFormatters = {std::make_shared<const DigitsOnlyFormatter>()};
    searchOptions.numeric = true;
    searchOptions.accentColor = m_setup.searchAccent;
    searchOptions.height = 52;
    m_search = new AppSearchField(m_searchText.get(), searchOptions, m_head);
    m_search->setObjectName(m_setup.searchName);
    m_headRow->addWidget(m_search, 1);
    headColumn->addLayout(m_headRow);

    // Without chips m_chipsLayout is left unset, which is what rebuildChips() tests before doing
    // any work.
    if (!m_setup.chips.empty()) {
        auto *divider = new QFrame(m_head);
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Plain);
        headColumn->addWidget(divider);
        m_chipsBox = new QWidget(m_head);
        // The chips wrap onto further rows rather than being cut.
        m_chipsLayout = new FlowLayout(10, m_setup.chipRowSpacing, m_chipsBox);
        headColumn->addWidget(m_chipsBox);
    }

    auto *island = new AppIslandCard(m_head, this);
    m_column->addWidget(island);
}

SaleTilePage::~SaleTilePage()
{
    m_focusTimer.stop();
    // The hot keys belong to this page, not to the route that outlives it.
    if (m_boundRoute) {
        for (const int key : m_boundKeys)
            m_boundRoute->keys().unbind(QKeyCombination(Qt::Key(key)));
    }
}

// The key given here becomes the button's label. bindKeys() takes its keys separately, from
// hotKeys() and the notifier, so the two have to agree.
AppActionButton *SaleTilePage::addHeadButton(AppActionButton *button, const QString &name, const QString &icon,
                                             const QColor &color, Keyboard key, std::function<void()> action)
{
    button->setObjectName(name);
    button->setIcon(AppIcon{icon});
    button->setColor(color);
    button->setShortcut(keyboardKeyLabel(key));
    button->setButtonHeight(52);
    button->setOnPressed(std::move(action));
    // Buttons line up after the search field in the order they are added; the field has the
    // stretch and takes the remaining width.
    m_headRow->addWidget(button);
    return button;
}

// Call before start(): the column keeps insertion order, so a widget added later would land below
// the grid.
void SaleTilePage::addAboveGrid(QWidget *widget)
{
    m_column->addWidget(widget);
}

// Call once, after the head and any widgets above the grid are in place. The grid exists before
// the loader's first read, because onListSettled() writes to it.
void SaleTilePage::start(PlaceGrid::Options grid, const QString &contentName, PlaceListLoader::Fetch fetch)
{
    QPointer<SaleTilePage> self(this);
    // The caller's function is moved into the capture before the wrapper takes its place, so the
    // wrapper calls that one and not itself. It then sets the page's m_flows on the tile options,
    // overriding any value the caller chose.
    grid.tileOptions = [self, configure = std::move(grid.tileOptions)]() {
        TableCardWidget::Options options = configure ? configure() : TableCardWidget::Options{};
        if (self)
            options.flows = self->m_flows;
        return options;
    };
    m_content = new PlaceGrid(std::move(grid), this);
    m_content->setObjectName(contentName);
    m_column->addWidget(m_content, 1);

    m_loader = new PlaceListLoader(std::move(fetch), this);
    // Connected before refresh(), so that a read which ends at once is not missed.
    connect(m_loader, &PlaceListLoader::settled, this, &SaleTilePage::onListSettled);

    // Draws the chips before any list exists, so they have no counts yet.
    rebuildChips();
    refresh();

    connect(&stream(), &UpdateStream::tick, this, &SaleTilePage::refresh);
    m_focusTimer.setInterval(m_setup.focusPeriod);
    connect(&m_focusTimer, &QTimer::timeout, this, &SaleTilePage::keepSearchFocused);
    m_focusTimer.start();
}

// Flows of the search, the history and the join go through the same m_flows that the tiles
// receive.
void SaleTilePage::launch(std::function<QCoro::Task<void>()> flow)
{
    m_flows.launch(std::move(flow), m_setup.tag);
}

void SaleTilePage::launchHistory(std::function<QCoro::Task<std::vector<TableModel>>(HistoryFilter filter)> loader,
                                 const QString &noun)
{
    launch([loader = std::move(loader), noun] { return historyDialog(loader, noun); });
}

void SaleTilePage::launchJoin(const QString &noun, const QString &failureTitle)
{
    QPointer<SaleTilePage> self(this);
    launch([self, noun, failureTitle]() -> QCoro::Task<void> {
        if (self)
            co_await joinPlaces(self.data(), noun, failureTitle, &self->stream());
    });
}

// A stream given in the setup takes precedence over the shared one. The join flow gets the same
// stream as the refresh ticks.
UpdateStream &SaleTilePage::stream() const
{
    return m_setup.stream ? *m_setup.stream : updateStream();
}

// Binding waits for the page to be shown, when its route can be looked up. If none is found,
// m_boundRoute stays null and the next show tries again; once bound, later shows skip it.
void SaleTilePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_boundRoute)
        bindKeys();
}

void SaleTilePage::bindKeys()
{
    Route *route = Route::of(this);
    if (!route)
        return;
    m_boundRoute = route;
    // A flow started by a key runs once at a time, as when started by its button.
    for (const auto &[action, run] : hotKeys()) {
        const int key = globalNotifier().getKeyboardKey(action);
        route->keys().bind(QKeyCombination(Qt::Key(key)), run);
        // Keeps the key as it was when bound, so the destructor unbinds that one even if the
        // notifier's setting has changed since.
        m_boundKeys << key;
    }
}

QCoro::Task<std::optional<std::vector<TableModel>>> SaleTilePage::currentList()
{
    return m_loader->currentList();
}

const std::vector<TableModel> &SaleTilePage::lastList() const
{
    return m_loader->list();
}

void SaleTilePage::refresh()
{
    m_loader->refresh();
}

void SaleTilePage::onListSettled()
{
    // The grid keeps its tiles across reads; a failed read shows the error view.
    if (m_loader->lastFailed()) {
        // The chips are left alone here and keep the counts of the last good list.
        m_content->showFailure(m_loader->failure());
    } else {
        rebuildChips();
        redrawContent();
    }
    Q_EMIT listSettled();
}

// Until a first list has arrived this does nothing, so choosing a filter early does not replace
// the loading view.
void SaleTilePage::redrawContent()
{
    if (m_loader->hasList())
        m_content->showList(m_loader->list(), applyFilter(m_loader->list(), m_filter));
}

// No filter returns the whole list; otherwise the matching places keep their order.
std::vector<TableModel> SaleTilePage::applyFilter(const std::vector<TableModel> &places,
                                                  const std::optional<TableStatus> &filter)
{
    if (!filter)
        return places;
    std::vector<TableModel> out;
    for (const TableModel &place : places) {
        if (place.status() == *filter)
            out.push_back(place);
    }
    return out;
}

// No read is started: the new filter is applied to the list the loader already holds.
void SaleTilePage::setStatusFilter(std::optional<TableStatus> filter)
{
    m_filter = filter;
    rebuildChips();
    redrawContent();
}

QWidget *SaleTilePage::contentView() const
{
    return m_content->shown();
}

TableCardWidget *SaleTilePage::tile(int number) const
{
    return m_content->tile(number);
}

// Recreates the chips from the setup, since counts, selection and even which chips appear depend
// on the current list and filter.
void SaleTilePage::rebuildChips()
{
    if (!m_chipsLayout)
        return;
    for (AppFilterChip *chip : std::as_const(m_chips))
        delete chip;
    m_chips.clear();
    // takeAt() hands the item to the caller, so each one has to be deleted here.
    while (QLayoutItem *item = m_chipsLayout->takeAt(0))
        delete item;

    static const std::vector<TableModel> none;
    const std::vector<TableModel> &places = m_loader ? m_loader->list() : none;
    // Separates an unknown count from a real zero: before the first list, or with an empty one,
    // chips show no number. Once places are there, a status nobody has shows 0.
    const bool counted = m_loader && m_loader->hasList() && !places.empty();
    // A chip without a status stands for the whole list: with 5 places, 2 of them in one status,
    // it counts 5 and that status's chip counts 2.
    auto countOf = [&places](const std::optional<TableStatus> &status) {
        if (!status)
            return int(places.size());
        int n = 0;
        for (const TableModel &place : places)
            n += place.status() == *status ? 1 : 0;
        return n;
    };
    QPointer<SaleTilePage> self(this);
    for (const Chip &spec : m_setup.chips) {
        const int count = countOf(spec.status);
        // Also leaves such a chip out before the first list, when every count is 0.
        if (spec.onlyWhenPresent && count == 0)
            continue;
        auto *chip = new AppFilterChip(spec.label, m_chipsBox);
        chip->setObjectName(m_setup.chipPrefix + spec.label);
        if (spec.dot)
            chip->setDotColor(*spec.dot);
        else if (spec.status)
            chip->setDotColor(tableStatusColor(spec.status));
        // Compares two optionals, so with no filter set the chip without a status is the selected
        // one.
        chip->setSelected(m_filter == spec.status);
        chip->setCount(counted ? std::optional<int>(count) : std::nullopt);
        chip->setOnPressed([self, status = spec.status] {
            if (!self)
                return;
            // Pressing the chip of the active filter turns it off, as does the chip without a
            // status; another status replaces the filter.
            if (!status || self->m_filter == status)
                self->setStatusFilter(std::nullopt);
            else
                self->setStatusFilter(status);
        });
        m_chipsLayout->addWidget(chip);
        m_chips << chip;
    }
}

// Runs on each timer timeout, so typed digits reach the search field after a press elsewhere took
// the focus.
void SaleTilePage::keepSearchFocused()
{
    if (!isVisible() || m_search->editor()->hasFocus())
        return;
    if (isDialogVisible())
        return;
    // Another text or number entry that has the focus keeps it; otherwise typing there would be
    // cut off at the next timeout.
    QWidget *focused = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused)
        || qobject_cast<QTextEdit *>(focused) || qobject_cast<QAbstractSpinBox *>(focused))
        return;
    m_search->editor()->setFocus(Qt::OtherFocusReason);
}

// True as well when the page has no route or another route is current, so the search field does
// not pull the focus from what lies on top.
bool SaleTilePage::isDialogVisible() const
{
    if (homeScaffoldKey().isEndDrawerOpen())
        return true;
    Route *route = Route::of(this);
    return !route || !route->isCurrent();
}

} // namespace vorda
