/*
 * Turns a left-button drag over a scroll area into scrolling, through one event filter on the
 * application object that sees mouse events before their receivers do. A press picks the area and
 * remembers the pointer and both scroll bar values. Moves past the drag distance end the press for
 * the control underneath, then set the bars from the whole distance travelled; the release is
 * swallowed when a drag took place. An area takes part either because the filter is switched on
 * application-wide or because a property marks that one area, and both ways share the same filter
 * object.
 */
#include "design/theme/drag_scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextEdit>

namespace vorda {

namespace {

const char *const kDragScrollProperty = "vordaDragScroll";

// Widgets that use a drag for themselves: selecting text, moving a slider.
bool keepsItsOwnDrag(const QWidget *widget)
{
    // QScrollBar derives from QAbstractSlider, so dragging a scroll bar's handle is left alone
    // too.
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget)
        || qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QAbstractSpinBox *>(widget);
}

bool canScroll(const QAbstractScrollArea *area)
{
    // An empty range means the content fits. Such an area is passed over, so a scrollable one
    // around it can take the drag.
    return area->verticalScrollBar()->maximum() > area->verticalScrollBar()->minimum()
        || area->horizontalScrollBar()->maximum() > area->horizontalScrollBar()->minimum();
}

class DragScroller : public QObject
{
public:
    static DragScroller &instance()
    {
        // The constructor installs the filter on qApp, so the application must exist at the first
        // call; callers check qApp first.
        static auto *scroller = new DragScroller(qApp);
        return *scroller;
    }

    bool appWide = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The release sent by cancelPress() passes through this filter too. Without this test it
        // would count as the real one, clear the drag and never reach the control.
        if (m_cancelling)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (watched->isWidgetType())
                pressed(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
            // The press still reaches its receiver, because a press without a drag must stay an
            // ordinary click.
            return false;
        case QEvent::MouseMove:
            return m_area && moved(static_cast<QMouseEvent *>(event));
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton || !m_area)
                return false;
            return released();
        default:
            return false;
        }
    }

private:
    explicit DragScroller(QObject *parent) : QObject(parent) { qApp->installEventFilter(this); }

    // The scroll area whose viewport holds the receiver and that may be dragged, if any.
    QAbstractScrollArea *areaFor(QWidget *receiver) const
    {
        for (QWidget *w = receiver; w && !w->isWindow(); w = w->parentWidget()) {
            if (keepsItsOwnDrag(w))
                return nullptr;
            auto *area = qobject_cast<QAbstractScrollArea *>(w->parentWidget());
            if (area && area->viewport() == w) {
                // Text editors are scroll areas themselves and the press lands on their viewport,
                // so the area is tested here, before it could be returned.
                if (keepsItsOwnDrag(area))
                    return nullptr;
                const bool allowed = appWide || area->property(kDragScrollProperty).toBool();
                if (allowed && canScroll(area))
                    return area;
            }
        }
        return nullptr;
    }

    void pressed(QWidget *receiver, QMouseEvent *event)
    {
        // A press climbs from a child to its parents, as a new event with the same time and
        // place each time: the first receiver is the one.
        if (m_hasLastPress && event->timestamp() == m_lastPressTime && event->globalPosition() == m_lastPressAt)
            return;
        m_hasLastPress = true;
        m_lastPressTime = event->timestamp();
        m_lastPressAt = event->globalPosition();
        // A new press of whichever button drops what an earlier one left behind.
        reset();
        if (event->button() != Qt::LeftButton)
            return;
        QAbstractScrollArea *area = areaFor(receiver);
        if (!area)
            return;
        m_area = area;
        m_receiver = receiver;
        m_start = event->globalPosition();
        m_startValue = QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value());
    }

    bool moved(QMouseEvent *event)
    {
        // The left button is already up, so its release was not seen here; the drag ends instead
        // of following a loose pointer.
        if (!(event->buttons() & Qt::LeftButton)) {
            reset();
            return false;
        }
        const QPointF delta = event->globalPosition() - m_start;
        if (!m_dragging) {
            // The distance is the sum of both axes: with a limit of 10, a move of 6 across and 5
            // down makes 11 and starts the drag.
            if (delta.manhattanLength() < QApplication::startDragDistance())
                return false;
            m_dragging = true;
            cancelPress();
        }
        // The release just sent can run code that deletes the area; the move still belongs to the
        // drag and is consumed.
        if (!m_area)
            return true;
        // Counted from the values at the press, so rounding does not add up over many moves. With
        // a bar at 100, moving the pointer 30 up gives a delta of -30 and a value of 130; the bar
        // clamps values beyond its range.
        m_area->horizontalScrollBar()->setValue(m_startValue.x() - qRound(delta.x()));
        m_area->verticalScrollBar()->setValue(m_startValue.y() - qRound(delta.y()));
        return true;
    }

    bool released()
    {
        // Read before reset() clears it.
        const bool dragged = m_dragging;
        reset();
        // The end of a drag is nobody's click.
        return dragged;
    }

    // The control that took the press sees it end far outside itself: it lets go
    // without a click, as a button does when the pointer leaves it.
    void cancelPress()
    {
        if (!m_receiver)
            return;
        const QPointF away(-1e6, -1e6);
        QMouseEvent release(QEvent::MouseButtonRelease, away, m_receiver->mapToGlobal(away), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        m_cancelling = true;
        QCoreApplication::sendEvent(m_receiver, &release);
        m_cancelling = false;
    }

    void reset()
    {
        m_area = nullptr;
        m_receiver = nullptr;
        m_dragging = false;
    }

    // Guarded pointers, since either widget may be deleted between press and release.
    QPointer<QAbstractScrollArea> m_area;
    QPointer<QWidget> m_receiver;
    QPointF m_start;
    QPoint m_startValue;
    bool m_dragging = false;
    bool m_cancelling = false;
    // reset() leaves the last press alone: its copies climbing to the parents must still be
    // recognised after the first one was handled.
    bool m_hasLastPress = false;
    quint64 m_lastPressTime = 0;
    QPointF m_lastPressAt;
};

} // namespace

void DragScrollBehavior::installOnApplication()
{
    if (!qApp)
        return;
    DragScroller::instance().appWide = true;
}

bool DragScrollBehavior::isInstalledOnApplication()
{
    // Asking may create the filter, but while appWide is false it drags only areas marked by
    // install().
    return qApp && DragScroller::instance().appWide;
}

void DragScrollBehavior::install(QAbstractScrollArea *area)
{
    if (!area || !qApp)
        return;
    // The mark is read at each press, so nothing has to be registered per area.
    area->setProperty(kDragScrollProperty, true);
    DragScroller::instance();
}

} // namespace vorda
