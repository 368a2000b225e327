#pragma once

#include "app/data/tables/table_model.h"
#include "app/modules/tables/components/sale_tile_page.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

namespace vorda {

class UpdateStream;

// The table map: one tile per configured table, refreshed on every refresh tick, with a
// search field that opens a table by its number, the join and history buttons and filter
// chips by state. In selection mode (the destination picker of the item transfer) a tap on
// a tile or Enter in the search closes the surrounding route with the chosen table.
class TablesPage : public SaleTilePage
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

    // The latest finished list (the chips are drawn from it).
    const std::vector<TableModel> &lastTables() const { return lastList(); }

    // Enter in the search field: opens (or, in selection mode, picks) the typed table.
    QCoro::Task<void> onSearchSubmitted(QString text);

    // A typed table number the map may open: one or more digits worth at least 1. Table 0
    // does not exist: the back office would answer with some other open table's sale.
    static bool isOpenableNumber(const QString &text);

protected:
    QCoro::Task<void> submitSearch(QString text) override;
    std::vector<std::pair<Keyboard, std::function<void()>>> hotKeys() override;

private:
    void openHistory();
    void openJoin();
    void select(const TableModel &table);
    void openSale(const TableModel &table);

    Options m_options;
};

} // namespace vorda
