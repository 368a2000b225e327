#include "design/atoms/app_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace vorda {

AppCard::AppCard(QWidget *child, QWidget *parent) : AppControl(parent)
{
    m_layout = new QVBoxLayout(this);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (!m_onLongPress)
            return;
        m_longPressFired = true;
        Action action = m_onLongPress;
        action();
    });
    setShadowMargins(AppShadows::extent(QList<BoxShadows>{AppShadows::raisedLight(), AppShadows::raisedDark(),
                                                           AppShadows::glow(Qt::black)}));
    relayout();
    setChild(child);
}

void AppCard::setChild(QWidget *child)
{
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        m_layout->addWidget(child);
}

void AppCard::setInsets(const QMarginsF &insets) { m_insets = insets; relayout(); }
void AppCard::setBorderRadius(qreal radius) { m_radius = radius; update(); }
void AppCard::setSelected(bool selected) { m_selected = selected; update(); }
void AppCard::setAccentColor(std::optional<QColor> color) { m_accent = color; update(); }
void AppCard::setBackgroundColor(std::optional<QColor> color) { m_background = color; update(); }
void AppCard::setShadows(std::optional<BoxShadows> shadows) { m_shadows = std::move(shadows); update(); }
void AppCard::setSide(std::optional<std::pair<qreal, QColor>> side) { m_side = side; update(); }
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
    if (m_selected)
        return {1.5, accent()};
    return m_side.value_or(std::pair<qreal, QColor>{1.0, theme().hairline()});
}

QColor AppCard::background() const
{
    return m_background.value_or(theme().colors().surface);
}

BoxShadows AppCard::shadows() const
{
    if (m_shadows)
        return *m_shadows;
    if (m_selected)
        return AppShadows::glow(accent());
    return AppShadows::raised(theme().isDarkTheme());
}

void AppCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    AppShadows::paint(painter, box, m_radius, shadows());
    const auto [width, color] = border();
    paint::box(painter, box, m_radius, background(), color, width);
    if (isActive() && (isHovered() || isPressed() || m_rightPressed)) {
        QPainterPath clip;
        clip.addRoundedRect(box, m_radius, m_radius);
        painter.fillPath(clip, withOpacity(accent(), isPressed() || m_rightPressed ? 0.08 : 0.03));
    }
    paintFocusRing(painter, m_radius);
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
        update();
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (m_onLongPress)
            m_longPress->start();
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
            Action action = m_onSecondaryTap;
            action();
        }
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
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
