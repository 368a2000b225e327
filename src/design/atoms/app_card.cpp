/*
 * Draws a rounded card around one child widget and turns mouse input into tap, long press and
 * secondary tap. The card itself paints shadow, fill and tint, while a transparent overlay kept
 * above the child paints the border and focus ring. The child is masked to the rounded box again
 * when its geometry, the card's size or the radius changes. Left presses go through AppControl,
 * with a timer deciding whether the release still counts as a tap; right presses are tracked here.
 */
#include "design/atoms/app_card.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace vorda {

namespace {

// Lies over the card's content and draws what must stay on top of it.
class CardEdge : public QWidget
{
public:
    CardEdge(QWidget *parent, std::function<void(QPainter &)> paint)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

} // namespace

AppCard::AppCard(QWidget *child, QWidget *parent) : AppControl(parent)
{
    // Must exist before setChild() below, which raises it. Adding the edge already triggers
    // childEvent() while m_edge is still null, hence the null check there. The edge covers the
    // card's whole rect, so boxRect() fits its coordinates too.
    m_edge = new CardEdge(this, [this](QPainter &painter) {
        const auto [width, color] = border();
        paint::box(painter, boxRect(), m_radius, Qt::transparent, color, width);
        paintFocusRing(painter, m_radius);
    });
    m_layout = new QVBoxLayout(this);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (!m_onLongPress)
            return;
        // Set before the action runs, so the release that follows is not taken for a tap. The copy
        // keeps the callable alive if the action replaces it or destroys the card.
        m_longPressFired = true;
        Action action = m_onLongPress;
        action();
    });
    // Room is reserved once for all three automatic shadows, so selecting the card or switching
    // the theme does not move the box. relayout() reads these margins and has to come after.
    setShadowMargins(AppShadows::extent(QList<BoxShadows>{AppShadows::raisedLight(), AppShadows::raisedDark(),
                                                           AppShadows::glow(Qt::black)}));
    relayout();
    setChild(child);
}

// The layout reparents the child to the card, which then owns it. The previous child is deleted
// later from the event loop; null leaves the card empty.
void AppCard::setChild(QWidget *child)
{
    if (m_child) {
        m_child->removeEventFilter(this);
        m_child->deleteLater();
    }
    m_child = child;
    if (child) {
        m_layout->addWidget(child);
        child->installEventFilter(this);
        clipChild();
    }
    m_edge->raise();
}

void AppCard::clipChild()
{
    if (!m_child)
        return;
    QPainterPath shape;
    // A mask is in the child's own coordinates, so the box is shifted by the child's position.
    // With the box at (10, 10) and the child at (26, 26), the box corner lands at (-16, -16); at
    // radius 12 the child starts past the curve and stays unmasked. With zero insets its corners
    // would be cut.
    shape.addRoundedRect(boxRect().translated(-QPointF(m_child->pos())), m_radius, m_radius);
    const QRegion inside(shape.toFillPolygon().toPolygon());
    // A child well inside the rounded corners needs no cut.
    if ((QRegion(m_child->rect()) - inside).isEmpty())
        m_child->clearMask();
    else
        m_child->setMask(inside);
}

bool AppCard::eventFilter(QObject *watched, QEvent *event)
{
    // The layout can move or resize the child without the card changing size, for example after
    // setInsets().
    if (watched == m_child && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        clipChild();
    return AppControl::eventFilter(watched, event);
}

void AppCard::resizeEvent(QResizeEvent *event)
{
    // The edge is not in the layout, so its geometry has to follow the card by hand.
    m_edge->setGeometry(rect());
    clipChild();
    AppControl::resizeEvent(event);
}

void AppCard::childEvent(QChildEvent *event)
{
    // Whatever is added later still lies under the edge.
    if (event->added() && m_edge && event->child() != m_edge && event->child()->isWidgetType())
        m_edge->raise();
    AppControl::childEvent(event);
}

void AppCard::setInsets(const QMarginsF &insets) { m_insets = insets; relayout(); }
void AppCard::setBorderRadius(qreal radius) { m_radius = radius; clipChild(); update(); m_edge->update(); }
void AppCard::setSelected(bool selected) { m_selected = selected; update(); m_edge->update(); }
void AppCard::setAccentColor(std::optional<QColor> color) { m_accent = color; update(); m_edge->update(); }
void AppCard::setBackgroundColor(std::optional<QColor> color) { m_background = color; update(); }
void AppCard::setShadows(std::optional<BoxShadows> shadows) { m_shadows = std::move(shadows); update(); }
void AppCard::setSide(std::optional<std::pair<qreal, QColor>> side) { m_side = side; update(); m_edge->update(); }
void AppCard::setLongPressDelay(int ms) { m_longPress->setInterval(ms); }

void AppCard::setOnLongPress(Action action)
{
    m_onLongPress = std::move(action);
    refreshInteraction();
}

void AppCard::setOnSecondaryTap(Action action)
{
    m_onSecondaryTap = std::move(action);
    refreshInteraction();
}

void AppCard::setPointer(std::optional<Qt::CursorShape> cursor)
{
    m_cursor = cursor;
    refreshInteraction();
    // refreshInteraction() has just set the hand or the arrow; the custom cursor replaces only the
    // hand of an active card.
    if (m_cursor && isActive())
        setCursor(*m_cursor);
}

void AppCard::relayout()
{
    const QMarginsF m = shadowMargins() + m_insets;
    m_layout->setContentsMargins(int(m.left()), int(m.top()), int(m.right()), int(m.bottom()));
}

QColor AppCard::accent() const
{
    return m_accent.value_or(theme().colors().primary);
}

std::pair<qreal, QColor> AppCard::border() const
{
    // Selection wins over a side set by the caller, in width as well as colour.
    if (m_selected)
        return {1.5, accent()};
    return m_side.value_or(std::pair<qreal, QColor>{1.0, theme().components().card.side});
}

QColor AppCard::background() const
{
    return m_background.value_or(theme().components().card.color);
}

BoxShadows AppCard::shadows() const
{
    // Shadows set by the caller win even over the selected glow, so an empty list leaves a
    // selected card without one.
    if (m_shadows)
        return *m_shadows;
    if (m_selected)
        return AppShadows::glow(accent());
    return AppShadows::raised(theme().isDarkTheme());
}

std::optional<QColor> AppCard::rippleColor() const
{
    if (!isActive())
        return std::nullopt;
    return withOpacity(accent(), 0.08);
}

QPainterPath AppCard::inkShape() const
{
    QPainterPath shape;
    shape.addRoundedRect(boxRect(), m_radius, m_radius);
    return shape;
}

void AppCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    AppShadows::paint(painter, box, m_radius, shadows());
    // The border is drawn by the edge above the content.
    paint::box(painter, box, m_radius, background());
    // AppControl tracks only the left button, so m_rightPressed brings in the same tint for the
    // right one.
    if (isActive() && (isHovered() || isPressed() || m_rightPressed)) {
        const bool pressed = isPressed() || m_rightPressed;
        painter.fillPath(inkShape(), withOpacity(accent(), pressed ? 0.04 : 0.03));
    }
}

void AppCard::mousePressEvent(QMouseEvent *event)
{
    if (!isActive()) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_longPressFired = false;
    if (event->button() == Qt::RightButton && m_onSecondaryTap) {
        m_rightPressed = true;
        startRipple(event->position());
        update();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (m_onLongPress)
            m_longPress->start();
        // AppControl's handler asks the overridden isActive(), so a card with just a long press
        // also gets its held state and ripple.
        if (hasAction() || m_onLongPress) {
            AppControl::mousePressEvent(event);
            if (!hasAction()) {
                // Only a long press is wanted: show the press without a tap action.
                event->accept();
            }
            return;
        }
    }
    event->accept();
}

void AppCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton && m_rightPressed) {
        m_rightPressed = false;
        update();
        if (rect().contains(event->position().toPoint()) && m_onSecondaryTap) {
            // The action may destroy the card, so it runs from a copy and no member is touched
            // after it.
            Action action = m_onSecondaryTap;
            action();
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // With the default delay, a release at 200 ms stops the 500 ms timer and goes on to
        // AppControl as a tap. Once the timer has run the long press, the release is consumed here
        // and the tap does not run as well.
        m_longPress->stop();
        if (m_longPressFired) {
            m_longPressFired = false;
            event->accept();
            update();
            return;
        }
        AppControl::mouseReleaseEvent(event);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

AppIslandCard::AppIslandCard(QWidget *child, QWidget *parent) : AppCard(child, parent)
{
    setInsets(QMarginsF(16, 12, 16, 12));
    setBorderRadius(12);
}

} // namespace vorda
