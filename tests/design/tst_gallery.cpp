#include "design/design_gallery.h"

#include "design/theme/app_fonts.h"
#include "design/theme/tavro_theme.h"

#include <QFontDatabase>
#include <QtTest>

using namespace vorda;

class TestGallery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fontsAreLoaded();
    void bothThemesToPng();
    void liveSwitchRepaints();
};

void TestGallery::initTestCase()
{
    QVERIFY(loadAppFonts());
    TavroTheme::instance().installOnApplication();
}

void TestGallery::fontsAreLoaded()
{
    const QStringList families = QFontDatabase::families();
    QVERIFY(families.contains(kAppFontFamily));
    QVERIFY(families.contains(kIconFontFamily));
}

void TestGallery::bothThemesToPng()
{
    std::unique_ptr<QWidget> pair(test::makeGalleryPair());
    pair->resize(1800, 1000);
    pair->show();
    QVERIFY(QTest::qWaitForWindowExposed(pair.get()));
    const QImage image = pair->grab().toImage();
    const QString path = QStringLiteral(VORDA_TEST_BUILD_DIR) + QStringLiteral("/design_gallery.png");
    QVERIFY(image.save(path));
    // The two halves draw their own scaffold colours.
    QCOMPARE(image.pixelColor(4, image.height() - 4).rgba(), 0xFFF5F6FAu);
    QCOMPARE(image.pixelColor(image.width() - 4, image.height() - 4).rgba(), 0xFF0F1117u);
}

void TestGallery::liveSwitchRepaints()
{
    TavroTheme::instance().setDarkMode(false);
    test::DesignGallery gallery;
    gallery.setAutoFillBackground(true);
    gallery.resize(900, 1000);
    gallery.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gallery));
    const QImage light = gallery.grab().toImage();
    TavroTheme::instance().setDarkMode(true);
    QCoreApplication::processEvents();
    const QImage dark = gallery.grab().toImage();
    TavroTheme::instance().setDarkMode(false);
    QVERIFY(light != dark);
    dark.save(QStringLiteral(VORDA_TEST_BUILD_DIR) + QStringLiteral("/design_gallery_switched.png"));
    // The application's window colour follows the mode.
    QCOMPARE(dark.pixelColor(2, dark.height() - 2).rgba(), 0xFF0F1117u);
    QCOMPARE(light.pixelColor(2, light.height() - 2).rgba(), 0xFFF5F6FAu);
}

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
