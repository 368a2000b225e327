#pragma once

#include "app/core/utils/flow_guard.h"
#include "app/core/values/table_status.h"
#include "app/data/tables/table_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace vorda {

class AppFilterChip;
class FlowLayout;
class TableCardWidget;
class AppSearchField;
class PlaceGrid;
class PlaceListLoader;
class Route;
class TextController;
class UpdateStream;

// The table map: one tile per configured table, refreshed on every refresh tick, with a
// search field that opens a table by its number, the join and history buttons and filter
// chips by state. In selection mode (the destination picker of the item transfer) a tap on
// a tile or Enter in the search closes the surrounding route with the chosen table.
class TablesPage : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        bool isSelectionMode = false;
        // The app's refresh tick when absent.
        UpdateStream *stream = nullptr;
        std::chrono::milliseconds focusPeriod{500};
        // Where the tables come from; TablesController::fetchTables when absent.
        std::function<QCoro::Task<std::vector<TableModel>>()> fetch{};
    };

    explicit TablesPage(QWidget *parent = nullptr);
    explicit TablesPage(Options options, QWidget *parent = nullptr);
    ~TablesPage() override;

    bool isSelectionMode() const { return m_options.isSelectionMode; }

    AppSearchField *searchField() const { return m_search; }
    TextController *searchText() const { return m_searchText.get(); }
    const std::optional<TableStatus> &statusFilter() const { return m_filter; }
    // The latest finished list (the chips are drawn from it).
    const std::vector<TableModel> &lastTables() const;
    QList<AppFilterChip *> chips() const { return m_chips; }
    // The grid, empty view, loading or error view under the panel.
    QWidget *contentView() const;
    // The tile of a table on screen.
    TableCardWidget *tile(int number) const;
    // What every flow of the page (a key, a button, Enter, a tile) takes: one at a time.
    const FlowGuard &flows() const { return m_flows; }

    // Starts a new fetch; an older one still in flight is cancelled and its reply dropped.
    void refresh();
    // The list of the fetch running now, or of the last one once it has ended; none when
    // that fetch failed.
    QCoro::Task<std::optional<std::vector<TableModel>>> currentList();
    void setStatusFilter(std::optional<TableStatus> filter);
    // Enter in the search field: opens (or, in selection mode, picks) the typed table.
    QCoro::Task<void> onSearchSubmitted(QString text);
    void keepSearchFocused();
    bool isDialogVisible() const;

    static std::vector<TableModel> applyFilter(const std::vector<TableModel> &tables,
                                               const std::optional<TableStatus> &filter);
    // A typed table number the map may open: one or more digits worth at least 1. Table 0
    // does not exist: the back office would answer with some other open table's sale.
    static bool isOpenableNumber(const QString &text);

Q_SIGNALS:
    // The newest fetch ended, with a list or a failure.
    void listSettled();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void bindKeys();
    void openHistory();
    void openJoin();
    void select(const TableModel &table);
    void openSale(const TableModel &table);
    void rebuildChips();
    void redrawContent();
    void onListSettled();
    UpdateStream &stream() const;

    Options m_options;
    std::unique_ptr<TextController> m_searchText;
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
