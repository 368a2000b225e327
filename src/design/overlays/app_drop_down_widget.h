#pragma once

#include "design/overlays/overlay_with_widget.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

namespace vorda {

// The part of the station's drop-down list that does not depend on the item type: the
// rounded field with the selected label (or the hint) and the turning arrow, and the
// list panel of 44-high rows opened through an OverlayWithWidget.
class AppDropDownBase : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kMaxHeight = 192;

    struct Timing
    {
        int panelMs = OverlayWithWidget::kDefaultDurationMs;
        int arrowMs = 300;
    };

    explicit AppDropDownBase(QWidget *parent = nullptr);

    void setHint(const QString &hint);
    QString hint() const { return m_hint; }
    void setBackgroundColor(const QColor &color);
    // Drawn as the text field's box (its fill, radius and outline, the primary colour while
    // focused), to sit among text fields in a form.
    void setFramed(bool framed);
    bool isFramed() const { return m_framed; }
    void setFieldHeight(int height);
    int fieldHeight() const { return m_height; }
    // Width of the list panel and of each of its rows.
    void setListWidth(int width);
    int listWidth() const { return m_listWidth; }
    void setTiming(Timing timing);

    // The drop-down's own open flag (follows the panel a task after each change).
    bool isOpen() const { return m_isOpen; }
    // The field's left and right insets: 16 closed, 14.5 open.
    qreal horizontalInset() const { return m_isOpen ? 14.5 : 16; }
    // The arrow's turns (1 closed, 1.5 open; animated in between).
    qreal arrowTurns() const;
    // The text the field shows: the selected item's label, else the hint.
    QString fieldText() const;

    OverlayWithWidget *overlay() const { return m_overlay; }
    // The panel's animation and entry, handed over by the overlay.
    QVariantAnimation *control() const { return m_control; }
    QWidget *overlayEntry() const { return m_overlayEntry; }

    // Picks a row's item (the row's own pick, made from the item it shows): tells the
    // owner at once, then closes the list.
    void onTapHandle(const std::function<void()> &pickItem);
    // The row the keys have marked in the open list (Enter picks it), or -1.
    int highlightedRow() const { return m_highlight; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual int itemCount() const = 0;
    virtual QString labelAt(int index) const = 0;
    virtual std::optional<QString> selectedLabel() const = 0;
    virtual qreal scrollPosition() const = 0;
    // The index of the selected item among the items, or -1.
    virtual int selectedIndex() const = 0;
    // What picking the row at index does, bound to the item the row shows now: a list
    // replaced while it is open can never turn a click on one row into another item.
    virtual std::function<void()> pickerAt(int index) const = 0;
    // The field shows new items or a new selection.
    void refresh();
    // The items changed: the field, and an open list, show the new ones.
    void itemsChanged();

private:
    friend class DropDownField;
    QWidget *buildList();
    void onStart(QVariantAnimation *control, QWidget *entry, bool open);
    // Keys of the focused field: arrows, pages, Home and End move the marked row and
    // scroll the list; Enter or Space picks it; Esc closes. Closed, Down or Space opens.
    bool handleKey(QKeyEvent *event, bool onlyAsk);
    void highlight(int row);

    QString m_hint;
    QColor m_background = Qt::transparent;
    bool m_framed = false;
    int m_height = 46;
    int m_listWidth = 180;
    Timing m_timing;
    QWidget *m_field;
    OverlayWithWidget *m_overlay;
    QPointer<QVariantAnimation> m_control;
    QPointer<QWidget> m_overlayEntry;
    bool m_isOpen = false;
    int m_highlight = -1;
    QVariantAnimation *m_arrow;
};

namespace drop_down_detail {
template <typename T>
QString textOf(const T &value)
{
    if constexpr (std::is_convertible_v<T, QString>)
        return QString(value);
    else if constexpr (std::is_arithmetic_v<T>)
        return QString::number(value);
    else if constexpr (requires { value.toString(); })
        return value.toString();
    else
        return QString();
}
} // namespace drop_down_detail

// The station's drop-down list of T (states, cities). The owner gives the items, the
// selection and the change action, and sets the new selection after a change:
//
//   auto *uf = new AppDropDownWidget<QString>(ufs, QStringLiteral("SP"), QStringLiteral("UF"),
//       [uf](const QString &v) { uf->setSelected(v); });
//
// Without itemLabel an item shows its own text form.
template <typename T>
class AppDropDownWidget : public AppDropDownBase
{
public:
    using OnChanged = std::function<void(const T &)>;
    using ItemLabel = std::function<QString(const T &)>;

    AppDropDownWidget(std::vector<T> items, std::optional<T> selected, const QString &hint, OnChanged onChanged,
                      QWidget *parent = nullptr)
        : AppDropDownBase(parent), m_items(std::move(items)), m_selected(std::move(selected)),
          m_onChanged(std::move(onChanged))
    {
        setHint(hint);
    }

    void setItems(std::vector<T> items)
    {
        m_items = std::move(items);
        itemsChanged();
    }
    const std::vector<T> &items() const { return m_items; }
    void setSelected(std::optional<T> selected)
    {
        m_selected = std::move(selected);
        refresh();
    }
    const std::optional<T> &selected() const { return m_selected; }
    void setItemLabel(ItemLabel itemLabel)
    {
        m_itemLabel = std::move(itemLabel);
        itemsChanged();
    }
    void setOnChanged(OnChanged onChanged) { m_onChanged = std::move(onChanged); }

    std::optional<QString> convertSelectedItem(const std::optional<T> &item) const
    {
        if (!item)
            return std::nullopt;
        return convertDropdownItem(*item);
    }
    QString convertDropdownItem(const T &item) const
    {
        return m_itemLabel ? m_itemLabel(item) : drop_down_detail::textOf(item);
    }
    // Where the list opens: the selected row at the top, or the top of the list.
    qreal getCorrectScrollPosition() const
    {
        const int index = selectedIndex();
        return index < 0 ? 0 : qreal(index) * kRowHeight;
    }

protected:
    int itemCount() const override { return int(m_items.size()); }
    QString labelAt(int index) const override { return convertDropdownItem(m_items[std::size_t(index)]); }
    std::optional<QString> selectedLabel() const override { return convertSelectedItem(m_selected); }
    qreal scrollPosition() const override { return getCorrectScrollPosition(); }
    int selectedIndex() const override
    {
        if (!m_selected)
            return -1;
        const auto it = std::find(m_items.begin(), m_items.end(), *m_selected);
        return it == m_items.end() ? -1 : int(std::distance(m_items.begin(), it));
    }
    std::function<void()> pickerAt(int index) const override
    {
        if (index < 0 || std::size_t(index) >= m_items.size())
            return {};
        QPointer<AppDropDownWidget> self(const_cast<AppDropDownWidget *>(this));
        return [self, item = m_items[std::size_t(index)]] {
            // The owner's action of the moment, given a copy: it may replace the items.
            if (self && self->m_onChanged) {
                const OnChanged onChanged = self->m_onChanged;
                onChanged(item);
            }
        };
    }

private:
    std::vector<T> m_items;
    std::optional<T> m_selected;
    OnChanged m_onChanged;
    ItemLabel m_itemLabel;
};

} // namespace vorda
