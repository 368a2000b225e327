#pragma once

#include "design/theme/app_fonts.h"

#include <QCoroTask>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace vorda {

class NavigatorState;
class Route;

// One action of a context menu; `value` is what the menu gives back when it is chosen.
template <typename T>
struct AppContextMenuItem
{
    T value;
    QString label;
    AppIcon icon;
    QString description;
    bool enabled = true;
};

// A separator line between groups of actions.
struct AppContextMenuDivider
{
};

template <typename T>
using AppContextMenuEntry = std::variant<AppContextMenuItem<T>, AppContextMenuDivider>;

// What the menu says about the element it belongs to. The views are built when the menu
// opens (the menu owns them).
struct AppContextMenuHeader
{
    QString title;
    std::function<QWidget *()> leading;
    QString subtitle;
    std::function<QWidget *()> trailing;
};

// Durations of the menu's animations; tests shorten them.
struct AppContextMenuTiming
{
    int enterMs = 170;
    int reverseMs = 110;
    int rowHighlightMs = 150;
};

namespace context_menu {

// An entry without its value: what the panel draws. An item's index among the items is
// what the route is popped with.
struct RowSpec
{
    bool divider = false;
    QString label;
    AppIcon icon;
    QString description;
    bool enabled = true;
};

// Where the panel goes: below the anchor when it fits there, else above when it fits
// there, pushed inside the overlay with 8 of margin.
struct Layout
{
    static constexpr qreal kGap = 6;
    static constexpr qreal kMargin = 8;

    QRectF anchor;
    bool openAbove = false;

    // The panel's size once constrained to the overlay (at most W - 16 by H - 16).
    static QSizeF constrain(const QSizeF &overlay, const QSizeF &panel);
    // The panel's top-left corner in the overlay.
    QPointF place(const QSizeF &overlay, const QSizeF &panel) const;
    // Whether the menu opens above its anchor, from the estimated height.
    static bool opensAbove(const QRectF &anchor, qreal overlayHeight, qreal estimatedHeight);
};

// Height of the panel before layout: 77, 13 per divider, 52 per other entry.
qreal estimateHeight(const std::vector<RowSpec> &rows);

// The root navigator of a widget: the outermost navigator holding it, else the app's.
NavigatorState *rootNavigatorOf(const QWidget *context);

class MenuPanel;

// The floating panel with its shadow, scaled and faded in while it opens and out while
// it closes. Route content of the menu.
class MenuHost : public QWidget
{
    Q_OBJECT
public:
    MenuHost(const std::vector<RowSpec> &rows, const AppContextMenuHeader &header,
             const QString &semanticLabel, bool openAbove, const AppContextMenuTiming &timing,
             QWidget *parent = nullptr);

    MenuPanel *panel() const { return m_panel; }
    // The shadow room around the panel.
    QMargins shadowMargins() const;
    // The route's eased animation value (0 closed .. 1 open).
    qreal progress() const;
    bool isClosing() const { return m_closing; }
    // Plays the reverse transition, then calls done (once).
    void close(std::function<void()> done);

    QSize sizeHint() const override;

Q_SIGNALS:
    // An item was chosen (by click or activation key); its index among the items.
    void chosen(int itemIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateChildVisibility();
    void takeSnapshot();

    MenuPanel *m_panel;
    bool m_openAbove;
    AppContextMenuTiming m_timing;
    QVariantAnimation *m_animation;
    bool m_closing = false;
    std::function<void()> m_onClosed;
    QPixmap m_snapshot;
    bool m_grabbing = false;
};

// The 300-wide panel: header, hairline, rows and dividers.
class MenuPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    MenuPanel(const std::vector<RowSpec> &rows, const AppContextMenuHeader &header,
              const AppContextMenuTiming &timing, QWidget *parent = nullptr);

    // The rows of the items, in order.
    QList<QWidget *> rows() const { return m_rows; }

Q_SIGNALS:
    void chosen(int itemIndex);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> m_rows;
};

// One item row: hover and focus highlight, click or activation key chooses it.
class MenuRow : public QWidget
{
    Q_OBJECT
public:
    MenuRow(const RowSpec &spec, int itemIndex, const AppContextMenuTiming &timing,
            QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    bool isFocused() const { return m_focused; }
    bool isHighlighted() const { return m_hovered || m_focused; }
    QColor background() const;
    QColor border() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(int itemIndex);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setHighlightTarget();

    RowSpec m_spec;
    int m_index;
    bool m_hovered = false;
    bool m_focused = false;
    bool m_pressed = false;
    QWidget *m_tile;
    QVariantAnimation *m_highlight;
};

// Opens the menu; gives the chosen item's index, or none.
QCoro::Task<std::optional<int>> showMenu(QRect anchorGlobal, QPointer<QWidget> context,
                                         std::vector<RowSpec> rows, AppContextMenuHeader header,
                                         QString semanticLabel, AppContextMenuTiming timing);

} // namespace context_menu

// The expected height of a menu's panel before it is laid out.
template <typename T>
qreal estimateContextMenuHeight(const std::vector<AppContextMenuEntry<T>> &entries)
{
    std::vector<context_menu::RowSpec> rows;
    for (const auto &entry : entries)
        rows.push_back({.divider = std::holds_alternative<AppContextMenuDivider>(entry)});
    return context_menu::estimateHeight(rows);
}

// Opens a context menu next to the anchor (a rectangle in global coordinates) over the
// root navigator of context, in context's theme. Gives the value of the chosen item, or
// none when the menu is closed without a choice (a click outside, Esc) or cannot open.
template <typename T>
QCoro::Task<std::optional<T>> showAppContextMenu(QRect anchorGlobal, QWidget *context,
                                                 std::vector<AppContextMenuEntry<T>> entries,
                                                 AppContextMenuHeader header, QString semanticLabel,
                                                 AppContextMenuTiming timing = {})
{
    std::vector<context_menu::RowSpec> rows;
    std::vector<T> values;
    for (const auto &entry : entries) {
        if (const auto *item = std::get_if<AppContextMenuItem<T>>(&entry)) {
            rows.push_back({.label = item->label,
                            .icon = item->icon,
                            .description = item->description,
                            .enabled = item->enabled});
            values.push_back(item->value);
        } else {
            rows.push_back({.divider = true});
        }
    }
    const std::optional<int> index = co_await context_menu::showMenu(
        anchorGlobal, QPointer<QWidget>(context), std::move(rows), std::move(header),
        std::move(semanticLabel), timing);
    if (!index || *index < 0 || std::size_t(*index) >= values.size())
        co_return std::nullopt;
    co_return values[std::size_t(*index)];
}

} // namespace vorda
