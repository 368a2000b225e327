#pragma once

#include <QCoroTask>
#include <QImage>
#include <QString>

#include <stdexcept>

namespace vorda {

// The failure of a legacy picture: "Imagem do produto indisponível (<guid>)". It only goes
// to the image's error report; the user sees the placeholder.
class ProductImageUnavailable : public std::runtime_error {
public:
    explicit ProductImageUnavailable(const QString &guid);
};

// A product picture from the older sources, keyed by its GUID: every tile of the same
// product shares one decoded picture through the memory cache.
class LegacyProductImage {
public:
    explicit LegacyProductImage(QString guid) : m_guid(std::move(guid)) {}

    const QString &guid() const { return m_guid; }
    // The memory-cache key.
    QString cacheKey() const { return QStringLiteral("legacy-product:") + m_guid; }
    // "LegacyProductImage(<guid>)"
    QString toString() const { return QStringLiteral("LegacyProductImage(") + m_guid + QLatin1Char(')'); }

    // The picture decoded at decodeWidth: from the memory cache, else fetched through
    // ProductImageFallback. Throws ProductImageUnavailable without bytes or when they are
    // no picture.
    QCoro::Task<QImage> load(int decodeWidth) const;
    // The decoded picture when the memory cache has it (a null image otherwise).
    QImage cached(int decodeWidth) const;

    friend bool operator==(const LegacyProductImage &, const LegacyProductImage &) = default;

private:
    QString m_guid;
};

inline size_t qHash(const LegacyProductImage &image, size_t seed = 0)
{
    return qHash(image.guid(), seed);
}

} // namespace vorda
