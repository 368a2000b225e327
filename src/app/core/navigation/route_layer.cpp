/*
 * Hosts one route's content: paints the barrier, swallows mouse input and computes the content's
 * rectangle from the route's placement. Placement runs again when the content is set, the layer is
 * resized, a layout request arrives or the route asks for it. Route and content are held by
 * guarded pointers, which is why they are tested before use.
 */
#include "app/core/navigation/route_layer.h"

#include "app/core/navigation/route.h"

#include <QMouseEvent>
#include <QPainter>

namespace vorda {

RouteLayer::RouteLayer(Route *route, QWidget *parent)
    : QWidget(parent)
    , m_route(route)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void RouteLayer::setContent(QWidget *content)
{
    m_content = content;
    if (!content)
        return;
    // setParent hides a widget, so show has to follow it.
    content->setParent(this);
    content->show();
    placeContent();
}

void RouteLayer::placeContent()
{
    if (!m_content || !m_route)
        return;
    const QRect area = rect();
    switch (m_route->placement()) {
    case Route::Placement::Fill:
        m_content->setGeometry(area);
        break;
    case Route::Placement::Center: {
        const QRect inner = area.marginsRemoved(m_route->outerInsets());
        // With an inner area of 720 x 552 and a hint of 900 x 300, the size becomes 720 x 300. If
        // the content then needs a height of 420 at width 720, it gets 420; a need of 600 is cut
        // to 552.
        QSize size = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
        size = size.expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
        size = size.boundedTo(inner.size());
        if (m_content->hasHeightForWidth())
            size.setHeight(qMin(inner.height(), m_content->heightForWidth(size.width())));
        QRect placed(QPoint(), size);
        // Centred on the whole layer, so unequal insets limit the size without shifting the
        // content.
        placed.moveCenter(area.center());
        m_content->setGeometry(placed);
        break;
    }
    case Route::Placement::Custom:
        if (m_route->m_positioner)
            m_content->setGeometry(m_route->m_positioner(area, m_content->sizeHint()));
        break;
    }
}

void RouteLayer::paintEvent(QPaintEvent *)
{
    if (!m_route || m_route->barrierColor().alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), m_route->barrierColor());
}

void RouteLayer::resizeEvent(QResizeEvent *)
{
    placeContent();
}

void RouteLayer::mousePressEvent(QMouseEvent *event)
{
    // The layer keeps the mouse off the routes below; only a click outside the content
    // (on the barrier itself) may dismiss.
    event->accept();
    if (m_content && m_content->geometry().contains(event->position().toPoint()))
        return;
    if (m_route && m_route->kind() == Route::Kind::Modal)
        Q_EMIT barrierClicked();
}

void RouteLayer::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void RouteLayer::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void RouteLayer::wheelEvent(QWheelEvent *event)
{
    event->accept();
}

bool RouteLayer::event(QEvent *event)
{
    // A content whose size hint changes is placed again.
    if (event->type() == QEvent::LayoutRequest)
        placeContent();
    return QWidget::event(event);
}

} // namespace vorda
