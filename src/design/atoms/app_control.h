#pragma once

#include "design/theme/app_fonts.h"
#include "design/theme/app_metrics.h"
#include "design/theme/tavro_theme_context.h"

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;
class QAbstractAnimation;

namespace vorda {

using Action = std::function<void()>;

// Base of the design system's painted controls: reads the theme where it sits, repaints
// when the mode changes, and tracks hover and press. A control with an action is
// clickable: hand pointer, Tab focus, Enter or Space runs it like a click; without one it
// shows the arrow and ignores clicks.
class AppControl : public QWidget
{
    Q_OBJECT

public:
    explicit AppControl(QWidget *parent = nullptr);

    TavroThemeContext theme() const { return TavroThemeContext::of(this); }

    void setOnPressed(Action action);
    bool hasAction() const { return static_cast<bool>(m_onPressed); }
    // Reacts to clicks now (has an action, not busy, not disabled).
    virtual bool isActive() const;

    bool isHovered() const { return m_hovered; }
    // Whether to draw the pressed look. A control that leaves its press ink to the ripple
    // draws no flat press tint (see rippleColor()).
    bool isPressed() const;
    bool isHeld() const { return m_pressed; }

    // What the crash reports record when the control runs its action: its label, never
    // text the user typed (a number key's digit may be part of an identification). By
    // default the accessible name, else the kind of control.
    virtual QString pressLabel() const;

    // Box the control draws in; the rest of the widget is room for its shadow.
    QRectF boxRect() const;
    QMarginsF shadowMargins() const { return m_shadowMargins; }

    // The press ripple: a circle of ink spreading from the press point and fading, clipped
    // to the control's shape, painted over the control's own drawing (under its children).
    // A control without its own ripple colour ripples with its own pressed look: that look
    // shows inside the circle, and its flat press tint is not drawn otherwise.
    static constexpr int kDefaultRippleMs = 450;
    void setRippleDuration(int ms);
    int rippleDuration() const { return m_rippleMs; }
    // The running ripple's clock (for tests that look at one frame); null before a press.
    QAbstractAnimation *rippleAnimation() const;
    // Where the running ripple is, 0 to 1; none while no ripple shows.
    std::optional<qreal> rippleProgress() const;

Q_SIGNALS:
    // After a click, Enter or Space ran the action.
    void activated();

protected:
    void setShadowMargins(const QMarginsF &margins);
    // Re-reads pointer and focus rules after a change of state.
    void refreshInteraction();
    void runAction();
    // The focus ring keyboard users need to see where they are.
    void paintFocusRing(QPainter &painter, qreal radius) const;

    // Colour of the ripple at full strength; none: the ripple shows the pressed look.
    virtual std::optional<QColor> rippleColor() const { return std::nullopt; }
    // The platform's plain splash, for controls that take no ink colour of their own: a
    // translucent light grey, fainter in the dark mode.
    QColor standardRippleColor() const;
    // The shape the ink is clipped to; by default the box rounded by 10.
    virtual QPainterPath inkShape() const;
    // Starts a ripple at pos (widget coordinates) when the control has a ripple colour.
    void startRipple(const QPointF &pos);
    void paintRipple(QPainter &painter) const;

    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Action m_onPressed;
    QMarginsF m_shadowMargins;
    QVariantAnimation *m_ripple = nullptr;
    QPointF m_rippleCenter;
    // The control drawn pressed, taken when the ripple starts.
    QImage m_pressLayer;
    bool m_drawingPressLayer = false;
    int m_rippleMs = kDefaultRippleMs;
    bool m_hovered = false;
    bool m_pressed = false;
};

// Painting helpers shared by the controls.
namespace paint {

void icon(QPainter &painter, const QRectF &rect, const AppIcon &icon, qreal size, const QColor &color);
qreal textWidth(const TextStyle &style, const QString &text);
// One line of text, elided at the right, vertically centred in rect.
void textLine(QPainter &painter, const QRectF &rect, const TextStyle &style, const QString &text,
              Qt::Alignment alignment = Qt::AlignLeft);
// Whether textLine would cut the text with an ellipsis at this width.
bool elides(const TextStyle &style, const QString &text, qreal width);
void box(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill,
         const QColor &border = QColor(), qreal borderWidth = 1);
// A switch in the theme's switch look: the track by the selected state alone (hover, focus,
// press and disabled change nothing), the thumb at the right end when selected.
void switchControl(QPainter &painter, const QRectF &rect, bool selected, const TavroThemeContext &theme);

} // namespace paint

} // namespace vorda
