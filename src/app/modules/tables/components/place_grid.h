#pragma once

#include "app/core/http/http_request.h"
#include "app/data/tables/table_model.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "design/molecules/empty_state_view.h"
#include "design/molecules/responsive_grid.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace vorda {

// The grid of sale tiles: tile width, shape, columns and spacing, shared by the tile
// pages and the closed-sales history.
ResponsiveGrid::Options saleTileGrid(QMarginsF insets);

// The view of a list without places (or one the filter empties): a muted icon, a title
// and a hint, named for tests.
QWidget *placeEmptyView(const QString &icon, const QString &title, EmptyStateView::Options options,
                        const QString &name);
QWidget *placeEmptyView(const QString &icon, const QString &title, const QString &message, const QString &name);

// The list of places a tile page shows (the table map, the cards page), read again on
// every refresh. A refresh while a read is in flight cancels that read: only the newest
// answers, and a back office that holds the reads does not collect open connections.
class PlaceListLoader : public QObject
{
    Q_OBJECT

public:
    // Reads the places; the token cancels the read.
    using Fetch = std::function<QCoro::Task<std::vector<TableModel>>(HttpCancelToken cancel)>;

    explicit PlaceListLoader(Fetch fetch, QObject *parent = nullptr);
    ~PlaceListLoader() override;

    // Starts a new read; an older one still in flight is cancelled and its answer dropped.
    void refresh();

    bool isLoading() const { return m_loading; }
    bool hasList() const { return m_hasList; }
    bool lastFailed() const { return static_cast<bool>(m_failure); }
    // The newest list that arrived.
    const std::vector<TableModel> &list() const { return m_list; }
    // Why the newest read failed; null after a list.
    std::exception_ptr failure() const { return m_failure; }

    // The list of the read running now, or of the last one once it has ended; none when
    // that read failed.
    QCoro::Task<std::optional<std::vector<TableModel>>> currentList();

Q_SIGNALS:
    // The newest read ended, with a list or a failure.
    void settled();

private:
    static QCoro::Task<void> load(QPointer<PlaceListLoader> self, Fetch fetch, HttpCancelToken cancel, int generation);

    Fetch m_fetch;
    std::optional<HttpCancelToken> m_inFlight;
    int m_generation = 0;
    bool m_loading = false;
    bool m_hasList = false;
    std::vector<TableModel> m_list;
    std::exception_ptr m_failure;
};

// The area under a tile page's panel: the loading view until the first list arrives, the
// error view after a failed read, the empty views, or the grid of tiles. A new list updates
// the grid in place: the tile of a number that is still shown stays the same widget (an
// open menu, a press or a long press on it survive the refresh), and nothing flashes.
class PlaceGrid : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        // The start of each tile's object name: "table-", "card-".
        QString keyPrefix;
        // The view of a list without places, and of one the filter empties.
        std::function<QWidget *()> emptyView;
        std::function<QWidget *()> filterEmptyView;
        // The settings of every tile.
        std::function<TableCardWidget::Options()> tileOptions;
        QString gridName;
    };

    explicit PlaceGrid(Options options, QWidget *parent = nullptr);

    // Shows the places of a new list: all of them, and those the filter leaves.
    void showList(const std::vector<TableModel> &all, const std::vector<TableModel> &shown);
    void showFailure(std::exception_ptr failure);

    // The view on screen: the loading, error or an empty view, or the grid.
    QWidget *shown() const { return m_shown; }
    ResponsiveGrid *grid() const { return m_grid; }
    TableCardWidget *tile(int number) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void present(QWidget *view);
    QWidget *buildTile(int index) const;

    Options m_options;
    std::vector<TableModel> m_places;
    QPointer<QWidget> m_shown;
    QPointer<ResponsiveGrid> m_grid;
};

} // namespace vorda
