#pragma once

// The product pictures the fake back office serves (tests/fakes/data/imagens.json): their
// ids, the route that serves them and how a test tells them apart by colour.

#include <QColor>
#include <QImage>
#include <QString>
#include <QtGlobal>

namespace vorda::test::image_fixtures {

// Served by the v2 route (orange picture).
inline const QString kV2Guid = QStringLiteral("6f1c2a9e-0b7d-4e51-9a3c-5d2e8b7f1a01");
// Served as base64 (green picture).
inline const QString kBase64Guid = QStringLiteral("6f1c2a9e-0b7d-4e51-9a3c-5d2e8b7f1a02");
// Served as a static file (blue picture).
inline const QString kStaticGuid = QStringLiteral("6f1c2a9e-0b7d-4e51-9a3c-5d2e8b7f1a03");
// Known nowhere.
inline const QString kMissingGuid = QStringLiteral("6f1c2a9e-0b7d-4e51-9a3c-5d2e8b7f1a99");
inline const QString kApiPath = QStringLiteral("/sistema/imagem/buscaImagem");

inline const QColor kGreen(0x16, 0xa3, 0x4a);
inline const QColor kBlue(0x25, 0x63, 0xeb);

// Within what JPEG compression changes in a plain colour.
inline bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

// The colour in the middle of a picture; the fixtures are one colour each.
inline QColor centreOf(const QImage &image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace vorda::test::image_fixtures
