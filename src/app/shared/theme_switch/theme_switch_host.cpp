/*
 * Animates a theme switch by laying a picture of the old look over the content and uncovering the
 * new look beneath it. ThemeProvider calls transition(), which grabs the content, switches the
 * mode and starts the animation. Each animation frame stores the progress and requests a repaint
 * of the part that changed; paintEvent() then draws what is left of the old picture. When the
 * animation finishes, the picture is dropped and the layer hides. The order in transition()
 * matters: the grab must come before the mode changes.
 */
#include "app/shared/theme_switch/theme_switch_host.h"

#include "app/shared/theme_switch/theme_provider.h"
#include "design/theme/tavro_theme.h"

#include <QCoroTimer>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QtMath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {

bool &animationsDisabledFlag()
{
    static bool disabled = false;
    return disabled;
}

QEasingCurve revealCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

} // namespace

void paintThemeReveal(QPainter &painter, const QRectF &area, const QPixmap &snapshot, double t,
                      std::optional<QPointF> origin)
{
    t = std::clamp(t, 0.0, 1.0);
    if (t >= 1.0 || snapshot.isNull())
        return;
    // Measured in the pixmap's own device pixels, so a snapshot from a high-density screen still
    // maps whole onto the area.
    const QRectF source(QPointF(0, 0), QSizeF(snapshot.size()));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!origin) {
        painter.setOpacity(int((1.0 - t) * 255) / 255.0);
        painter.drawPixmap(area, snapshot, source);
        painter.restore();
        return;
    }
    qreal radius = 0;
    // For a 400 × 300 area and origin (100, 100) the farthest corner is (400, 300), giving
    // hypot(300, 200) ≈ 360.6; at t = 0.5 the circle has radius 180.3.
    for (const QPointF &corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
        radius = std::max(radius, std::hypot(corner.x() - origin->x(), corner.y() - origin->y()));
    QPainterPath outside;
    // Points inside both the rectangle and the circle count twice and fall out of the clip, so the
    // old picture is drawn only outside the circle.
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(area);
    outside.addEllipse(*origin, radius * t, radius * t);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipPath(outside);
    painter.drawPixmap(area, snapshot, source);
    painter.restore();
}

ThemeSwitchHost::ThemeSwitchHost(QWidget *content, std::chrono::milliseconds duration)
    : QWidget(content)
    , m_content(content)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ThemeSwitchHost"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    if (content) {
        setGeometry(content->rect());
        // The layer is not in a layout; eventFilter() keeps its size and stacking in step with the
        // content.
        content->installEventFilter(this);
    }

    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(int(duration.count()));
    m_animation->setEasingCurve(revealCurve());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double before = m_progress;
        m_progress = value.toDouble();
        updateReveal(before, m_progress);
    });
    connect(m_animation, &QVariantAnimation::finished, this, &ThemeSwitchHost::clearSnapshot);

    // The guarded pointer covers a call after the host is gone: the mode is still applied, only
    // without a reveal. The callback is a plain function that returns a task, so no suspended
    // coroutine depends on its captures.
    ThemeProvider::registerHost(this, [self = QPointer<ThemeSwitchHost>(this)](
                                          bool dark, std::optional<QPointF> origin) -> QCoro::Task<void> {
        if (!self) {
            TavroTheme::instance().setDarkMode(dark);
            return []() -> QCoro::Task<void> { co_return; }();
        }
        return self->transition(dark, origin);
    });
}

ThemeSwitchHost::~ThemeSwitchHost()
{
    ThemeProvider::unregisterHost(this);
}

void ThemeSwitchHost::setAnimationsDisabled(bool disabled)
{
    animationsDisabledFlag() = disabled;
}

bool ThemeSwitchHost::animationsDisabled()
{
    return animationsDisabledFlag();
}

QCoro::Task<void> ThemeSwitchHost::transition(bool dark, std::optional<QPointF> globalOrigin)
{
    // The host may be destroyed during the wait below. `self` lives in the coroutine frame and is
    // tested first, before a member is touched.
    QPointer<ThemeSwitchHost> self(this);
    if (!m_content || !m_content->isVisible() || animationsDisabled()) {
        TavroTheme::instance().setDarkMode(dark);
        co_return;
    }

    // Let the content finish the frame it is drawing before it is frozen.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self || !m_content || !m_content->isVisible()) {
        TavroTheme::instance().setDarkMode(dark);
        co_return;
    }
    // The layer itself is not part of the picture (a reveal may be running).
    const bool wasShown = isVisible();
    // The layer is a child of the content, so grab() would paint it into the picture.
    if (wasShown)
        hide();
    QPixmap snapshot = m_content->grab();

    m_animation->stop();
    m_snapshot = snapshot;
    m_progress = 0;
    m_origin.reset();
    // mapFromGlobal() gets whole pixels here, so the rounded-off part is added back: 120.25
    // becomes 120 and + 0.25. Without an origin, or with an empty layer, the reveal is a fade.
    if (globalOrigin && !size().isEmpty())
        m_origin = QPointF(mapFromGlobal(globalOrigin->toPoint())) + (*globalOrigin - globalOrigin->toPoint());

    TavroTheme::instance().setDarkMode(dark);

    // Nothing to uncover; the mode has already been applied above.
    if (m_snapshot.isNull()) {
        clearSnapshot();
        co_return;
    }
    setGeometry(m_content->rect());
    show();
    raise();
    update();
    // The task ends here while the reveal runs on. ThemeProvider is then free again, and a new
    // switch can interrupt this reveal, which is why the steps above stop the animation and
    // replace its snapshot.
    m_animation->start();
}

void ThemeSwitchHost::updateReveal(double from, double to)
{
    // A fade changes every pixel, and a step backwards is not a growing ring, so both repaint the
    // whole layer.
    if (!m_origin || to < from) {
        update();
        return;
    }
    // Only the ring the circle grew by changes: the old look stays as it was outside it
    // and the content shows through inside. Repainting just the ring keeps each frame of
    // the reveal to the strip that changes instead of the whole window under the layer.
    const QRectF area(rect());
    qreal radius = 0;
    for (const QPointF &corner : {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()})
        radius = std::max(radius, std::hypot(corner.x() - m_origin->x(), corner.y() - m_origin->y()));
    // A margin for the antialiased edge and the rounding of the region to whole pixels.
    constexpr qreal kEdge = 3;
    const auto circle = [this](qreal r) {
        return QRect(qFloor(m_origin->x() - r), qFloor(m_origin->y() - r), qCeil(2 * r) + 1, qCeil(2 * r) + 1);
    };
    // With radius 360 and a step from 0.25 to 0.5, outer is 180 + 3 = 183 and inner is 90 - 3 =
    // 87; only the band between them is repainted.
    const qreal outer = radius * std::clamp(to, 0.0, 1.0) + kEdge;
    const qreal inner = radius * std::clamp(from, 0.0, 1.0) - kEdge;
    QRegion ring(circle(outer), QRegion::Ellipse);
    // At the start inner is negative or tiny (from = 0 gives -3), so the whole disc is repainted.
    if (inner > kEdge)
        ring -= QRegion(circle(inner), QRegion::Ellipse);
    update(ring.intersected(rect()));
}

void ThemeSwitchHost::clearSnapshot()
{
    m_snapshot = QPixmap();
    m_origin.reset();
    m_progress = 0;
    hide();
}

void ThemeSwitchHost::paintEvent(QPaintEvent *)
{
    if (m_snapshot.isNull())
        return;
    QPainter painter(this);
    paintThemeReveal(painter, QRectF(rect()), m_snapshot, m_progress, m_origin);
}

bool ThemeSwitchHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        // A child added while the reveal runs would be stacked above the layer, so the layer is
        // raised again.
        if (event->type() == QEvent::Resize)
            setGeometry(m_content->rect());
        else if (event->type() == QEvent::ChildAdded && isVisible())
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorda
