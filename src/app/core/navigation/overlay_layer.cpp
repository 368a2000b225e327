/*
 * Keeps this widget's mask equal to the combined rectangles of its shown children, so the mouse
 * reaches whatever lies beneath everywhere else. The layer filters the events of its direct child
 * widgets, and a change to their place, size or visibility leads back to updateMask. That method
 * also decides whether the layer itself is shown.
 */
#include "app/core/navigation/overlay_layer.h"

#include <QChildEvent>
#include <QRegion>

namespace vorda {

OverlayLayer::OverlayLayer(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

bool OverlayLayer::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        // ChildAdded can arrive while the child is still being constructed, so only its widget
        // flag is tested here.
        if (child->isWidgetType())
            child->installEventFilter(this);
        updateMask();
        break;
    }
    case QEvent::ChildRemoved:
        updateMask();
        break;
    case QEvent::Resize:
        updateMask();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool OverlayLayer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShowToParent:
        // Overlays never take the focus; derived widgets set their policy after their
        // parent saw them arrive, so it is enforced when they are shown.
        if (auto *widget = qobject_cast<QWidget *>(watched)) {
            widget->setFocusPolicy(Qt::NoFocus);
            for (auto *inner : widget->findChildren<QWidget *>())
                inner->setFocusPolicy(Qt::NoFocus);
        }
        updateMask();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::HideToParent:
        updateMask();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void OverlayLayer::updateMask()
{
    QRegion region;
    for (QObject *object : children()) {
        auto *child = qobject_cast<QWidget *>(object);
        // A hidden layer makes its children count as not visible, so testing isVisible here would
        // keep the layer hidden for good.
        if (child && !child->isHidden())
            region += child->geometry();
    }
    if (region.isEmpty()) {
        hide();
        return;
    }
    setMask(region);
    show();
    raise();
}

} // namespace vorda
