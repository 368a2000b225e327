/*
 * Loads a list of places and shows it as a grid of tiles. PlaceListLoader numbers its reads, drops
 * the answer of an outdated one and emits settled() when the newest ends. PlaceGrid does not know
 * the loader: its owner passes each result to showList() or showFailure(). Both swap the visible
 * widget through present(), which keeps one child view at a time and deletes the one before.
 */
#include "app/modules/tables/components/place_grid.h"

#include "app/core/utils/launch_task.h"
#include "app/shared/widgets/app_async_builder.h"
#include "design/molecules/loading_view.h"
#include "design/molecules/responsive_grid.h"

#include <QCoroSignal>

namespace vorda {

namespace {
const QString kTag = QStringLiteral("PlaceGrid");
} // namespace

// Bounds the grid to between 1 and 8 columns. Eight tiles at the minimum width with their seven
// gaps need 8 * 196 + 7 * 12 = 1652 pixels, plus the insets.
ResponsiveGrid::Options saleTileGrid(QMarginsF insets)
{
    ResponsiveGrid::Options grid;
    grid.minTileWidth = 196;
    grid.childAspectRatio = 1.42;
    grid.minColumns = 1;
    grid.maxColumns = 8;
    grid.crossAxisSpacing = 12;
    grid.mainAxisSpacing = 12;
    grid.insets = insets;
    return grid;
}

// The view is returned without a parent, so the caller owns it until it is given one, as present()
// does.
QWidget *placeEmptyView(const QString &icon, const QString &title, EmptyStateView::Options options,
                        const QString &name)
{
    auto *view = new EmptyStateView(AppIcon{icon}, title, std::move(options));
    view->setObjectName(name);
    return view;
}

QWidget *placeEmptyView(const QString &icon, const QString &title, const QString &message, const QString &name)
{
    EmptyStateView::Options options;
    options.message = message;
    return placeEmptyView(icon, title, std::move(options), name);
}

PlaceListLoader::PlaceListLoader(Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{
}

PlaceListLoader::~PlaceListLoader()
{
    if (m_inFlight)
        m_inFlight->cancel();
}

void PlaceListLoader::refresh()
{
    // The state is set before the task starts, because a QCoro task runs at once up to its first
    // suspension: a fetch that ends without waiting already clears it inside this call.
    if (m_inFlight)
        m_inFlight->cancel();
    const HttpCancelToken cancel;
    m_inFlight = cancel;
    m_loading = true;
    launchTask(load(QPointer<PlaceListLoader>(this), m_fetch, cancel, ++m_generation), kTag);
}

// Static, with its arguments taken by value, so the coroutine can outlive the loader: it reaches
// the object through self alone, and checks that after the wait.
QCoro::Task<void> PlaceListLoader::load(QPointer<PlaceListLoader> self, Fetch fetch, HttpCancelToken cancel,
                                        int generation)
{
    std::vector<TableModel> places;
    std::exception_ptr failure;
    try {
        places = co_await fetch(cancel);
    } catch (...) {
        failure = std::current_exception();
    }
    // An older read (cancelled or not) is dropped: only the newest one is shown.
    if (!self || generation != self->m_generation)
        co_return;
    // A failure leaves m_list and m_hasList as they were, so the last good list stays readable.
    // Everything is stored before settled(), whose receivers read it.
    self->m_loading = false;
    self->m_inFlight.reset();
    self->m_failure = failure;
    if (!failure) {
        self->m_list = std::move(places);
        self->m_hasList = true;
    }
    Q_EMIT self->settled();
}

QCoro::Task<std::optional<std::vector<TableModel>>> PlaceListLoader::currentList()
{
    QPointer<PlaceListLoader> self(this);
    // A loop rather than a single wait, since a receiver of settled() may have begun another read
    // before this coroutine resumes.
    while (self && self->m_loading)
        co_await qCoro(self.data(), &PlaceListLoader::settled);
    if (!self || self->m_failure || !self->m_hasList)
        co_return std::nullopt;
    auto list = self->m_list;
    co_return list;
}

PlaceGrid::PlaceGrid(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    present(new LoadingView(std::nullopt, true));
}

// Takes ownership of the view. Passing the current view again must return early, or it would be
// deleted below. A null view leaves the area empty, with a size hint of 0 by 0.
void PlaceGrid::present(QWidget *view)
{
    if (view == m_shown)
        return;
    QWidget *old = m_shown;
    m_shown = view;
    if (view) {
        // Qt hides a widget when its parent changes, hence the show() after it. No layout manages
        // the view, so its geometry is set here and in resizeEvent().
        view->setParent(this);
        view->setGeometry(rect());
        view->show();
        view->raise();
    }
    if (old == m_grid)
        m_grid = nullptr;
    delete old;
    updateGeometry();
}

void PlaceGrid::resizeEvent(QResizeEvent *)
{
    if (m_shown)
        m_shown->setGeometry(rect());
}

QSize PlaceGrid::sizeHint() const
{
    return m_shown ? m_shown->sizeHint() : QSize(0, 0);
}

// Finds the tile by the name buildTile() gave it: prefix "table-" and number 12 look for
// "table-12".
TableCardWidget *PlaceGrid::tile(int number) const
{
    return m_grid ? m_grid->findChild<TableCardWidget *>(m_options.keyPrefix + QString::number(number)) : nullptr;
}

QWidget *PlaceGrid::buildTile(int index) const
{
    if (index < 0 || size_t(index) >= m_places.size())
        return nullptr;
    const TableModel &place = m_places[size_t(index)];
    auto *tile = new TableCardWidget(place, m_options.tileOptions ? m_options.tileOptions() : TableCardWidget::Options{});
    tile->setObjectName(m_options.keyPrefix + QString::number(place.number()));
    return tile;
}

// An empty full list gets emptyView, while a list emptied by the filter gets filterEmptyView.
// Without a builder nothing is shown.
void PlaceGrid::showList(const std::vector<TableModel> &all, const std::vector<TableModel> &shown)
{
    if (all.empty() || shown.empty()) {
        m_places.clear();
        const auto &builder = all.empty() ? m_options.emptyView : m_options.filterEmptyView;
        present(builder ? builder() : nullptr);
        return;
    }
    // Must be replaced before the grid is updated, as the grid's callbacks read m_places by index.
    m_places = shown;
    if (m_grid && m_shown == m_grid) {
        m_grid->setItems(int(m_places.size()), [this](QWidget *tile, int index) {
            if (auto *card = qobject_cast<TableCardWidget *>(tile))
                card->setTable(m_places[size_t(index)]);
        });
        return;
    }
    QPointer<PlaceGrid> self(this);
    ResponsiveGrid::Options grid = saleTileGrid(QMarginsF(0, 4, 0, 16));
    grid.itemCount = int(m_places.size());
    grid.itemBuilder = [self](int index) -> QWidget * { return self ? self->buildTile(index) : nullptr; };
    // The place's number is the key, not its index, so a tile follows its place when the order
    // changes.
    grid.itemKey = [self](int index) -> QString {
        if (!self || index < 0 || size_t(index) >= self->m_places.size())
            return QString();
        return QString::number(self->m_places[size_t(index)].number());
    };
    auto *view = new ResponsiveGrid(grid);
    view->setObjectName(m_options.gridName);
    present(view);
    // Set after present(), which clears m_grid when the old view was a grid.
    m_grid = view;
}

void PlaceGrid::showFailure(std::exception_ptr failure)
{
    m_places.clear();
    present(new AsyncErrorView(AsyncFailure{failure, describeException(failure), QString()}));
}

} // namespace vorda
