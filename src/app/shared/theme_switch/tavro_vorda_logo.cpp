/*
 * Draws one image asset centred in a square, with an optional animated zoom. load() decodes the
 * asset for the current size and screen ratio, and paintEvent() only fits and scales the result.
 * The scale asked for and the scale drawn are kept apart, so that the animation can move the
 * second towards the first.
 */
#include "app/shared/theme_switch/tavro_vorda_logo.h"

#include <QImageReader>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

// Kept outside the namespace because Q_INIT_RESOURCE declares an external function and does not
// link when used inside one.
static void initLogoResources()
{
    Q_INIT_RESOURCE(theme_switch);
}

namespace vorda {

TavroVordaLogo::TavroVordaLogo(qreal size, QWidget *parent, const QString &asset)
    : QWidget(parent)
    , m_size(size)
    , m_asset(asset)
{
    initLogoResources();
    setObjectName(QStringLiteral("TavroVordaLogo"));
    setAccessibleName(QStringLiteral("Tavro Vorda"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    load();
}

void TavroVordaLogo::setLogoSize(qreal size)
{
    m_size = size;
    load();
    updateGeometry();
    update();
}

void TavroVordaLogo::setScale(qreal scale)
{
    m_scale = scale;
    // A missing animation or a zero duration has no frames to deliver the value, so it is applied
    // here.
    if (!m_scaleAnimation || m_scaleAnimation->duration() <= 0) {
        m_shownScale = scale;
        update();
        return;
    }
    // A new value while one runs starts from where the drawing is now.
    m_scaleAnimation->stop();
    m_scaleAnimation->setStartValue(m_shownScale);
    m_scaleAnimation->setEndValue(scale);
    m_scaleAnimation->start();
}

void TavroVordaLogo::setScaleAnimation(std::chrono::milliseconds duration, const QEasingCurve &curve)
{
    if (!m_scaleAnimation) {
        m_scaleAnimation = new QVariantAnimation(this);
        // Connected once, when the animation is created; later calls change only its duration and
        // curve.
        connect(m_scaleAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_shownScale = value.toReal();
            update();
        });
    }
    m_scaleAnimation->setDuration(int(duration.count()));
    m_scaleAnimation->setEasingCurve(curve);
}

void TavroVordaLogo::load()
{
    // Decoded at the width it is shown with, in device pixels.
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const int width = int(std::lround(m_size * ratio));
    QImageReader reader(m_asset);
    const QSize full = reader.size();
    // With size 44 and ratio 1.5 the width is 66, so a 400 × 200 asset is decoded at 66 × 33. If
    // the reader cannot tell the size beforehand, the image is decoded whole and paintEvent()
    // scales it down.
    if (full.isValid() && width > 0)
        reader.setScaledSize(full.scaled(width, width, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    m_image = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    if (!m_image.isNull())
        m_image.setDevicePixelRatio(ratio);
}

QSize TavroVordaLogo::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void TavroVordaLogo::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_size, m_size);
    // Moving the centre to the origin and back makes the zoom grow evenly on all sides instead of
    // from the top left corner.
    painter.translate(square.center());
    painter.scale(m_shownScale, m_shownScale);
    painter.translate(-square.center());
    // Back to logical pixels: 66 × 33 at ratio 1.5 is 44 × 22, which in a 44 square is drawn from
    // y = 11.
    const QSizeF shown = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    const QSizeF fit = shown.scaled(square.size(), Qt::KeepAspectRatio);
    const QRectF target(square.center() - QPointF(fit.width() / 2, fit.height() / 2), fit);
    painter.drawPixmap(target, m_image, QRectF(m_image.rect()));
}

} // namespace vorda
