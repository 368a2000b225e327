#pragma once

#include "app/data/products/local_product_list_notifier.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace vorda {

class AppControl;
class AppIconSquareButton;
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

} // namespace vorda
