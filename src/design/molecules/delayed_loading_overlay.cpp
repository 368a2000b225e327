/*
 * Waits out a delay before it dims its area and fades in a loading card. The first show starts a
 * single-shot timer, whose timeout calls reveal; that places the card, shows it and starts the
 * fade. Each step of the fade writes one opacity, which the card's effect and the scrim in
 * paintEvent share, so both appear together. From then on a resize centres the card again.
 */
#include "design/molecules/delayed_loading_overlay.h"

#include "design/molecules/loading_view.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_metrics.h"
#include "design/theme/tavro_theme_context.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace vorda {

namespace {
// Limits the visible box without its shadow; placeCard adds the shadow's width to it.
constexpr int kCardMaxWidth = 360;

// The card: surface, hairline border, radius 10 and the floating shadow around it.
class LoadingCard : public QWidget
{
public:
    explicit LoadingCard(QWidget *parent) : QWidget(parent)
    {
        // The shadow is painted inside this widget, so the margins first make room for it and then
        // add 20 at the sides and 16 above and below as the box's padding. Fractions are rounded
        // up so the content doesn't creep towards the border.
        const QMarginsF shadow = AppShadows::extent(AppShadows::floating());
        setContentsMargins(int(std::ceil(shadow.left())) + 20, int(std::ceil(shadow.top())) + 16,
                           int(std::ceil(shadow.right())) + 20, int(std::ceil(shadow.bottom())) + 16);
        followThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The same extent that the constructor reserved, taken off again to find the visible box.
        const QRectF box = QRectF(rect()).marginsRemoved(AppShadows::extent(AppShadows::floating()));
        AppShadows::paint(p, box, 10, AppShadows::floating());
        paint(p, box, t);
    }

private:
    static void paint(QPainter &p, const QRectF &box, const TavroThemeContext &t)
    {
        p.setPen(QPen(t.hairline(), 1));
        p.setBrush(t.colors().surface);
        // A pen 1 wide is centred on its path: moving the path in by half a pixel keeps the whole
        // border inside the box.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};
} // namespace

DelayedLoadingOverlay::DelayedLoadingOverlay(std::chrono::milliseconds delay, QWidget *parent)
    : QWidget(parent)
    , m_delay(delay)
    , m_timer(new QTimer(this))
    , m_fade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("delayedLoadingOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    // Takes the keyboard so nothing below it is typed into while it waits.
    setFocusPolicy(Qt::StrongFocus);
    followThemeChanges(this);

    m_card = new LoadingCard(this);
    m_card->setObjectName(QStringLiteral("loadingCard"));
    auto *row = new QHBoxLayout(m_card);
    row->setSpacing(12);
    row->addWidget(new AppSpinner(22, 2.5, m_card), 0, Qt::AlignVCenter);
    m_text = new ThemedText(QStringLiteral("Carregando..."), [](const TavroThemeContext &t) {
        return t.textStyles().bodyMedium.withWeight(600).withColor(t.colors().onSurface);
    }, m_card);
    m_text->setMaxLines(2);
    row->addWidget(m_text, 1, Qt::AlignVCenter);
    // Fades the card with everything in it, spinner and text included, which a painter opacity in
    // the card's own paintEvent would not do.
    auto *cardOpacity = new QGraphicsOpacityEffect(m_card);
    cardOpacity->setOpacity(0);
    m_card->setGraphicsEffect(cardOpacity);
    m_card->hide();

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &DelayedLoadingOverlay::reveal);
    m_fade->setDuration(150);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this, cardOpacity](const QVariant &v) {
        m_opacity = v.toDouble();
        cardOpacity->setOpacity(m_opacity);
        update();
    });
}

QString DelayedLoadingOverlay::cardText() const
{
    return m_text->text();
}

QColor DelayedLoadingOverlay::scrimColor() const
{
    // The first byte is alpha, which fromRgba keeps: 0x66 is 102 of 255, about 40 %, and 0x24 is
    // 36 of 255, about 14 %. paintEvent multiplies this by the fade.
    return TavroThemeContext::of(this).isDarkTheme() ? QColor::fromRgba(0x66000000)
                                                     : QColor::fromRgba(0x24101828);
}

void DelayedLoadingOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Showing the overlay again neither restarts the delay nor plays the fade a second time.
    if (m_started)
        return;
    m_started = true;
    m_timer->start(m_delay);
}

void DelayedLoadingOverlay::reveal()
{
    if (m_visible || !isVisible())
        return;
    m_visible = true;
    // Placed before it is shown, since resizeEvent leaves the card alone until m_visible is set.
    placeCard();
    m_card->show();
    m_fade->start();
    update();
}

void DelayedLoadingOverlay::placeCard()
{
    const QMarginsF shadow = AppShadows::extent(AppShadows::floating());
    // The card's widget includes its shadow, so the limit has to grow by it: with shadow sides of
    // 24 and 24 the widget may be 408 wide for a box of 360. The overlay's own width still caps
    // it.
    const int extra = int(std::ceil(shadow.left() + shadow.right()));
    const int maxWidth = kCardMaxWidth + extra;
    QSize size = m_card->sizeHint();
    size.setWidth(qMin(qMin(size.width(), maxWidth), width()));
    // The width is settled first because a narrower card may wrap its text and need more height.
    // totalHeightForWidth counts the card's contents margins too, which heightForWidth would leave
    // out.
    if (m_card->layout() && m_card->layout()->hasHeightForWidth())
        size.setHeight(m_card->layout()->totalHeightForWidth(size.width()));
    QRect placed(QPoint(), size);
    placed.moveCenter(rect().center());
    m_card->setGeometry(placed);
}

void DelayedLoadingOverlay::resizeEvent(QResizeEvent *)
{
    if (m_visible)
        placeCard();
}

void DelayedLoadingOverlay::paintEvent(QPaintEvent *)
{
    if (!m_visible || m_opacity <= 0)
        return;
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.fillRect(rect(), scrimColor());
}

} // namespace vorda
