/*
 * Paints a two-segment switch and keeps it in step with a tab view. User input goes through
 * select(), which stores the side, starts the glide and then reports it; a change of the tab view
 * arrives in onTab(), which does the same without reporting. Both ignore a side that is already
 * selected, and that ends the loop when the change action moves the tab view. m_selection is the
 * logical state, while m_highlight is only the drawn position that trails it.
 */
#include "design/atoms/app_text_switcher_atom.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace vorda {

namespace {
constexpr qreal kOuterInset = 3;
constexpr qreal kGap = 2;
constexpr qreal kSegmentHeight = 38;
constexpr qreal kSegmentPadding = 14;
constexpr qreal kOuterRadius = 9;
constexpr qreal kSegmentRadius = 7;
} // namespace

// The highlight starts on the side given by value, without a glide. The index of the controller is
// not read here; it counts from its next currentChanged.
AppTextSwitcherAtom::AppTextSwitcherAtom(const QString &leftLabel, const QString &rightLabel,
                                         bool value, QObject *controller, QWidget *parent)
    : AppControl(parent), m_left(leftLabel), m_right(rightLabel), m_selection(value),
      m_highlight(value ? 1 : 0)
{
    setShadowMargins(AppShadows::extent(QList<BoxShadows>{AppShadows::raisedLight(), AppShadows::raisedDark()}));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(200);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_highlight = v.toReal();
        update();
    });
    setController(controller);
    refreshInteraction();
}

void AppTextSwitcherAtom::setOnChanged(std::function<void(bool)> onChanged)
{
    m_onChanged = std::move(onChanged);
}

void AppTextSwitcherAtom::setController(QObject *controller)
{
    if (controller == m_controller)
        return;
    // The old connection has to go first, or two tab views would drive one switch. The signal is
    // looked up by name because the controller may be of any QObject type; one without it is kept
    // but not listened to.
    disconnect(m_connection);
    m_controller = controller;
    if (controller && controller->metaObject()->indexOfSignal("currentChanged(int)") >= 0)
        m_connection = connect(controller, SIGNAL(currentChanged(int)), this, SLOT(onTab()));
}

TextStyle AppTextSwitcherAtom::labelStyle() const
{
    return theme().textStyles().labelLarge.withSize(13).withWeight(600);
}

// Each segment is as wide as its own label plus 14 on both sides. With labels 32 and 52 wide the
// segments are 60 and 80 wide, and the right one starts 3 + 60 + 2 = 65 from the box's left edge.
QRectF AppTextSwitcherAtom::segmentRect(bool right) const
{
    const TextStyle style = labelStyle();
    const qreal leftWidth = std::ceil(paint::textWidth(style, m_left)) + 2 * kSegmentPadding;
    const qreal rightWidth = std::ceil(paint::textWidth(style, m_right)) + 2 * kSegmentPadding;
    const QRectF box = boxRect();
    const qreal top = box.top() + kOuterInset;
    if (!right)
        return QRectF(box.left() + kOuterInset, top, leftWidth, kSegmentHeight);
    return QRectF(box.left() + kOuterInset + leftWidth + kGap, top, rightWidth, kSegmentHeight);
}

QSize AppTextSwitcherAtom::sizeHint() const
{
    const QRectF right = segmentRect(true);
    const QMarginsF m = shadowMargins();
    return QSize(int(std::ceil(right.right() + kOuterInset + m.right())),
                 int(std::ceil(kSegmentHeight + 2 * kOuterInset + m.top() + m.bottom())));
}

void AppTextSwitcherAtom::select(bool right)
{
    if (right == m_selection)
        return;
    // Stored before the callback runs, so a tab view moved by it finds the selection already equal
    // in onTab().
    m_selection = right;
    moveHighlight();
    if (m_onChanged)
        m_onChanged(right);
}

void AppTextSwitcherAtom::onTab()
{
    if (!m_controller)
        return;
    // Index 0 means left and every other index means right.
    const bool right = m_controller->property("currentIndex").toInt() != 0;
    if (right == m_selection)
        return;
    m_selection = right;
    moveHighlight();
}

// The glide starts from where the highlight is drawn now, so a reversal halfway does not jump. A
// hidden switch takes its final position at once.
void AppTextSwitcherAtom::moveHighlight()
{
    m_animation->stop();
    m_animation->setStartValue(m_highlight);
    m_animation->setEndValue(m_selection ? 1.0 : 0.0);
    if (isVisible()) {
        m_animation->start();
    } else {
        m_highlight = m_selection ? 1 : 0;
        update();
    }
}

void AppTextSwitcherAtom::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isActive()) {
        AppControl::mouseReleaseEvent(event);
        return;
    }
    const QPointF pos = event->position();
    // A release on the gap or the outer rim selects neither side.
    if (segmentRect(false).contains(pos))
        select(false);
    else if (segmentRect(true).contains(pos))
        select(true);
    update();
    event->accept();
}

void AppTextSwitcherAtom::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        select(false);
        return;
    case Qt::Key_Right:
        select(true);
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        select(!m_selection);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void AppTextSwitcherAtom::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(boxRect().topLeft(),
                       QSizeF(segmentRect(true).right() + kOuterInset - boxRect().left(),
                              kSegmentHeight + 2 * kOuterInset));
    paint::box(painter, outer, kOuterRadius, t.panelColorStrong());

    const QRectF left = segmentRect(false);
    const QRectF right = segmentRect(true);
    const qreal k = m_highlight;
    // Position and width are both interpolated, since the segments may differ in width. Between a
    // segment at 3, 60 wide, and one at 65, 80 wide, k = 0.5 gives 34 and 70.
    const QRectF highlight(left.left() + (right.left() - left.left()) * k, left.top(),
                           left.width() + (right.width() - left.width()) * k, kSegmentHeight);
    AppShadows::paint(painter, highlight, kSegmentRadius, AppShadows::raised(t.isDarkTheme()));
    paint::box(painter, highlight, kSegmentRadius, t.colors().surface);

    const TextStyle style = labelStyle();
    // The label colour follows the selection at once; the box glides.
    paint::textLine(painter, left, style.withColor(m_selection ? t.textMuted() : t.colors().onSurface),
                    m_left, Qt::AlignHCenter);
    paint::textLine(painter, right, style.withColor(m_selection ? t.colors().onSurface : t.textMuted()),
                    m_right, Qt::AlignHCenter);
    paintFocusRing(painter, kOuterRadius);
}

} // namespace vorda
