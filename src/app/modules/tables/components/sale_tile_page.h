#pragma once

#include "app/core/keyboard/keyboard.h"
#include "app/core/utils/flow_guard.h"
#include "app/core/values/table_status.h"
#include "app/data/tables/table_model.h"
#include "app/modules/tables/components/place_grid.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace vorda {

class AppActionButton;
struct HistoryFilter;
class AppFilterChip;
class AppSearchField;
class FlowLayout;
class Route;
class TableCardWidget;
class TextController;
class UpdateStream;

// A page of sale tiles (the table map, the cards page): a search field with the page's
// buttons beside it, filter chips by state with their counts, and the grid of tiles read
// again on every refresh tick. Every flow the page starts (a key, a button, Enter, a tile)
// takes one guard, and the search field gets the focus back every focus period while no
// dialog or other field holds it. The pages configure it and add their own flows.
class SaleTilePage : public QWidget
{
    Q_OBJECT

public:
    // One filter chip: its label, the state it keeps (none: all), its dot colour (the
    // state's colour when absent) and whether it shows only while some place is in it.
    struct Chip
    {
        QString label;
        std::optional<TableStatus> status;
        std::optional<QColor> dot;
        bool onlyWhenPresent = false;
    };

    struct Setup
    {
        // The debug tag of the page's flows.
        QString tag;
        // The app's refresh tick when absent.
        UpdateStream *stream = nullptr;
        std::chrono::milliseconds focusPeriod{500};
        QString searchName;
        QString searchHint;
        std::optional<QColor> searchAccent;
        // No chip row when empty; each chip is named chipPrefix + label.
        std::vector<Chip> chips;
        QString chipPrefix;
        int chipRowSpacing = 8;
    };

    ~SaleTilePage() override;

    AppSearchField *searchField() const { return m_search; }
    TextController *searchText() const { return m_searchText.get(); }
    const std::optional<TableStatus> &statusFilter() const { return m_filter; }
    QList<AppFilterChip *> chips() const { return m_chips; }
    // The grid, empty view, loading or error view under the panel.
    QWidget *contentView() const;
    // The tile of a place on screen.
    TableCardWidget *tile(int number) const;
    // What every flow of the page (a key, a button, Enter, a tile) takes: one at a time.
    const FlowGuard &flows() const { return m_flows; }

    // Starts a new read; an older one still in flight is cancelled and its answer dropped.
    void refresh();
    // The list of the read running now, or of the last one once it has ended; none when
    // that read failed.
    QCoro::Task<std::optional<std::vector<TableModel>>> currentList();
    void setStatusFilter(std::optional<TableStatus> filter);
    void keepSearchFocused();
    bool isDialogVisible() const;

    static std::vector<TableModel> applyFilter(const std::vector<TableModel> &places,
                                               const std::optional<TableStatus> &filter);

Q_SIGNALS:
    // The newest read ended, with a list or a failure.
    void listSettled();

protected:
    explicit SaleTilePage(Setup setup, QWidget *parent = nullptr);

    // Enter in the search field, run through the page's guard.
    virtual QCoro::Task<void> submitSearch(QString text) = 0;
    // The hot keys bound on the page's route while the page lives.
    virtual std::vector<std::pair<Keyboard, std::function<void()>>> hotKeys() { return {}; }

    // The row of the search field, for the page's buttons.
    QHBoxLayout *headRow() const { return m_headRow; }
    QWidget *head() const { return m_head; }
    // Sets up one of the page's buttons (its name, icon, colour, key label, height and
    // action) and adds it to the search row.
    AppActionButton *addHeadButton(AppActionButton *button, const QString &name, const QString &icon, const QColor &color,
                                   Keyboard key, std::function<void()> action);
    // Adds a widget between the panel and the grid.
    void addAboveGrid(QWidget *widget);
    // Builds the grid and starts reading: the last step of a page's set-up. Every tile
    // takes the page's guard.
    void start(PlaceGrid::Options grid, const QString &contentName, PlaceListLoader::Fetch fetch);
    // Runs a flow through the page's guard.
    void launch(std::function<QCoro::Task<void>()> flow);
    // The closed sales of the page's places ("Mesas", "Comanda"), through the guard.
    void launchHistory(std::function<QCoro::Task<std::vector<TableModel>>(HistoryFilter filter)> loader,
                       const QString &noun);
    // The join over the whole list as loaded, whatever the chips show, through the guard.
    void launchJoin(const QString &noun, const QString &failureTitle);

    const std::vector<TableModel> &lastList() const;
    UpdateStream &stream() const;

    void showEvent(QShowEvent *event) override;

private:
    void bindKeys();
    void rebuildChips();
    void redrawContent();
    void onListSettled();

    Setup m_setup;
    std::unique_ptr<TextController> m_searchText;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_head = nullptr;
    QHBoxLayout *m_headRow = nullptr;
    AppSearchField *m_search = nullptr;
    QWidget *m_chipsBox = nullptr;
    FlowLayout *m_chipsLayout = nullptr;
    QList<AppFilterChip *> m_chips;
    PlaceGrid *m_content = nullptr;
    PlaceListLoader *m_loader = nullptr;
    FlowGuard m_flows;
    std::optional<TableStatus> m_filter;
    QTimer m_focusTimer;
    QPointer<Route> m_boundRoute;
    QList<int> m_boundKeys;
};

} // namespace vorda
