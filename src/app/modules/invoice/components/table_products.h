#pragma once

#include "app/data/products/local_product_list_notifier.h"
#include "app/data/tables/table_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <vector>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

class QVariantAnimation;

namespace vorda {

class AppControl;
class AppIconSquareButton;
class EmptyStateView;
class TabController;
class TableHistoryProducts;
class ThemedText;

// The line total of one pending item: quantity × the previewed unit price at the value
// decimals, plus each additional's unit value × its own quantity (additionals are not
// multiplied by the item's quantity).
double localProductLineTotal(const LocalProductItem &item);
// The total of the pending items (the sum of their line totals), for the side panel's footer.
double localProductsTotal(const std::vector<LocalProductItem> &items);

// One pending item in the pending list: its name, price notes, quantity control and line
// total, its additionals and its observation. Every edit replaces the item in
// localProducts(), which rebuilds the whole list, so a tile never outlives a change of
// the list: the edits check that their tile is still on show before they write.
class LocalProductItemTile : public QWidget {
    Q_OBJECT
public:
    // A compact tile (a short panel) keeps everything on fewer rows: the observation under
    // the price line and the remove button beside the total.
    LocalProductItemTile(LocalProductItem item, int index, QWidget *parent = nullptr, bool compact = false);
    bool isCompact() const { return m_compact; }

    const LocalProductItem &item() const { return m_item; }
    int index() const { return m_index; }

    // The upper-case unit name, empty when the product has none.
    QString unit() const;
    // "KG" and "M" take fractional quantities.
    bool isDecimal() const;
    int amountDecimals() const;
    double total() const { return localProductLineTotal(m_item); }
    // "0,500" for a decimal unit, the whole number otherwise.
    QString quantityText() const;

    // What the tile shows.
    QString titleText() const;
    // "Preço manual · não recebe promoção", "Promoção: ..." or empty.
    QString priceNoteText() const;
    QString priceLineText() const;
    QString totalText() const;
    QString observationText() const;
    // One "<k>× |<descricao>|<value>" per additional.
    QStringList additionalRows() const;
    // The decimal quantity box, or the whole-number text between the buttons.
    AppControl *quantityControl() const { return m_quantity; }
    AppIconSquareButton *minusButton() const { return m_minus; }
    AppIconSquareButton *plusButton() const { return m_plus; }
    AppIconSquareButton *removeButton() const { return m_removeButton; }
    QWidget *priceLine() const { return m_priceLine; }
    AppControl *observationRow() const { return m_observation; }

    // Whether the tile still stands for the item at its index (the list was not rebuilt).
    bool isCurrent() const { return !m_retired; }
    // Called by the list when it rebuilds: the tile no longer stands for its index.
    void retire() { m_retired = true; }

    // Replaces the item with this quantity; nothing for 0 or less.
    void _setAmount(double amount);
    QCoro::Task<void> _editAmount();
    // A manual unit price, under the supervisor's authorisation of the price's routine.
    QCoro::Task<void> _editValue();
    QCoro::Task<void> _editObservation();
    QCoro::Task<void> _remove();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildQuantityControl();
    QWidget *buildAdditionals();
    QWidget *buildBottomRow();
    AppControl *buildObservation(QWidget *parent);
    AppIconSquareButton *buildRemoveButton(QWidget *parent);
    // The quantity controls' height: 44, 36 on a compact tile.
    int controlSide() const { return m_compact ? 36 : 44; }
    // Writes the replacement when the tile still stands for its item.
    static void replace(const QPointer<LocalProductItemTile> &tile, LocalProductItem item);

    LocalProductItem m_item;
    int m_index;
    bool m_compact = false;
    bool m_retired = false;

    ThemedText *m_title = nullptr;
    ThemedText *m_priceNote = nullptr;
    QWidget *m_priceLine = nullptr;
    AppControl *m_quantity = nullptr;
    AppIconSquareButton *m_minus = nullptr;
    AppIconSquareButton *m_plus = nullptr;
    ThemedText *m_total = nullptr;
    QWidget *m_additionals = nullptr;
    AppControl *m_observation = nullptr;
    AppIconSquareButton *m_removeButton = nullptr;
};

// The pending items of the sale: an empty state, or a note on prices over one tile per
// item, rebuilt whenever the list changes. It scrolls with localProductsScrollController().
class TableLocalProducts : public QWidget {
    Q_OBJECT
public:
    explicit TableLocalProducts(QWidget *parent = nullptr);

    const std::vector<LocalProductItemTile *> &tiles() const { return m_tiles; }
    // Shown only while there are no items; the list is shown otherwise.
    EmptyStateView *emptyState() const { return m_empty; }
    QWidget *list() const { return m_list; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // How the list moves to its end when an item is added: 300 ms, easing out.
    static constexpr int kScrollToEndMs = 300;
    QVariantAnimation *scrollAnimation() const { return m_scrollAnimation; }

    // Compact tiles for a short panel; the tiles are built again when it changes.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

private:
    void rebuild();
    void scrollToEnd();

    EmptyStateView *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::vector<LocalProductItemTile *> m_tiles;
    QVariantAnimation *m_scrollAnimation = nullptr;
    QVBoxLayout *m_noteBox = nullptr;
    bool m_compact = false;
};

// The item lists of the sale's side panel: the sent items (tab 0, "Histórico") and the
// pending ones (tab 1, "Atual"), following the panel's tab controller. In the history
// view there is one tab, the sent items. Only the panel's tab row and the pending-tab
// flag change the tab.
class TableProducts : public QWidget {
    Q_OBJECT
public:
    TableProducts(TabController *tabController, TableModel table, bool isHistory, QWidget *parent = nullptr);

    const TableModel &table() const { return m_table; }
    bool isHistory() const { return m_isHistory; }
    void setTable(TableModel table);

    int tabCount() const { return m_local ? 2 : 1; }
    // The tab on show.
    int currentTab() const;
    // Tab 0: the items already sent.
    TableHistoryProducts *historyProducts() const { return m_history; }
    // Null in the history view.
    TableLocalProducts *localItems() const { return m_local; }

    // Moves the tab controller to the tab the pending-tab flag asks for, when that tab
    // exists and the controller is not already moving.
    void _syncTab();

private:
    void showTab(int index);

    QPointer<TabController> m_tabController;
    TableModel m_table;
    bool m_isHistory;
    QStackedLayout *m_stack;
    TableHistoryProducts *m_history = nullptr;
    TableLocalProducts *m_local = nullptr;
};

} // namespace vorda
