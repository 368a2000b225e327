#pragma once

#include "app/core/streams/k_debouncer.h"
#include "app/core/values/text_controller.h"
#include "app/data/tables/table_model.h"
#include "design/molecules/responsive_grid.h"
#include "records/orcamento.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace vorda {

class AppDatePicker;
class AppFilterChip;
class AppSearchField;
template <typename T>
class AppAsyncBuilder;

// The counter sale chosen to resume, and whether the operator agreed, at the choice, to
// lose the items pending on the counter in progress. They are dropped only once the
// resume has passed its permission and checks.
struct ParkedSaleChoice {
    Orcamento sale;
    bool discardPending = false;
};

// The operator's counter sales of a period, to pick one to resume: a search by number, the
// period filter and "Mostrar faturados" above a grid of counter tiles, newest first. Closes
// its dialog with the chosen sale (a ParkedSaleChoice); choosing while items are pending
// asks first whether to discard them.
class OpenInvoicesSelection : public QWidget {
    Q_OBJECT
public:
    explicit OpenInvoicesSelection(QWidget *parent = nullptr);
    ~OpenInvoicesSelection() override;

    // A listed sale's tile: situacao 1 busy, 2 and 6 (billed) closed, 4 closing, any other
    // busy; numbered by the sale's id.
    static TableModel tileModelOf(const Orcamento &sale);
    static bool isBilled(const Orcamento &sale);

    AppSearchField *searchField() const { return m_search; }
    AppDatePicker *datePicker() const { return m_datePicker; }
    AppFilterChip *billedChip() const { return m_billedChip; }
    // The list's loading, empty and grid views.
    AppAsyncBuilder<std::vector<Orcamento>> *list() const { return m_list; }
    // The grid of the last list shown; null before one.
    ResponsiveGrid *grid() const { return m_grid; }

    const QDateTime &firstDay() const { return m_firstDay; }
    const QDateTime &lastDay() const { return m_lastDay; }
    const std::optional<QString> &idFilter() const { return m_idFilter; }
    bool includeBilled() const { return m_includeBilled; }

    // Starts a new request of the list.
    void _load();
    // Starts a new request, redraws and gives the search field the focus.
    void _reload();
    // Ends the choice with the sale (asking first when items are pending; the items stay
    // until the resume drops them).
    QCoro::Task<void> _onSelect(Orcamento sale);

private:
    QWidget *buildGrid(const std::vector<Orcamento> &sales);
    void onSearchChanged(const QString &text);
    void toggleBilled();

    std::unique_ptr<TextController> m_searchText;
    KDebouncer m_debouncer;
    QDateTime m_firstDay;
    QDateTime m_lastDay;
    std::optional<QString> m_idFilter;
    bool m_includeBilled = false;

    AppSearchField *m_search = nullptr;
    AppDatePicker *m_datePicker = nullptr;
    AppFilterChip *m_billedChip = nullptr;
    AppAsyncBuilder<std::vector<Orcamento>> *m_list = nullptr;
    QPointer<ResponsiveGrid> m_grid;
};

} // namespace vorda
