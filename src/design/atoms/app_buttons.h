#pragma once

#include "design/atoms/app_control.h"
#include "design/atoms/box_animation.h"
#include "design/atoms/badges.h"

#include <optional>

class QTimer;

namespace vorda {

// The main action button: filled accent box (or outlined light box), optional icon,
// spinner while loading, and the hot-key label in a KeyBadge behind the text. The label is
// never the part that gives way: narrower than its whole content, the button drops its icon
// (or spinner) first, then its key label, which then shows in the tooltip.
class AppActionButton : public AppControl
{
    Q_OBJECT

public:
    explicit AppActionButton(const QString &label, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const { return m_label; }
    QString pressLabel() const override { return m_label; }
    void setColor(std::optional<QColor> color);
    void setIcon(const AppIcon &icon);
    // Hot-key label ("F8", "ENTER", "ESC"); empty shows no badge.
    void setShortcut(const QString &shortcut);
    QString shortcut() const { return m_shortcut; }
    void setButtonHeight(qreal height);
    void setButtonWidth(std::optional<qreal> width);
    void setExpand(bool expand);
    void setLoading(bool loading);
    void setCompact(bool compact);
    void setOutlined(bool outlined);
    // Up to this many lines for a label that does not fit on one (1 by default).
    void setLabelLines(int lines);

    bool isLoading() const { return m_loading; }
    bool isActive() const override;

    struct Look
    {
        QColor background;
        QColor foreground;
        QColor border;
    };
    Look look() const;
    // What is drawn at the button's width now.
    bool showsBadge() const { return parts().badge.has_value(); }
    bool showsIcon() const { return parts().icon.has_value() || parts().spinner.has_value(); }
    // The label does not fit even alone and is drawn cut with an ellipsis.
    bool isElided() const;
    // The tooltip shown on hover: the one given, with the key label added while the badge
    // is dropped for want of room.
    QString shownToolTip() const;
    KeyBadge::Look badgeLook() const;
    bool castsShadow() const { return isActive(); }
    // Left edges of the drawn parts, for checks of the content order.
    struct Parts { std::optional<QRectF> spinner, icon, badge; QRectF label; };
    Parts parts() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    std::optional<QColor> rippleColor() const override;

private:
    QColor accent() const;
    // White on the filled button, the accent on the outlined one.
    QColor inkColor() const;
    // The content's width with or without the leading icon (or spinner) and the badge.
    qreal contentWidth(bool lead = true, bool badge = true) const;
    // The width of the icon (or spinner) and the badge with their gaps, without the label.
    qreal partsWidth(bool lead, bool badge) const;
    // The label fits this width on its lines.
    bool labelFits(qreal width) const;
    // The label's width as drawn in a room this wide.
    qreal labelWidthIn(qreal width) const;
    bool hasLead() const { return m_loading || !m_icon.isNull(); }
    // Which optional parts fit the box's inner width, dropped icon first.
    struct Fit { bool lead, badge; };
    Fit fit() const;
    qreal padding() const { return m_compact ? 12 : 16; }
    TextStyle labelStyle() const;

    QString m_label;
    std::optional<QColor> m_color;
    AppIcon m_icon;
    QString m_shortcut;
    qreal m_height = 52;
    std::optional<qreal> m_width;
    bool m_expand = false;
    bool m_loading = false;
    bool m_compact = false;
    bool m_outlined = false;
    int m_labelLines = 1;
    QTimer *m_spin = nullptr;
    int m_spinAngle = 0;
};

// A filled action button (the card page's "Criar / Localizar").
class AppGradientButton : public AppActionButton
{
    Q_OBJECT
public:
    explicit AppGradientButton(const QString &label, QWidget *parent = nullptr);
};

// The secondary button of toolbars and headers.
class AppTintedButton : public AppControl
{
    Q_OBJECT

public:
    AppTintedButton(const AppIcon &icon, const QString &label, QWidget *parent = nullptr);

    void setColor(std::optional<QColor> color);
    void setTinted(bool tinted);
    void setShortcut(const QString &shortcut);
    void setButtonHeight(qreal height);
    void setIconOnly(bool iconOnly);
    // Gives way in a crowded bar: the icon and the key label stay, the label moves to the
    // tooltip.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    // The width the button takes with its label, whether collapsed now or not.
    int expandedWidth() const;
    // The label is on show but the button is too narrow for it.
    bool isElided() const;
    // The tooltip shown on hover: the one given, else the label while collapsed.
    QString shownToolTip() const;

    struct Look { QColor background, foreground, border; bool shadow; };
    // The look the state calls for.
    virtual Look look() const;
    // The look drawn now: the box moves to a new look over 200 ms; shadow strength 0..1.
    struct DrawnLook { QColor background, foreground, border; qreal shadow; };
    DrawnLook drawnLook() const;
    BoxAnimation *boxAnimation() const { return m_box; }
    QString label() const { return m_label; }
    QString pressLabel() const override { return m_label; }
    qreal sidePadding() const { return m_iconOnly ? 12 : 16; }
    bool showsLabel() const { return !m_iconOnly && !m_collapsed && !m_label.isEmpty(); }
    bool showsBadge() const { return !m_iconOnly && !m_shortcut.isEmpty(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    std::optional<QColor> rippleColor() const override;
    QColor accent() const;
    qreal contentWidth(bool withLabel) const;
    void paintFrame(QPainter &painter, const DrawnLook &look) const;

    BoxAnimation *m_box;
    AppIcon m_icon;
    QString m_label;
    std::optional<QColor> m_color;
    bool m_tinted = false;
    QString m_shortcut;
    qreal m_height = 52;
    bool m_iconOnly = false;
    bool m_collapsed = false;
};

// A square icon button; its icon may be drawn by the caller (the theme toggle's icon).
class AppIconSquareButton : public AppTintedButton
{
    Q_OBJECT

public:
    using CustomIcon = std::function<void(QPainter &, const QRectF &, qreal size, const QColor &)>;

    explicit AppIconSquareButton(const AppIcon &icon, QWidget *parent = nullptr);
    void setSide(qreal size);
    void setCustomIcon(CustomIcon icon);

    Look look() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    std::optional<QColor> rippleColor() const override;

private:
    qreal m_side = 44;
    CustomIcon m_custom;
};

// A selectable filter chip with an optional dot or icon and a count pill.
class AppFilterChip : public AppControl
{
    Q_OBJECT

public:
    explicit AppFilterChip(const QString &label, QWidget *parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString pressLabel() const override { return m_label; }
    void setDotColor(std::optional<QColor> color);
    void setIcon(const AppIcon &icon);
    void setCount(std::optional<int> count);
    std::optional<int> count() const { return m_count; }

    struct Look { QColor background, foreground, border, pillBackground, pillText; };
    // The look the state calls for.
    Look look() const;
    // The look drawn now: the box moves to a new look over 200 ms.
    Look drawnLook() const;
    BoxAnimation *boxAnimation() const { return m_box; }
    bool isActive() const override { return isEnabled(); }
    // The chip is narrower than its label and count need and is drawn cut.
    bool isElided() const { return width() + 0.5 < sizeHint().width() - 1; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TextStyle labelStyle() const;
    TextStyle countStyle() const;
    qreal pillWidth() const;

    BoxAnimation *m_box;
    QString m_label;
    bool m_selected = false;
    std::optional<QColor> m_dot;
    AppIcon m_icon;
    std::optional<int> m_count;
};

} // namespace vorda
