#pragma once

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
class AppSearchField;
class Route;
class TextController;
class UpdateStream;
template <typename T>
class AppAsyncBuilder;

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
    const std::vector<TableModel> &lastTables() const { return m_lastTables; }
    QList<AppFilterChip *> chips() const { return m_chips; }
    // The grid, empty view, loading or error view under the panel.
    QWidget *contentView() const;

    // Starts a new fetch; the reply of an older one is dropped.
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
    QWidget *buildGrid(const std::vector<TableModel> &tables);
    UpdateStream &stream() const;

    Options m_options;
    std::unique_ptr<TextController> m_searchText;
    AppSearchField *m_search = nullptr;
    QWidget *m_chipsBox = nullptr;
    FlowLayout *m_chipsLayout = nullptr;
    QList<AppFilterChip *> m_chips;
    AppAsyncBuilder<std::vector<TableModel>> *m_content = nullptr;
    std::optional<TableStatus> m_filter;
    std::vector<TableModel> m_lastTables;
    bool m_hasList = false;
    bool m_loading = false;
    bool m_loadFailed = false;
    int m_fetchGeneration = 0;
    QTimer m_focusTimer;
    QPointer<Route> m_boundRoute;
    QList<int> m_boundKeys;
};

} // namespace vorda
