#pragma once

#include "app/data/products/local_product_list_notifier.h"
#include "records/adicional.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace vorda {

class AppActionButton;
class AppIconSquareButton;
class AppSearchField;
class AppCard;
class EmptyStateView;
class KDebouncer;
class Route;
class TextController;
class ThemedText;

// The waits of the additionals dialog; tests shorten them.
struct AddtionalsDialogTimings {
    // After the last change of the search text, before the list and cursor follow it.
    std::chrono::milliseconds searchDebounce{150};
    // After the body is first shown, before the search field takes the focus.
    std::chrono::milliseconds searchFocusDelay{200};
};

// Asks how many of each additional to put on an item. The list is shown sorted by its
// lower-cased description. Gives the chosen quantities in the order they were chosen
// (only those above 0; an empty list when the operator confirms without choosing), or
// none when the operator leaves without confirming.
QCoro::Task<std::optional<AdditionalQuantities>> onAddAditionals(std::vector<Adicional> list,
                                                                 AddtionalsDialogTimings timings = {});

// The additionals sorted as the dialog lists them: by description lower-cased (absent
// counts as empty), in UTF-16 code-unit order; equal descriptions keep their order.
std::vector<Adicional> sortedAddtionals(std::vector<Adicional> list);

namespace addtionals_detail {
class AddtionalRow;
}

// The body of the additionals dialog: a search field with the key hints, the rows of the
// shown additionals (or an empty view), and the "Sem adicional" and "Confirmar" buttons.
// It handles the dialog's keys through its route's key map, the search field included:
// Esc leaves, Enter confirms, the arrows move the cursor and adjust its quantity, "+"
// and "-" too. Held keys (repeats) do nothing.
class AddtionalsDialogContent : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMaxQuantity = 99;

    explicit AddtionalsDialogContent(std::vector<Adicional> additionals, AddtionalsDialogTimings timings = {},
                                     QWidget *parent = nullptr);
    ~AddtionalsDialogContent() override;

    const std::vector<Adicional> &additionals() const { return m_additionals; }
    // The chosen quantities in the order chosen.
    AdditionalQuantities chosen() const;
    // The quantity of the additional at that index of the list (0 when not chosen).
    double quantityOf(int index) const;
    // The indexes of the list that the current search text shows.
    std::vector<int> shownIndexes() const;
    // The cursor as stored, and as the keys use it (clamped to the shown list).
    int cursor() const { return m_cursor; }
    int cursorRow() const;
    // The sum of the chosen quantities, each cut to a whole number.
    int selectedCount() const;
    // The sum of unit price x quantity of the chosen additionals.
    double currentTotal() const;
    // The confirm button's text.
    QString confirmText() const;

    AppSearchField *searchField() const { return m_search; }
    AppActionButton *confirmButton() const { return m_confirm; }
    AppActionButton *leaveButton() const { return m_leave; }
    EmptyStateView *emptyView() const { return m_empty; }
    // The row widget of the additional at that index of the list.
    addtionals_detail::AddtionalRow *rowOf(int index) const;

    // Adds the step to the quantity of the additional at that index of the list, within 0
    // to 99; 0 takes it out of the choice.
    void changeQuantity(int index, int step);
    // Closes the dialog with a copy of the choice.
    void confirm();
    // Closes the dialog without a result.
    void leave();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void bindKeys(bool listKeys);
    void moveCursor(int step);
    void stepCursorRow(int step);
    void onSearchSettled();
    void redraw();
    Route *route() const;

    std::vector<Adicional> m_additionals;
    AddtionalsDialogTimings m_timings;
    // Index in m_additionals -> quantity, in the order chosen.
    std::vector<std::pair<int, double>> m_chosen;
    int m_cursor = 0;
    TextController *m_searchText = nullptr;
    std::unique_ptr<KDebouncer> m_debouncer;
    AppSearchField *m_search = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    std::vector<addtionals_detail::AddtionalRow *> m_rows;
    EmptyStateView *m_empty = nullptr;
    AppActionButton *m_leave = nullptr;
    AppActionButton *m_confirm = nullptr;
    std::optional<bool> m_listKeysBound;
    bool m_shownOnce = false;
};

namespace addtionals_detail {

// One additional's card: description and price line at the left, "−", the quantity and
// "+" at the right. A tap on the card moves the cursor to it.
class AddtionalRow : public QWidget {
    Q_OBJECT
public:
    AddtionalRow(const Adicional &additional, QWidget *parent = nullptr);

    // Draws the row for the quantity chosen and whether the cursor is on it.
    void setState(double quantity, bool isCursor);

    QString title() const;
    QString priceLine() const;
    QString quantityText() const;
    AppCard *card() const { return m_card; }
    AppIconSquareButton *minusButton() const { return m_minus; }
    AppIconSquareButton *plusButton() const { return m_plus; }

    std::function<void()> onTap;
    std::function<void(int step)> onStep;

private:
    Adicional m_additional;
    AppCard *m_card = nullptr;
    ThemedText *m_title = nullptr;
    ThemedText *m_price = nullptr;
    ThemedText *m_quantity = nullptr;
    double m_shownQuantity = 0;
    AppIconSquareButton *m_minus = nullptr;
    AppIconSquareButton *m_plus = nullptr;
};

} // namespace addtionals_detail

} // namespace vorda
