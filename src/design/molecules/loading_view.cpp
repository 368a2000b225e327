/*
 * Draws a turning arc and, in a second widget, centres it over an optional message. A timer
 * advances the spinner's angle and asks for a repaint, and paintEvent turns that angle into the
 * arc's start. The timer follows the show and hide events, so a hidden spinner causes no wake-ups.
 */
#include "design/molecules/loading_view.h"

#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme_context.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vorda {

AppSpinner::AppSpinner(qreal size, qreal stroke, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_stroke(stroke)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("appSpinner"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks pass through to what lies behind the spinner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followThemeChanges(this);
    m_timer->setInterval(33);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // 12 degrees every 33 ms is 30 steps to a turn, about one second. The remainder keeps the
        // angle within 0 to 359.
        m_angle = (m_angle + 12) % 360;
        update();
    });
}

void AppSpinner::setColor(std::optional<QColor> color)
{
    m_color = color;
    update();
}

QSize AppSpinner::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void AppSpinner::paintEvent(QPaintEvent *)
{
    // Without a colour of its own the spinner takes the theme's primary, looked up at each paint.
    const QColor color = m_color.value_or(TavroThemeContext::of(this).colors().primary);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal half = m_stroke / 2;
    // The pen is centred on the circle, so the circle is drawn in by half a stroke: size 40 with
    // stroke 3 gives a circle of 37 at 1.5, whose outer edge just touches 0 and 40.
    const QRectF circle(half, half, m_size - m_stroke, m_size - m_stroke);
    QPen pen(color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // A quarter-to-three-quarter arc that turns.
    p.drawArc(circle, -m_angle * 16, 270 * 16);
}

void AppSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void AppSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

LoadingView::LoadingView(const std::optional<QString> &message, bool compact, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loadingView"));
    auto *column = new QVBoxLayout(this);
    const int pad = compact ? 16 : 24;
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);
    // This stretch and its twin at the end share the spare height, which centres the spinner and
    // message as one group.
    column->addStretch(1);
    m_spinner = compact ? new AppSpinner(26, 2.5, this) : new AppSpinner(40, 3, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    if (message) {
        // The gap belongs to the message, so a spinner alone stays exactly centred.
        column->addSpacing(compact ? 12 : 16);
        m_message = new ThemedText(*message, [](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withWeight(500).withColor(t.textMuted());
        }, this);
        m_message->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_message, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

QString LoadingView::message() const
{
    return m_message ? m_message->text() : QString();
}

} // namespace vorda
