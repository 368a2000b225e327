/*
 * Drives a settings row with a switch and checks how it is painted, what it reports when tapped or
 * toggled by keyboard, and how rows nest. A tile is given its value and a callback; its row
 * receives the input and the callback gets the opposite value, while the tile goes on showing the
 * old one until setValue() is called. The painting test samples pixels from a grab, so it needs
 * the window exposed first. It also switches the shared theme and must set it back.
 */
#include "app/modules/configuration/config_switch_tile.h"
#include "design/theme/tavro_theme.h"
#include "support/real_look.h"

#include <QtTest>

using namespace vorda;

class TestConfigSwitchTile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }
    void switchTakesTheThemesLook_data();
    void switchTakesTheThemesLook();
    void tapCallsWithOpposite_data();
    void tapCallsWithOpposite();
    void nestedRowsToggleOnlyTheirTile();
    void heights();
    void keyboardToggles();
};

// The switch is drawn in the theme's switch look: white thumb, primary track when on,
// the strong line when off, whatever else the row's state is.
void TestConfigSwitchTile::switchTakesTheThemesLook_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("enabled");
    // Track colours are written as 0xAARRGGBB, the layout of QRgb, so they compare directly with a
    // pixel's rgba().
    QTest::addColumn<QRgb>("track");
    QTest::newRow("light, off") << false << false << true << QRgb(0xFFD0D5DD);
    QTest::newRow("light, on") << false << true << true << QRgb(0xFF4F46E5);
    // A disabled switch keeps the full primary track; it is not faded.
    QTest::newRow("light, on, disabled") << false << true << false << QRgb(0xFF4F46E5);
    QTest::newRow("dark, off") << true << false << true << QRgb(0xFF3A4150);
    QTest::newRow("dark, on") << true << true << true << QRgb(0xFF6366F1);
}

void TestConfigSwitchTile::switchTakesTheThemesLook()
{
    QFETCH(bool, dark);
    QFETCH(bool, value);
    QFETCH(bool, enabled);
    QFETCH(QRgb, track);
    // The theme is one shared instance, so it is set before the tile is built and returned to
    // light at the end for the tests that follow.
    TavroTheme::instance().setDarkMode(dark);
    ConfigSwitchTile tile("Conexão segura (HTTPS)", "", value, [](bool) {});
    tile.setEnabled(enabled);
    tile.resize(420, tile.sizeHint().height());
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    ConfigSwitchRow *row = tile.row();
    const QImage image = row->grab().toImage();
    // The thumb sits right when on and left when off. The track is sampled 5 pixels in from the
    // opposite end, and the thumb half the switch's height in from its own end, which is the
    // middle of a round thumb.
    const QRectF sw = row->switchRect();
    // The track where the thumb is not, and the thumb's middle.
    const QPointF trackAt(value ? sw.left() + 5 : sw.right() - 5, sw.center().y());
    const QPointF thumbAt(value ? sw.right() - sw.height() / 2 : sw.left() + sw.height() / 2, sw.center().y());
    QCOMPARE(image.pixelColor(trackAt.toPoint()).rgba(), track);
    QCOMPARE(image.pixelColor(thumbAt.toPoint()).rgba(), 0xFFFFFFFFu);
    TavroTheme::instance().setDarkMode(false);
}

void TestConfigSwitchTile::tapCallsWithOpposite_data()
{
    QTest::addColumn<bool>("value");
    QTest::addColumn<bool>("onSwitch");
    QTest::newRow("off, tap on text") << false << false;
    QTest::newRow("on, tap on text") << true << false;
    QTest::newRow("off, tap on switch") << false << true;
    QTest::newRow("on, tap on switch") << true << true;
}

void TestConfigSwitchTile::tapCallsWithOpposite()
{
    QFETCH(bool, value);
    QFETCH(bool, onSwitch);
    QList<bool> calls;
    ConfigSwitchTile tile("Conexão segura (HTTPS)", "Ative somente se o servidor tiver certificado",
                          value, [&](bool v) { calls << v; }, true);
    tile.resize(420, tile.sizeHint().height());
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));

    ConfigSwitchRow *row = tile.row();
    // Both points lie on the same row, one on the switch and one on the text, because the whole
    // row must react and not just the switch.
    const QPoint at = onSwitch ? row->switchRect().center().toPoint() : QPoint(30, row->height() / 2);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(calls, QList<bool>{!value});
    // The tile keeps no state: it shows the old value until the caller redraws it.
    QCOMPARE(tile.value(), value);
    // Plays the caller's part by storing the new value. Starting from false, the calls are true,
    // then false after this line. The list has two entries, so setValue() itself does not call
    // back.
    tile.setValue(!value);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(calls, (QList<bool>{!value, value}));
}

void TestConfigSwitchTile::nestedRowsToggleOnlyTheirTile()
{
    QList<bool> parentCalls;
    QList<bool> childCalls;
    // Created without a parent and handed to the outer tile, which becomes its parent widget and
    // so deletes it. The outer tile lives on the stack, so the child must not be deleted here.
    auto *child = new ConfigSwitchTile("Captura automática", "Lê o peso sozinho", true,
                                       [&](bool v) { childCalls << v; });
    ConfigSwitchTile tile("Balança", "Usar balança", false, [&](bool v) { parentCalls << v; },
                          false, {child});
    tile.resize(420, tile.sizeHint().height());
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));

    QCOMPARE(child->parentWidget(), &tile);
    QVERIFY(child->row()->isNested());
    QVERIFY(!tile.row()->isNested());
    // The child lies below the outer row without overlapping it, so the clicks further down can
    // hit one row without touching the other.
    QVERIFY(child->geometry().top() >= tile.row()->geometry().bottom());

    QTest::mouseClick(child->row(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    QCOMPARE(childCalls, QList<bool>{false});
    QVERIFY(parentCalls.isEmpty());
    // Each click must reach one callback: after both, the parent has one call with true and the
    // child still has its single false.
    QTest::mouseClick(tile.row(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    QCOMPARE(parentCalls, QList<bool>{true});
    QCOMPARE(childCalls.size(), 1);
}

void TestConfigSwitchTile::heights()
{
    // An empty callback is enough here, since nothing is tapped and just the size hints are read.
    ConfigSwitchTile normal("Título", "Sub", false, {});
    ConfigSwitchTile compact("Título", "Sub", false, {}, true);
    QVERIFY(normal.row()->minimumSizeHint().height() >= 60);
    QCOMPARE(compact.row()->minimumSizeHint().height(), 52);
    QVERIFY(normal.row()->minimumSizeHint().height() > compact.row()->minimumSizeHint().height());
}

void TestConfigSwitchTile::keyboardToggles()
{
    QList<bool> calls;
    ConfigSwitchTile tile("Título", "Sub", true, [&](bool v) { calls << v; });
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    // Key events are handled by the focused widget, so the row takes focus before the space key is
    // sent.
    tile.row()->setFocus();
    QTest::keyClick(tile.row(), Qt::Key_Space);
    QCOMPARE(calls, QList<bool>{false});
}

QTEST_MAIN(TestConfigSwitchTile)
#include "tst_config_switch_tile.moc"
