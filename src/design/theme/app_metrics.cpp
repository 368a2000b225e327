#include "design/theme/app_metrics.h"

#include "design/theme/color_scheme.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vorda {

BoxShadows AppShadows::glow(const QColor &color)
{
    return {BoxShadow{withOpacity(color, 0.16), QPointF(0, 0), 0, 3}};
}

BoxShadows AppShadows::raisedLight()
{
    return {BoxShadow{argb(0x0F101828), QPointF(0, 1), 2, 0},
            BoxShadow{argb(0x0A101828), QPointF(0, 1), 3, 0}};
}

BoxShadows AppShadows::raisedDark()
{
    return {BoxShadow{argb(0x66000000), QPointF(0, 1), 2, 0}};
}

BoxShadows AppShadows::floating()
{
    return {BoxShadow{argb(0x14101828), QPointF(0, 4), 12, 0}};
}

QMarginsF AppShadows::extent(const BoxShadows &shadows)
{
    QMarginsF m;
    for (const BoxShadow &s : shadows) {
        const qreal reach = s.blurRadius + s.spreadRadius;
        m.setLeft(std::max(m.left(), reach - s.offset.x()));
        m.setRight(std::max(m.right(), reach + s.offset.x()));
        m.setTop(std::max(m.top(), reach - s.offset.y()));
        m.setBottom(std::max(m.bottom(), reach + s.offset.y()));
    }
    return QMarginsF(std::ceil(m.left()), std::ceil(m.top()), std::ceil(m.right()), std::ceil(m.bottom()));
}

QMarginsF AppShadows::extent(const QList<BoxShadows> &alternatives)
{
    QMarginsF m;
    for (const BoxShadows &shadows : alternatives) {
        const QMarginsF e = extent(shadows);
        m = QMarginsF(std::max(m.left(), e.left()), std::max(m.top(), e.top()),
                      std::max(m.right(), e.right()), std::max(m.bottom(), e.bottom()));
    }
    return m;
}

namespace {

// One-dimensional Gaussian blur of `count` lines of `length` samples, `stride` apart inside a
// line and `step` apart between lines. Lines equal to the line before reuse its result: the
// straight middle of a box gives the same line again and again.
void blurLines(const float *src, float *dst, int count, int length, int stride, int step,
               const std::vector<float> &kernel)
{
    const int reach = static_cast<int>(kernel.size()) / 2;
    for (int line = 0; line < count; ++line) {
        const float *in = src + line * step;
        float *out = dst + line * step;
        if (line > 0) {
            const float *prevIn = in - step;
            bool same = true;
            for (int i = 0; i < length && same; ++i)
                same = in[i * stride] == prevIn[i * stride];
            if (same) {
                const float *prevOut = out - step;
                for (int i = 0; i < length; ++i)
                    out[i * stride] = prevOut[i * stride];
                continue;
            }
        }
        for (int i = 0; i < length; ++i) {
            const int from = std::max(0, i - reach);
            const int to = std::min(length - 1, i + reach);
            float sum = 0;
            for (int j = from; j <= to; ++j)
                sum += in[j * stride] * kernel[j - i + reach];
            out[i * stride] = sum;
        }
    }
}

struct ShadowImage
{
    QImage image;
    qreal pad = 0;   // logical pixels between the image's edge and the shadow's box
    qreal scale = 1; // image pixels per logical pixel
};

// The box's coverage blurred by a Gaussian of deviation blur / 2 (as a CSS box shadow):
// half strength on the box's edge, full strength a blur radius inside, next to nothing a
// blur radius outside.
// The scale a blur is worked out at and how far it reaches, in image pixels. A wide blur is
// worked out at a coarser scale and drawn smoothly enlarged: it looks the same and costs a
// fraction (the dialog's 48 wide shadow).
struct BlurGeometry
{
    qreal scale = 1; // image pixels per logical pixel
    int reach = 1;
};

BlurGeometry blurGeometry(qreal blur, qreal deviceRatio)
{
    const int coarse = std::max(1, static_cast<int>(blur / 2 * deviceRatio / 4));
    const qreal scale = deviceRatio / coarse;
    const qreal sigma = blur / 2 * scale;
    return {scale, std::max(1, static_cast<int>(std::ceil(3 * sigma)))};
}

ShadowImage renderShadow(const QSizeF &size, qreal radius, qreal blur, const QColor &color, qreal deviceRatio)
{
    const BlurGeometry geometry = blurGeometry(blur, deviceRatio);
    const qreal dpr = geometry.scale;
    const qreal sigma = blur / 2 * dpr;
    const int reach = geometry.reach;
    const int w = static_cast<int>(std::ceil(size.width() * dpr)) + 2 * reach;
    const int h = static_cast<int>(std::ceil(size.height() * dpr)) + 2 * reach;

    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawRoundedRect(QRectF(reach, reach, size.width() * dpr, size.height() * dpr), radius * dpr,
                          radius * dpr);
    }

    std::vector<float> kernel(2 * reach + 1);
    float total = 0;
    for (int i = -reach; i <= reach; ++i)
        total += kernel[i + reach] = static_cast<float>(std::exp(-(i * i) / (2 * sigma * sigma)));
    for (float &k : kernel)
        k /= total;

    std::vector<float> a(static_cast<size_t>(w) * h), b(a.size());
    for (int y = 0; y < h; ++y) {
        const uchar *line = mask.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[static_cast<size_t>(y) * w + x] = line[x] / 255.0f;
    }
    blurLines(a.data(), b.data(), h, w, 1, w, kernel); // rows
    blurLines(b.data(), a.data(), w, h, w, 1, kernel); // columns

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float cover = std::clamp(a[static_cast<size_t>(y) * w + x], 0.0f, 1.0f);
            const int alpha = qRound(cover * color.alpha());
            line[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), alpha));
        }
    }
    return {out, reach / dpr, dpr};
}

ShadowImage cachedShadow(const QSizeF &size, qreal radius, qreal blur, const QColor &color, qreal dpr);

// Past the rounded corners and the blur's reach, a box's shadow is the same all along each
// side: the shadow of a long box is put together from a short box's, its middle stretched,
// so a box of a new size (a tile while the window or the sidebar changes its width) costs
// no new blur.
ShadowImage composeShadow(const QSizeF &size, qreal radius, qreal blur, const QColor &color, qreal deviceRatio)
{
    const BlurGeometry geometry = blurGeometry(blur, deviceRatio);
    const int reach = geometry.reach;
    const int corner = static_cast<int>(std::ceil(radius * geometry.scale)) + reach + 1;
    const int core = 2 * corner + 2;
    const int boxWidth = static_cast<int>(std::ceil(size.width() * geometry.scale));
    const int boxHeight = static_cast<int>(std::ceil(size.height() * geometry.scale));
    const bool sliceX = boxWidth > core;
    const bool sliceY = boxHeight > core;
    if (!sliceX && !sliceY)
        return renderShadow(size, radius, blur, color, deviceRatio);
    const QSizeF coreSize(sliceX ? core / geometry.scale : size.width(), sliceY ? core / geometry.scale : size.height());
    const ShadowImage part = cachedShadow(coreSize, radius, blur, color, deviceRatio);
    QImage out(boxWidth + 2 * reach, boxHeight + 2 * reach, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Three bands each way, in image pixels: the ends as they are, the middle stretched.
    const auto bands = [&](bool slice, int partLength, int outLength) {
        const int end = reach + corner;
        if (!slice)
            return std::pair<std::array<int, 4>, std::array<int, 4>>{{0, 0, partLength, partLength},
                                                                       {0, 0, outLength, outLength}};
        return std::pair<std::array<int, 4>, std::array<int, 4>>{{0, end, partLength - end, partLength},
                                                                   {0, end, outLength - end, outLength}};
    };
    const auto [fromX, toX] = bands(sliceX, part.image.width(), out.width());
    const auto [fromY, toY] = bands(sliceY, part.image.height(), out.height());
    QPainter painter(&out);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const QRect source(fromX[i], fromY[j], fromX[i + 1] - fromX[i], fromY[j + 1] - fromY[j]);
            const QRect target(toX[i], toY[j], toX[i + 1] - toX[i], toY[j + 1] - toY[j]);
            if (!source.isEmpty() && !target.isEmpty())
                painter.drawImage(target, part.image, source);
        }
    }
    painter.end();
    return {out, reach / geometry.scale, geometry.scale};
}

// Shadows are painted on every frame of hovers and transitions; their images are kept.
ShadowImage cachedShadow(const QSizeF &size, qreal radius, qreal blur, const QColor &color, qreal dpr)
{
    static QMutex mutex;
    static QCache<QString, ShadowImage> cache(32 * 1024 * 1024);
    const QString key = QString::asprintf("%.2f|%.2f|%.2f|%.2f|%08x|%.2f", size.width(), size.height(), radius,
                                          blur, color.rgba(), dpr);
    QMutexLocker lock(&mutex);
    if (const ShadowImage *hit = cache.object(key))
        return *hit;
    lock.unlock();
    ShadowImage made = composeShadow(size, radius, blur, color, dpr);
    lock.relock();
    cache.insert(key, new ShadowImage(made), static_cast<qsizetype>(made.image.sizeInBytes()));
    return made;
}

} // namespace

void AppShadows::paint(QPainter &painter, const QRectF &box, qreal radius, const BoxShadows &shadows)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (const BoxShadow &s : shadows) {
        const QRectF base = box.translated(s.offset).adjusted(-s.spreadRadius, -s.spreadRadius,
                                                              s.spreadRadius, s.spreadRadius);
        const qreal r = std::max<qreal>(0, radius + s.spreadRadius);
        if (base.isEmpty() || s.color.alpha() == 0)
            continue;
        if (s.blurRadius <= 0) {
            painter.setBrush(s.color);
            painter.drawRoundedRect(base, r, r);
            continue;
        }
        const ShadowImage shadow = cachedShadow(base.size(), r, s.blurRadius, s.color, dpr);
        const QRectF target(base.topLeft() - QPointF(shadow.pad, shadow.pad),
                            QSizeF(shadow.image.size()) / shadow.scale);
        painter.drawImage(target, shadow.image, QRectF(shadow.image.rect()));
    }
    painter.restore();
}

bool AppBreakpoints::isSmallDesktop(const QSize &windowSize)
{
    return windowSize.width() < 1400 || windowSize.height() < 800;
}

bool AppBreakpoints::isSmallDesktop(const QWidget *widget)
{
    const QWidget *window = widget ? widget->window() : nullptr;
    return isSmallDesktop(window ? window->size() : QSize());
}

std::optional<QPointF> widgetCenter(const QWidget *widget)
{
    // A widget in a window not yet shown has a made-up geometry, not a laid-out box.
    if (!widget || !widget->isVisible() || widget->size().isEmpty())
        return std::nullopt;
    return widget->mapToGlobal(QPointF(widget->width() / 2.0, widget->height() / 2.0));
}

} // namespace vorda
