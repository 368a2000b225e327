/*
 * Checks how SVG icons turn into images: tinting, sizing, a missing asset, and the widget that
 * shows one. coverage() counts the fully opaque pixels and those off the expected colour, while
 * alphaOf() takes the transparency alone, so colour and shape are judged apart. The tint test runs
 * over Assets::icons::values(), so an icon added to that list is tested without a new row here.
 * Plain images need no window; the last test shows a real widget and grabs what it paints.
 */
#include "design/theme/svg_gen_image.h"

#include <QtTest>

using namespace vorda;

namespace {

struct Coverage
{
    int opaque = 0;     // pixels fully covered
    int offColour = 0;  // fully covered pixels of another colour
};

// Only pixels with alpha 255 are judged, so the half-transparent ones along smooth edges count
// neither as covered nor as wrong.
Coverage coverage(const QImage &image, QRgb colour)
{
    Coverage c;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb p = argb.pixel(x, y);
            if (qAlpha(p) != 255)
                continue;
            ++c.opaque;
            // Both sides drop their alpha byte here, so only red, green and blue are compared.
            if ((p & 0xFFFFFF) != (colour & 0xFFFFFF))
                ++c.offColour;
        }
    }
    return c;
}

// Format_Alpha8 holds one byte for a pixel, but QImage pads rows to four bytes. Reading width
// times height bytes in one run therefore needs a width divisible by four, as 24 and 56 are.
// QByteArray copies the bytes before the temporary image goes away.
QByteArray alphaOf(const QImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.convertToFormat(QImage::Format_Alpha8).constBits()),
                      image.width() * image.height());
}

} // namespace

class TestSvgGenImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsInFilterColour_data();
    void drawsInFilterColour();
    void iconsAreDistinct();
    void sizes();
    void missingAssetDrawsNothing();
    void pictureControl();
};

void TestSvgGenImage::drawsInFilterColour_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRgb>("colour");
    for (const SvgGenImage &icon : Assets::icons::values()) {
        QTest::addRow("%s 24", qPrintable(icon.path())) << icon.path() << 24 << 24 << QRgb(0xFF4F46E5);
        QTest::addRow("%s 56x40", qPrintable(icon.path())) << icon.path() << 56 << 40 << QRgb(0xFF16A34A);
    }
}

void TestSvgGenImage::drawsInFilterColour()
{
    QFETCH(QString, path);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRgb, colour);
    const SvgGenImage icon(path);
    QVERIFY(icon.isValid());
    QCOMPARE(icon.defaultSize(), QSizeF(24, 24));

    const QImage tinted = icon.image(ColorFilter{QColor::fromRgba(colour)}, width, height);
    QCOMPARE(tinted.size(), QSize(width, height));
    const Coverage c = coverage(tinted, colour);
    // A real shape, neither empty nor a filled square, all in the filter colour.
    QVERIFY2(c.opaque > width * height / 20, qPrintable(QString::number(c.opaque)));
    // With the lower bound this leaves 29 to 517 opaque pixels for a 24 by 24 icon (576 / 20 = 28
    // and 576 * 9 / 10 = 518).
    QVERIFY2(c.opaque < width * height * 9 / 10, qPrintable(QString::number(c.opaque)));
    QCOMPARE(c.offColour, 0);

    // Source-in keeps the picture's own shape: only the colour changes.
    const QImage plain = icon.image(std::nullopt, width, height);
    QCOMPARE(alphaOf(tinted), alphaOf(plain));
    // Without a filter the assets' opaque pixels are expected to be pure black.
    QVERIFY(coverage(plain, 0xFF000000).offColour == 0);
}

void TestSvgGenImage::iconsAreDistinct()
{
    QList<QByteArray> shapes;
    for (const SvgGenImage &icon : Assets::icons::values()) {
        const QByteArray shape = alphaOf(icon.image(ColorFilter{Qt::black}, 24, 24));
        QVERIFY2(!shapes.contains(shape), qPrintable(icon.path()));
        shapes << shape;
    }
    QCOMPARE(Assets::icons::pix.path(), QStringLiteral("assets/icons/pix.svg"));
    QCOMPARE(Assets::icons::bankSlip.path(), QStringLiteral("assets/icons/bank_slip.svg"));
}

void TestSvgGenImage::sizes()
{
    const SvgGenImage &icon = Assets::icons::money;
    QCOMPARE(icon.image().size(), QSize(24, 24));
    QCOMPARE(icon.image(std::nullopt, 48).size(), QSize(48, 48)); // one side keeps the ratio
    QCOMPARE(icon.image(std::nullopt, std::nullopt, 12).size(), QSize(12, 12));
    const QImage sharp = icon.image(ColorFilter{Qt::red}, 20, 20, 2.0);
    // 20 logical units at a ratio of 2.0 make 40 device pixels.
    QCOMPARE(sharp.size(), QSize(40, 40));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
}

void TestSvgGenImage::missingAssetDrawsNothing()
{
    const SvgGenImage missing(QStringLiteral("assets/icons/none.svg"));
    QVERIFY(!missing.isValid());
    const QImage image = missing.image(ColorFilter{Qt::red}, 24, 24);
    QCOMPARE(image.size(), QSize(24, 24));
    QCOMPARE(coverage(image, 0xFFFF0000).opaque, 0);
    // coverage() passes over faint pixels, so the whole alpha plane is compared with zeros as
    // well.
    QCOMPARE(alphaOf(image), QByteArray(24 * 24, '\0'));
}

void TestSvgGenImage::pictureControl()
{
    QWidget host;
    host.resize(64, 64);
    // Declared after its parent, the picture is deleted first and leaves the host's child list, so
    // it isn't deleted twice.
    std::unique_ptr<SvgPicture> picture(
        Assets::icons::creditCard.svg(ColorFilter{QColor(0xDC, 0x26, 0x26)}, 32, 32, &host));
    QCOMPARE(picture->sizeHint(), QSize(32, 32));
    picture->resize(picture->sizeHint());
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QImage shot = picture->grab().toImage();
    const Coverage c = coverage(shot, 0xFFDC2626);
    // The grab also holds opaque background, which counts as off-colour and is taken away.
    QVERIFY(c.opaque - c.offColour > 50); // the icon's own pixels, in the filter colour
    QCOMPARE(picture->asset(), Assets::icons::creditCard);
}

QTEST_MAIN(TestSvgGenImage)
#include "tst_svg_gen_image.moc"
