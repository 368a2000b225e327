#include "app/shared/images/product_image_placeholder.h"

#include "design/theme/app_fonts.h"
#include "design/theme/tavro_theme_context.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace vorda {

ProductImagePlaceholder::ProductImagePlaceholder(bool loading, QWidget *parent)
    : QWidget(parent)
    , m_loading(loading)
{
    followThemeChanges(this);
}

void ProductImagePlaceholder::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    update();
}

QColor ProductImagePlaceholder::contentColor(bool loading, const QWidget *widget)
{
    QColor color = TavroThemeContext::of(widget).colors().onSurface;
    // The alpha ends up in the pixmap's cache key through rgba(), so the loading and the final
    // look are kept apart.
    color.setAlphaF(loading ? 0.2 : 0.35);
    return color;
}

namespace {

QFont captionFont()
{
    QFont text(kAppFontFamily);
    text.setPixelSize(9);
    text.setWeight(QFont::DemiBold);
    text.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return text;
}

// The ring, camera and caption in one colour, drawn once per colour and pixel ratio: a grid
// paints the same placeholder on every tile without a picture.
QPixmap placeholderContent(const QColor &color, qreal pixelRatio)
{
    static QHash<QPair<QRgb, int>, QPixmap> cache;
    // The ratio is keyed in whole hundredths, 1.25 as 125, so tiny floating-point differences do
    // not make new entries.
    const QPair<QRgb, int> key(color.rgba(), qRound(pixelRatio * 100));
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const QFont text = captionFont();
    const QFontMetricsF metrics(text);
    const QString caption = QStringLiteral("SEM IMAGEM");
    // Wide enough for the 40 ring or the caption, whichever is wider, plus 4 spare; the height is
    // ring, a gap of 6 and the caption line.
    const QSizeF size(std::ceil(std::max<qreal>(40, metrics.horizontalAdvance(caption)) + 4),
                      std::ceil(40 + 6 + metrics.height()));
    QPixmap pixmap((size * pixelRatio).toSize());
    // Has to be set before the painter starts: from then on drawing is in logical units, so at
    // ratio 2 a 40 unit ring covers 80 real pixels and stays sharp.
    pixmap.setDevicePixelRatio(pixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(size.width() / 2 - 20, 0, 40, 40);
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the outline, so moving in by 1 keeps the stroke inside the
    // 40x40 box instead of being cut off at the pixmap's top edge.
    painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
    painter.setFont(iconFont(20));
    painter.drawText(ring, Qt::AlignCenter, QStringLiteral("photo_camera"));
    painter.setFont(text);
    painter.drawText(QRectF(0, ring.bottom() + 6, size.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     caption);
    painter.end();
    cache.insert(key, pixmap);
    return pixmap;
}

} // namespace

void ProductImagePlaceholder::paint(QPainter &painter, const QRectF &rect, bool loading,
                                    const QWidget *widget, qreal opacity)
{
    if (opacity <= 0)
        return;
    painter.save();
    // This replaces the opacity the painter came with rather than multiplying it; restore brings
    // the caller's value back.
    painter.setOpacity(opacity);
    const TavroThemeContext theme = TavroThemeContext::of(widget);
    painter.fillRect(rect, theme.panelColor());
    const qreal pixelRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap content = placeholderContent(contentColor(loading, widget), pixelRatio);
    const QSizeF size = content.deviceIndependentSize();
    // Repeats the height sum of placeholderContent without rounding up, so the two have to change
    // together or the column drifts off centre.
    const qreal columnHeight = 40 + 6 + QFontMetricsF(captionFont()).height();
    const qreal top = rect.center().y() - columnHeight / 2;
    painter.drawPixmap(QPointF(rect.center().x() - size.width() / 2, top), content);
    painter.restore();
}

void ProductImagePlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_loading, this);
}

} // namespace vorda
