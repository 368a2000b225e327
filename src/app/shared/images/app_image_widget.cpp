/*
 * Shows one picture from a local file, from the network or from the legacy source, with a
 * placeholder while there is none. Each change of address or decode width goes through reload,
 * which tries the cache first and otherwise starts a background task that ends in showPicture or
 * showPlaceholder. Every reload raises m_generation, and a task whose number no longer matches
 * drops its result, so a slow old load cannot replace a newer picture. paintEvent decides by
 * m_picture alone whether to draw the picture or just the placeholder.
 */
#include "app/shared/images/app_image_widget.h"

#include "app/core/state/global_notifier.h"
#include "app/core/utils/launch_task.h"
#include "app/data/images/image_source.h"
#include "app/data/images/product_image_fallback.h"
#include "app/shared/images/legacy_product_image.h"
#include "app/shared/images/network_image_loader.h"
#include "app/shared/images/product_image_placeholder.h"
#include "design/theme/tavro_theme_context.h"

#include <QPainter>
#include <QVariantAnimation>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("AppImageWidget");

// The picture fades in over 150 ms while the placeholder fades out over 1 s.
constexpr int kPictureFadeMs = 150;
constexpr int kPlaceholderFadeMs = 1000;

bool isWebAddress(const QString &address)
{
    return address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"));
}

// Fetches and decodes a picture of the image service; done runs unless the widget went.
QCoro::Task<void> loadNetwork(QPointer<AppImageWidget> widget, QString url, int decodeWidth,
                              std::function<void(bool ok, const QImage &)> done)
{
    QImage image;
    try {
        image = co_await NetworkImageLoader::fetchDecoded(url, decodeWidth);
    } catch (...) {
        // A failed fetch becomes a null image, so done still runs and can choose the fallback.
        image = QImage();
    }
    if (!widget)
        co_return;
    // The picture is cached before done checks the generation, so a result that comes too late for
    // this widget still serves a later request for the same address and width.
    if (!image.isNull())
        NetworkImageLoader::remember(url, decodeWidth, image);
    done(!image.isNull(), image);
}

} // namespace

AppImageWidget::AppImageWidget(QWidget *parent)
    : QWidget(parent)
{
    followThemeChanges(this);
    // The animation runs linearly from 0 to 1000 in 1000 ms, so its current value is the elapsed
    // time in milliseconds, which is how paintEvent reads it.
    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(double(kPlaceholderFadeMs));
    m_fade->setDuration(kPlaceholderFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        m_fading = false;
        update();
    });
}

AppImageWidget::AppImageWidget(std::optional<QString> address, Fit fit, int decodeWidth, QWidget *parent)
    : AppImageWidget(parent)
{
    // Set directly and not through the setters, so that construction starts a single load, with
    // the right width.
    m_fit = fit;
    m_decodeWidth = decodeWidth;
    setAddress(std::move(address));
}

void AppImageWidget::setAddress(std::optional<QString> address)
{
    // There is no test for an equal address: setting the same one again runs the load again.
    m_address = std::move(address);
    reload();
}

void AppImageWidget::setFit(Fit fit)
{
    // The fit is applied while painting, so a repaint is enough; the decode width, in contrast, is
    // part of the cache key and needs a reload.
    m_fit = fit;
    update();
}

void AppImageWidget::setDecodeWidth(int width)
{
    if (m_decodeWidth == width)
        return;
    m_decodeWidth = width;
    reload();
}

void AppImageWidget::setShown(Shown shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged(shown);
}

void AppImageWidget::showPlaceholder(bool loading)
{
    // Clearing the picture is what makes paintEvent take its placeholder branch.
    m_picture = QImage();
    m_fading = false;
    m_fade->stop();
    setShown(loading ? Shown::loadingPlaceholder : Shown::placeholder);
    update();
}

void AppImageWidget::showPicture(const QImage &image, bool fadeIn)
{
    m_picture = image;
    // start() has no effect on a running animation, so it is stopped first to make a new fade
    // begin at 0.
    m_fade->stop();
    m_fading = fadeIn;
    if (fadeIn)
        m_fade->start();
    setShown(Shown::picture);
    update();
}

void AppImageWidget::reload()
{
    // Raised even when the address is empty, so that clearing the address also invalidates a load
    // still under way.
    const quint64 generation = ++m_generation;
    if (!m_address || m_address->isEmpty()) {
        showPlaceholder(false);
        return;
    }
    const QString address = *m_address;

    // Web addresses never take this branch, even with local images switched on. Any other address
    // takes it when that setting is on or when it looks like a local path.
    if (!isWebAddress(address) && (globalNotifier().isLocalImages() || ImageSource::isLocalPath(address))) {
        const QImage image = NetworkImageLoader::cached(address, m_decodeWidth);
        if (!image.isNull()) {
            showPicture(image, false);
            return;
        }
        // The folder may be a network share: the file is read and decoded off the UI thread.
        showPlaceholder(true);
        // The lambda captures nothing and gets everything as parameters: the closure is gone when
        // reload returns, while the parameters live on in the coroutine's frame.
        auto load = [](QPointer<AppImageWidget> self, quint64 generation, QString path, int width) -> QCoro::Task<void> {
            const QImage read = co_await NetworkImageLoader::loadFile(path, width);
            NetworkImageLoader::remember(path, width, read);
            if (!self || self->m_generation != generation)
                co_return;
            if (read.isNull())
                self->showPlaceholder(false);
            else
                self->showPicture(read, false);
        };
        launchTask(load(QPointer<AppImageWidget>(this), generation, address, m_decodeWidth), kTag);
        return;
    }

    const std::optional<QString> guid = ImageSource::guidFromUrl(address);
    // The image is already marked as missing, so the request is skipped and the legacy picture is
    // used at once.
    if (guid && ProductImageFallback::isV2Missing(*guid)) {
        showLegacy(*guid);
        return;
    }

    const QImage cached = NetworkImageLoader::cached(address, m_decodeWidth);
    if (!cached.isNull()) {
        showPicture(cached, false);
        return;
    }
    showPlaceholder(true);
    QPointer<AppImageWidget> self(this);
    launchTask(loadNetwork(self, address, m_decodeWidth,
                           [self, generation, guid](bool ok, const QImage &image) {
                               if (!self || self->m_generation != generation)
                                   return;
                               if (ok) {
                                   self->showPicture(image, true);
                               } else if (guid) {
                                   // Marked before falling back, so that the check above can send
                                   // a later reload straight to the legacy picture. An address
                                   // without a guid has no such fallback and ends at the
                                   // placeholder.
                                   ProductImageFallback::markV2Missing(*guid);
                                   self->showLegacy(*guid);
                               } else {
                                   self->showPlaceholder(false);
                               }
                           }),
               kTag);
}

// Works within the current reload: it reads m_generation without raising it, so the next reload
// cancels this load as well. After a failed network load the picture is already null and the
// loading placeholder stays; when reload comes here directly, an earlier picture may still be on
// screen.
void AppImageWidget::showLegacy(const QString &guid)
{
    const LegacyProductImage legacy(guid);
    const QImage ready = legacy.cached(m_decodeWidth);
    if (!ready.isNull()) {
        showPicture(ready, false);
        return;
    }
    // The previous frame stays on screen while the new one loads.
    if (m_picture.isNull())
        showPlaceholder(true);
    const quint64 generation = m_generation;
    QPointer<AppImageWidget> self(this);
    // legacy is passed by value because the local object is gone before the load ends.
    auto load = [](QPointer<AppImageWidget> self, quint64 generation, LegacyProductImage legacy,
                   int width) -> QCoro::Task<void> {
        QImage image;
        try {
            image = co_await legacy.load(width);
        } catch (...) {
            image = QImage();
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (image.isNull())
            self->showPlaceholder(false);
        else
            self->showPicture(image, false);
    };
    launchTask(load(self, generation, legacy, m_decodeWidth), kTag);
}

void AppImageWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF area = rect();
    if (m_picture.isNull()) {
        ProductImagePlaceholder::paint(painter, area, m_shown == Shown::loadingPlaceholder, this);
        return;
    }
    // Without a fade the elapsed time counts as the full 1000, which skips the placeholder and
    // gives the picture opacity 1.
    const qreal elapsed = m_fading ? m_fade->currentValue().toDouble() : kPlaceholderFadeMs;
    if (elapsed < kPlaceholderFadeMs) {
        // Ease-out for the placeholder going, ease-in for the picture coming.
        const QEasingCurve out(QEasingCurve::OutCubic);
        // Drawn before the picture, so it lies beneath. At 75 ms the value passed is 0.925 cubed,
        // about 0.79, while the picture has 0.5 cubed = 0.125; from 150 ms the picture is fully
        // opaque and the placeholder fades on behind it.
        ProductImagePlaceholder::paint(painter, area, true, this, 1 - out.valueForProgress(elapsed / kPlaceholderFadeMs));
    }
    const QEasingCurve in(QEasingCurve::InCubic);
    painter.setOpacity(in.valueForProgress(qMin(1.0, elapsed / kPictureFadeMs)));

    const QSizeF imageSize = m_picture.size();
    // For a picture of 400 by 200 in an area of 100 by 100, cover gives 200 by 100, centred from x
    // = -50 to 150, and the clip below cuts off both sides. Otherwise it gives 100 by 50, with a
    // band of 25 left free above and below.
    QSizeF drawn = imageSize.scaled(area.size(), m_fit == Fit::cover ? Qt::KeepAspectRatioByExpanding
                                                                     : Qt::KeepAspectRatio);
    QRectF target(QPointF(), drawn);
    target.moveCenter(area.center());
    painter.setClipRect(area);
    painter.drawImage(target, m_picture);
}

} // namespace vorda
