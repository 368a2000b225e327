/*
 * Renders SVG assets from the program's resources into images, painters and widgets, tinted when a
 * filter is given. All drawing goes through image(), which settles the size, parses the asset,
 * renders it at device pixels and lays the colour over it. paint() draws that image into a
 * rectangle, and the widget's paint event calls paint(). No rendered image is kept, so each
 * repaint renders again.
 */
#include "design/theme/svg_gen_image.h"

#include <QPaintEvent>
#include <QSvgRenderer>

#include <cmath>

// Registered by hand, outside any namespace: a library linked statically does not register
// its resources by itself, and registering again when it does is harmless.
static void initDesignIconResources()
{
    Q_INIT_RESOURCE(design_icons);
}

namespace vorda {

namespace {

void ensureResources()
{
    // The static's initialiser runs once, even when several threads arrive together.
    static const bool done = [] {
        initDesignIconResources();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QString SvgGenImage::resourcePath() const
{
    return QStringLiteral(":/") + m_path;
}

bool SvgGenImage::isValid() const
{
    ensureResources();
    return QSvgRenderer(resourcePath()).isValid();
}

QSizeF SvgGenImage::defaultSize() const
{
    ensureResources();
    QSvgRenderer renderer(resourcePath());
    return renderer.isValid() ? renderer.viewBoxF().size() : QSizeF();
}

QSizeF SvgGenImage::resolvedSize(std::optional<qreal> width, std::optional<qreal> height) const
{
    if (width && height)
        return {*width, *height};
    const QSizeF own = defaultSize();
    // Also keeps the divisions below from dividing by zero; a missing side becomes 0 and image()
    // then returns a null image.
    if (own.isEmpty())
        return {width.value_or(0), height.value_or(0)};
    // For a viewBox of 40 by 20, a width of 60 alone gives a height of 60 * 20 / 40 = 30.
    if (width)
        return {*width, *width * own.height() / own.width()};
    if (height)
        return {*height * own.width() / own.height(), *height};
    return own;
}

void SvgGenImage::paint(QPainter &painter, const QRectF &target,
                        const std::optional<ColorFilter> &colorFilter) const
{
    if (target.isEmpty())
        return;
    // Rendering at the device's own ratio keeps the picture sharp on dense screens.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage picture = image(colorFilter, target.width(), target.height(), dpr);
    painter.drawImage(target, picture);
}

QImage SvgGenImage::image(const std::optional<ColorFilter> &colorFilter, std::optional<qreal> width,
                          std::optional<qreal> height, qreal devicePixelRatio) const
{
    ensureResources();
    const QSizeF size = resolvedSize(width, height);
    // Rounded up so that a fraction of a pixel is not cut off: 18 at a ratio of 1.25 is 22.5 and
    // becomes 23.
    const QSize pixels(int(std::ceil(size.width() * devicePixelRatio)),
                       int(std::ceil(size.height() * devicePixelRatio)));
    if (pixels.isEmpty())
        return {};
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath());
    // An asset that does not parse leaves a transparent image of the requested size, not a null
    // one.
    if (renderer.isValid()) {
        // The picture keeps its proportions inside the box, centred.
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        if (colorFilter) {
            // Must follow the render: source-in keeps the alpha already drawn, so clear pixels
            // stay clear although the whole rectangle is filled.
            painter.setCompositionMode(colorFilter->blendMode);
            painter.fillRect(out.rect(), colorFilter->color);
        }
    }
    // Set after painting, because the code above works in raw pixels; set earlier, the painter
    // would scale its coordinates by the ratio.
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

SvgPicture *SvgGenImage::svg(const std::optional<ColorFilter> &colorFilter, std::optional<qreal> width,
                             std::optional<qreal> height, QWidget *parent) const
{
    // The size is settled here once; without a parent the caller owns the widget.
    return new SvgPicture(*this, colorFilter, resolvedSize(width, height), parent);
}

SvgPicture::SvgPicture(SvgGenImage image, std::optional<ColorFilter> colorFilter, QSizeF size,
                       QWidget *parent)
    : QWidget(parent), m_image(std::move(image)), m_colorFilter(std::move(colorFilter)), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SvgPicture::setColorFilter(std::optional<ColorFilter> colorFilter)
{
    m_colorFilter = std::move(colorFilter);
    update();
}

QSize SvgPicture::sizeHint() const
{
    return QSize(int(std::ceil(m_size.width())), int(std::ceil(m_size.height())));
}

void SvgPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The picture keeps its size if the widget is larger: 24 wide in 40 starts at 8.
    const QRectF box((width() - m_size.width()) / 2, (height() - m_size.height()) / 2, m_size.width(),
                     m_size.height());
    m_image.paint(painter, box, m_colorFilter);
}

namespace Assets::icons {
QList<SvgGenImage> values()
{
    return {creditCard, money, pix, bankSlip, ticket, other};
}
} // namespace Assets::icons

} // namespace vorda
