/*
 * Opens, animates and closes a floating panel tied to an anchor widget. A left click on the anchor
 * goes through eventFilter to toggleDropdown, which builds an AnchoredPanel in the navigator's
 * overlay layer and starts a linear 0..1 animation. Its steps store m_t and call reposition, which
 * turns the eased value into the box height. Closing plays the animation backwards and then
 * removes the panel, while setStatus reports the changes to the OnStart callback. While a panel
 * exists, filters on the anchor's ancestors keep it in place and an application filter catches
 * outside presses.
 */
#include "design/overlays/overlay_with_widget.h"

#include "app/core/navigation/navigator_state.h"
#include "design/overlays/app_context_menu.h"
#include "design/theme/app_metrics.h"
#include "design/theme/tavro_theme_context.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {

constexpr int kGap = 10;
// The room below the anchor the opening direction is judged by.
constexpr int kDirectionRoom = 5 + 192;

BoxShadows panelShadow()
{
    return {{argb(0x53000000), QPointF(0, 0), 10, 2}};
}

// The shadow's extent, rounded up to whole pixels so its edge is not cut. reposition adds these
// margins; boxRect, layoutInside and paintEvent take them off, so they must agree.
QMargins shadowRoom()
{
    const QMarginsF e = AppShadows::extent(panelShadow());
    return QMargins(int(std::ceil(e.left())), int(std::ceil(e.top())), int(std::ceil(e.right())),
                    int(std::ceil(e.bottom())));
}

// Sees every mouse press of the application (the panel's outside clicks) and lets it go on.
class PressWatcher : public QObject
{
public:
    using Callback = std::function<void(QWidget *receiver, QMouseEvent *event)>;
    PressWatcher(Callback callback, QObject *parent) : QObject(parent), m_callback(std::move(callback))
    {
        qApp->installEventFilter(this);
    }
    ~PressWatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && m_seen != event) {
            // A press climbs from child to parent; one look is enough.
            m_seen = event;
            m_callback(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
        }
        return false;
    }

private:
    Callback m_callback;
    const QEvent *m_seen = nullptr;
};

} // namespace

namespace overlay_detail {

AnchoredPanel::AnchoredPanel(OverlayWithWidget *owner, QWidget *content, QWidget *layer)
    : QWidget(layer), m_owner(owner), m_content(nullptr)
{
    setObjectName(QStringLiteral("anchoredPanel"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_viewport = new QWidget(this);
    m_viewport->setObjectName(QStringLiteral("anchoredPanelViewport"));
    // The content scrolls in a scroll view of the full panel height, which the clipping
    // viewport reveals from its bottom edge while the panel opens: wheel, drag (the app's
    // drag scrolling) and the scroll bar all move it.
    m_scroll = new QScrollArea(m_viewport);
    m_scroll->setObjectName(QStringLiteral("anchoredPanelScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAttribute(Qt::WA_TranslucentBackground);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->verticalScrollBar()->setSingleStep(15);
    // Shown explicitly: the overlay layer appears only once the panel does, and children
    // left to follow their parent would stay hidden.
    m_viewport->show();
    m_scroll->show();
    setContent(content);
}

// The offset is read before the old widget leaves and put back last, clamped to the new height: in
// a 192-high box, 88 becomes 28 when the new content is 220 high. takeWidget gives the old widget
// up, so it is deleted here.
void AnchoredPanel::setContent(QWidget *content)
{
    const qreal offset = m_content ? scrollOffset() : 0;
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_content = content;
    m_contentHeight = std::max(content->sizeHint().height(), content->minimumHeight());
    m_scroll->setWidget(content);
    // After setWidget, which fills the widget with the window colour: the panel's own
    // fill shows through.
    content->setAutoFillBackground(false);
    content->show();
    layoutInside();
    setScrollOffset(offset);
}

// The content's height up to the owner's limit: with a limit of 192, three 44-high rows give 132
// and ten give 192, which leaves maxScrollOffset at 440 - 192 = 248.
int AnchoredPanel::fullHeight() const
{
    if (!m_owner)
        return 0;
    return std::min(m_contentHeight, m_owner->maxHeight());
}

qreal AnchoredPanel::scrollOffset() const
{
    return m_scroll->verticalScrollBar()->value();
}

qreal AnchoredPanel::maxScrollOffset() const
{
    return std::max(0, m_contentHeight - fullHeight());
}

void AnchoredPanel::setScrollOffset(qreal offset)
{
    m_scroll->verticalScrollBar()->setValue(int(std::round(std::clamp(offset, 0.0, maxScrollOffset()))));
}

// A band above the view is aligned to its top, one below to its bottom. With 192 visible at offset
// 0, a 44-high band at 176 ends at 220, so the offset becomes 28.
void AnchoredPanel::ensureVisible(int top, int height)
{
    const qreal offset = scrollOffset();
    if (top < offset)
        setScrollOffset(top);
    else if (top + height > offset + fullHeight())
        setScrollOffset(top + height - fullHeight());
}

QRect AnchoredPanel::boxRect() const
{
    return geometry().marginsRemoved(shadowRoom());
}

QColor AnchoredPanel::fill() const
{
    const bool dark = TavroThemeContext::of(m_owner ? m_owner->child() : nullptr).isDarkTheme();
    return dark ? argb(0xFF101828) : argb(0xFFF8F9FC);
}

// Centres the box on the anchor at the height of the current animation step. Opening upwards keeps
// the bottom edge fixed: with the anchor at 600 and 96 of 192 visible, the top is 600 - 10 - 96 =
// 494. A hidden anchor only hides the panel, and a later call shows it again.
void AnchoredPanel::reposition()
{
    if (!m_owner || !parentWidget())
        return;
    QWidget *anchor = m_owner->child();
    if (!anchor || !anchor->isVisible()) {
        hide();
        return;
    }
    QWidget *layer = parentWidget();
    const QRect a(layer->mapFromGlobal(anchor->mapToGlobal(QPoint(0, 0))), anchor->size());
    const int width = m_owner->panelWidth();
    const int visible = int(std::round(fullHeight() * m_owner->eased()));
    const int left = a.left() + (a.width() - width) / 2;
    const int top = m_upwards ? a.top() - kGap - visible : a.top() + a.height() + kGap;
    setGeometry(QRect(left, top, width, visible).marginsAdded(shadowRoom()));
    layoutInside();
    if (isHidden())
        show();
}

void AnchoredPanel::layoutInside()
{
    const QMargins room = shadowRoom();
    const int visible = std::max(0, height() - room.top() - room.bottom());
    const int width = m_owner ? m_owner->panelWidth() : m_content->width();
    m_viewport->setGeometry(room.left(), room.top(), width, visible);
    if (visible > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(0, 0, width, visible), 8, 8);
        m_viewport->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }
    // The list grows in from its bottom edge while the box opens.
    const int full = fullHeight();
    // Kept at full height and shifted up, so the scroll range does not depend on the animation:
    // with 96 of 192 visible it sits at -96.
    m_scroll->setGeometry(0, visible - full, width, full);
}

void AnchoredPanel::paintEvent(QPaintEvent *)
{
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
    if (box.height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    AppShadows::paint(p, box, 12, panelShadow());
    p.setPen(Qt::NoPen);
    p.setBrush(fill());
    p.drawRoundedRect(box, 12, 12);
}

} // namespace overlay_detail

using overlay_detail::AnchoredPanel;

OverlayWithWidget::OverlayWithWidget(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_child);
    m_child->installEventFilter(this);
    setSizePolicy(m_child->sizePolicy());
    // Ease-in-out, applied in eased() and not by the controller, so m_t stays linear and can be
    // turned back into a time.
    m_curve = QEasingCurve(QEasingCurve::BezierSpline);
    m_curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_controller = new QVariantAnimation(this);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(kDefaultDurationMs);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_t = value.toDouble();
        if (m_panel)
            m_panel->reposition();
    });
    connect(m_controller, &QAbstractAnimation::finished, this, &OverlayWithWidget::onAnimationFinished);
}

OverlayWithWidget::~OverlayWithWidget()
{
    // The panel is a child of the overlay layer and would outlive this widget, so it is taken away
    // here too. Afterwards its m_owner reads null, which its methods check.
    watchAncestors(false);
    // Later: the panel may be what is handling the current event.
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
}

void OverlayWithWidget::setOnStart(OnStart onStart)
{
    m_onStart = std::move(onStart);
    notifyStart();
}

void OverlayWithWidget::setAnimationDuration(int ms)
{
    m_controller->setDuration(std::max(0, ms));
}

qreal OverlayWithWidget::eased() const
{
    return m_curve.valueForProgress(std::clamp(m_t, 0.0, 1.0));
}

NavigatorState *OverlayWithWidget::navigator() const
{
    return context_menu::rootNavigatorOf(this);
}

// m_isOpen stays true until closing has ended, so a click during the closing animation goes to
// runReverse, which ignores it, and no second panel is made. With no panel, close does nothing;
// with no overlay layer, the state stays closed.
void OverlayWithWidget::toggleDropdown(bool close)
{
    if (m_isOpen || close) {
        if (m_panel)
            runReverse();
        return;
    }
    m_panel = createOverlayEntry();
    if (!m_panel)
        return;
    runForward();
}

AnchoredPanel *OverlayWithWidget::createOverlayEntry()
{
    NavigatorState *nav = navigator();
    if (!nav || !nav->overlayLayer())
        return nullptr;
    QWidget *content = m_builder ? m_builder() : new QWidget;
    auto *panel = new AnchoredPanel(this, content, nav->overlayLayer());
    const QPoint top = nav->mapFromGlobal(m_child->mapToGlobal(QPoint(0, 0)));
    // Decided once per panel, whatever the content's height. In a navigator 800 high, an anchor at
    // 560 of height 46 gives 560 + 46 + 197 = 803, so the panel opens upwards.
    panel->m_upwards = top.y() + m_child->height() + kDirectionRoom > nav->height();
    panel->reposition();
    panel->setScrollOffset(m_initialScrollOffset);
    watchAncestors(true);
    // Owned by the panel, so it stops watching when the panel is deleted. Presses on the anchor
    // are left to their release: with a zero duration, closing on the press would let the release
    // open the panel again.
    auto *watcher = new PressWatcher(
        [this](QWidget *receiver, QMouseEvent *event) {
            if (!m_panel || receiver->window() != window())
                return;
            const QPoint global = event->globalPosition().toPoint();
            const QRect box(m_panel->parentWidget()->mapToGlobal(m_panel->boxRect().topLeft()),
                            m_panel->boxRect().size());
            if (box.contains(global))
                return;
            // The anchor's own click toggles the panel.
            if (QRect(m_child->mapToGlobal(QPoint(0, 0)), m_child->size()).contains(global))
                return;
            toggleDropdown(true);
        },
        panel);
    Q_UNUSED(watcher);
    return panel;
}

void OverlayWithWidget::rebuildContent()
{
    if (!m_panel)
        return;
    m_panel->setContent(m_builder ? m_builder() : new QWidget);
    m_panel->reposition();
}

// m_panel is cleared first, so the status report that follows passes null. The deletion is
// deferred because the close may come from the PressWatcher, a child of this panel whose callback
// is still running.
void OverlayWithWidget::removeEntry()
{
    watchAncestors(false);
    if (m_panel) {
        AnchoredPanel *panel = m_panel;
        m_panel = nullptr;
        panel->hide();
        panel->deleteLater();
    }
}

void OverlayWithWidget::runForward()
{
    const qreal from = m_t;
    m_controller->stop();
    if (m_controller->duration() <= 0) {
        m_controller->setDirection(QAbstractAnimation::Forward);
        setStatus(Status::forward);
        m_t = 1;
        if (m_panel)
            m_panel->reposition();
        setStatus(Status::completed);
        return;
    }
    m_controller->setDirection(QAbstractAnimation::Forward);
    m_controller->start();
    m_controller->setCurrentTime(int(from * m_controller->duration()));
    setStatus(Status::forward);
}

void OverlayWithWidget::runReverse()
{
    if (m_status == Status::reverse || m_status == Status::dismissed)
        return;
    const qreal from = m_t;
    m_controller->stop();
    // With from at 0, setCurrentTime(0) would end the backward run on the spot, and the reverse
    // status set after it would overwrite dismissed. This branch finishes directly, in the right
    // order.
    if (m_controller->duration() <= 0 || from <= 0) {
        setStatus(Status::reverse);
        m_controller->setDirection(QAbstractAnimation::Backward);
        m_t = 0;
        removeEntry();
        setStatus(Status::dismissed);
        return;
    }
    m_controller->setDirection(QAbstractAnimation::Backward);
    // A backward start() jumps to the end and overwrites m_t through valueChanged, hence the saved
    // from: closing at 0.4 of 500 ms goes back to 200 and plays those 200 ms.
    m_controller->start();
    m_controller->setCurrentTime(int(from * m_controller->duration()));
    setStatus(Status::reverse);
}

void OverlayWithWidget::onAnimationFinished()
{
    if (m_controller->direction() == QAbstractAnimation::Forward) {
        setStatus(Status::completed);
        return;
    }
    removeEntry();
    setStatus(Status::dismissed);
}

// A repeated status is dropped, so the callback hears of each change once. The flag is updated
// before the callback runs and is false only when dismissed.
void OverlayWithWidget::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    m_isOpen = status != Status::dismissed;
    notifyStart();
}

void OverlayWithWidget::notifyStart()
{
    if (m_onStart)
        m_onStart(m_controller, m_panel.data(), m_isOpen);
}

// Moving an ancestor sends the anchor no Move event, so its parents are watched while a panel
// exists. Old filters go first, so a second call leaves none behind.
void OverlayWithWidget::watchAncestors(bool on)
{
    for (const QPointer<QWidget> &w : std::as_const(m_watched)) {
        if (w && w != m_child)
            w->removeEventFilter(this);
    }
    m_watched.clear();
    if (!on)
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
}

bool OverlayWithWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Toggles on the release, and only inside the anchor, so a press dragged off it does nothing.
    // The event is not consumed and still reaches the anchor.
    if (watched == m_child && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && m_child->rect().contains(mouse->position().toPoint()))
            toggleDropdown();
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (m_panel)
            m_panel->reposition();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorda
