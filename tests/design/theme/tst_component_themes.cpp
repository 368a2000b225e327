#include "design/atoms/app_card.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/theme/tavro_theme.h"
#include "design/theme/tavro_theme_context.h"
#include "support/real_look.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace vorda;

// Real controls drawn with the look installed take their colours and shapes from the
// theme's component looks.
class TestComponentThemes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }
    void cleanup() { TavroTheme::instance().setDarkMode(false); }

    void themes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    // A card without colours of its own: the card look's colour inside, its side at the edge.
    void cardTakesTheCardLook_data() { themes_data(); }
    void cardTakesTheCardLook()
    {
        QFETCH(bool, dark);
        TavroTheme::instance().setDarkMode(dark);
        const ComponentThemes &c = TavroThemeContext::of(nullptr).components();
        AppCard card(new AppTextAtom(QStringLiteral("Mesa 12")));
        card.setShadows({});
        card.resize(200, 100);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        const QImage image = card.grab().toImage();
        const QRect box = card.boxRect().toAlignedRect();
        QCOMPARE(image.pixelColor(box.right() - 20, box.bottom() - 20), c.card.color);
        QCOMPARE(image.pixelColor(box.center().x(), box.bottom()).rgb(), c.card.side.rgb());
    }

    // The dialog frame is filled with the dialog look's background.
    void dialogTakesTheDialogLook_data() { themes_data(); }
    void dialogTakesTheDialogLook()
    {
        QFETCH(bool, dark);
        TavroTheme::instance().setDarkMode(dark);
        AppDialogShellOptions options;
        options.title = QStringLiteral("Pagamento");
        options.content = new QLabel;
        AppDialogShell shell(options);
        shell.resize(400, 200);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        const QImage image = shell.grab().toImage();
        QCOMPARE(image.pixelColor(30, shell.height() - 20),
                 TavroThemeContext::of(nullptr).components().dialog.background);
    }

    // Scroll bars are the scroll bar look's thickness, with its thumb colour.
    void scrollBarTakesTheScrollBarLook()
    {
        QWidget page;
        page.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&page);
        auto *area = new QScrollArea;
        auto *content = new QWidget;
        content->setMinimumSize(100, 2000);
        area->setWidget(content);
        column->addWidget(area);
        page.resize(300, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const ComponentThemes &c = TavroThemeContext::of(nullptr).components();
        QScrollBar *bar = area->verticalScrollBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->width(), int(c.scrollbar.thickness));
        const QImage image = page.grab().toImage();
        const QColor thumb = image.pixelColor(bar->mapTo(&page, QPoint(bar->width() / 2, 20)));
        // onSurface at 0.2 over the light page: a light grey, darker than the page.
        const QColor pageColour = page.palette().color(QPalette::Window);
        QVERIFY2(thumb.lightness() < pageColour.lightness() && thumb.lightness() > 150, qPrintable(thumb.name()));
        QVERIFY(test::saveGrab(&page, QStringLiteral("scroll_bar_light.png")));
    }
};

QTEST_MAIN(TestComponentThemes)
#include "tst_component_themes.moc"
