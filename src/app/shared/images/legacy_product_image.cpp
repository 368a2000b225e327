/*
 * Looks a product picture up in the memory cache, else fetches and decodes it through
 * ProductImageFallback, then remembers the result under the same key and width for the next tile.
 * Missing or undecodable bytes end load with an exception, while cached answers a miss with a null
 * image.
 */
#include "app/shared/images/legacy_product_image.h"

#include "app/data/images/product_image_fallback.h"
#include "app/shared/images/network_image_loader.h"

namespace vorda {

ProductImageUnavailable::ProductImageUnavailable(const QString &guid)
    : std::runtime_error(QString(QStringLiteral("Imagem do produto indisponível (") + guid + QLatin1Char(')'))
                             .toStdString())
{
}

QImage LegacyProductImage::cached(int decodeWidth) const
{
    return NetworkImageLoader::cached(cacheKey(), decodeWidth);
}

QCoro::Task<QImage> LegacyProductImage::load(int decodeWidth) const
{
    // Copied before the first wait, so nothing after a co_await reaches back into this object.
    const QString guid = m_guid;
    const QString key = cacheKey();
    QImage image = NetworkImageLoader::cached(key, decodeWidth);
    if (!image.isNull())
        co_return image;
    const std::optional<QByteArray> bytes = co_await ProductImageFallback::fetchLegacy(guid);
    if (!bytes)
        throw ProductImageUnavailable(guid);
    image = co_await NetworkImageLoader::decodeInBackground(*bytes, decodeWidth);
    if (image.isNull())
        throw ProductImageUnavailable(guid);
    NetworkImageLoader::remember(key, decodeWidth, image);
    co_return image;
}

} // namespace vorda
