#include "support/real_look.h"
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
    void controlsStayInsideTheirBounds();
};

void TestGallery::initTestCase()
{
    QVERIFY(test::installRealLook());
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
    pair->resize(1800, 1200);
    pair->show();
    QVERIFY(QTest::qWaitForWindowExposed(pair.get()));
    const QImage image = pair->grab().toImage();
    const QString path = test::grabPath(QStringLiteral("design_gallery.png"));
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
    gallery.resize(900, 1200);
    gallery.show();
    QVERIFY(QTest::qWaitForWindowExposed(&gallery));
    const QImage light = gallery.grab().toImage();
    TavroTheme::instance().setDarkMode(true);
    QCoreApplication::processEvents();
    const QImage dark = gallery.grab().toImage();
    TavroTheme::instance().setDarkMode(false);
    QVERIFY(light != dark);
    dark.save(test::grabPath(QStringLiteral("design_gallery_switched.png")));
    // The application's window colour follows the mode.
    QCOMPARE(dark.pixelColor(2, dark.height() - 2).rgba(), 0xFF0F1117u);
    QCOMPARE(light.pixelColor(2, light.height() - 2).rgba(), 0xFFF5F6FAu);
}

// Both themes side by side, grabbed half by half: every control is laid out whole inside its
// parent and the gallery, no smaller than it needs to draw its content, and the two grabs
// have the halves' sizes and differ.
void TestGallery::controlsStayInsideTheirBounds()
{
    std::unique_ptr<QWidget> pair(test::makeGalleryPair());
    pair->resize(1800, 1200);
    pair->show();
    QVERIFY(QTest::qWaitForWindowExposed(pair.get()));
    QList<test::DesignGallery *> galleries;
    for (QWidget *w : pair->findChildren<QWidget *>()) {
        if (auto *g = dynamic_cast<test::DesignGallery *>(w))
            galleries << g;
    }
    QCOMPARE(galleries.size(), 2);
    QList<QImage> grabs;
    for (test::DesignGallery *gallery : galleries) {
        const QRect area = gallery->rect();
        // The window keeps the size it was given only when the gallery fits in it: a layout
        // that needs more silently enlarges a top-level window, so the gallery's own height
        // would always look big enough.
        const QSize need = gallery->minimumSizeHint();
        QVERIFY2(need.height() <= 1200 && need.width() <= 900,
                 qPrintable(QStringLiteral("gallery needs %1x%2 of the 900x1200 it is given")
                                .arg(need.width()).arg(need.height())));
        QCOMPARE(pair->size(), QSize(1800, 1200));
        int checked = 0;
        for (QWidget *w : gallery->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(gallery) || w->isWindow())
                continue;
            const QString name = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
                + w->objectName();
            const QRect inGallery(w->mapTo(gallery, QPoint(0, 0)), w->size());
            QVERIFY2(area.contains(inGallery),
                     qPrintable(name + QStringLiteral(" outside the gallery: %1,%2 %3x%4")
                                           .arg(inGallery.x()).arg(inGallery.y())
                                           .arg(inGallery.width()).arg(inGallery.height())));
            QVERIFY2(w->parentWidget()->rect().contains(w->geometry()),
                     qPrintable(name + QStringLiteral(" outside its parent")));
            // Sizes are asked of the gallery's controls; their inner parts are theirs to size.
            if (w->parentWidget() != gallery) {
                ++checked;
                continue;
            }
            const QSize need = w->minimumSizeHint();
            if (need.isValid())
                QVERIFY2(w->width() >= need.width() && w->height() >= need.height(),
                         qPrintable(name + QStringLiteral(" is %1x%2 but needs %3x%4")
                                               .arg(w->width()).arg(w->height())
                                               .arg(need.width()).arg(need.height())));
            // A control that keeps its own size is given all of it.
            if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed && w->sizeHint().isValid())
                QVERIFY2(w->width() >= w->sizeHint().width(),
                         qPrintable(name + QStringLiteral(" narrower than its content")));
            if (w->sizePolicy().verticalPolicy() == QSizePolicy::Fixed && w->sizeHint().isValid())
                QVERIFY2(w->height() >= w->sizeHint().height(),
                         qPrintable(name + QStringLiteral(" lower than its content")));
            ++checked;
        }
        QVERIFY(checked > 40);
        QWidget *half = gallery->parentWidget();
        const QImage grab = half->grab().toImage();
        QCOMPARE(half->geometry().width() * 2, pair->width());
        grabs << grab;
    }
    QVERIFY(grabs[0] != grabs[1]);
    QVERIFY(grabs[0].save(test::grabPath(QStringLiteral("design_gallery_light.png"))));
    QVERIFY(grabs[1].save(test::grabPath(QStringLiteral("design_gallery_dark.png"))));
}

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
