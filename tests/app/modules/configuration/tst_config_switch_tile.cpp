#include "app/modules/configuration/config_switch_tile.h"

#include <QtTest>

using namespace vorda;

class TestConfigSwitchTile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tapCallsWithOpposite_data();
    void tapCallsWithOpposite();
    void nestedRowsToggleOnlyTheirTile();
    void heights();
    void keyboardToggles();
};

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
    const QPoint at = onSwitch ? row->switchRect().center().toPoint() : QPoint(30, row->height() / 2);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(calls, QList<bool>{!value});
    // The tile keeps no state: it shows the old value until the caller redraws it.
    QCOMPARE(tile.value(), value);
    tile.setValue(!value);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(calls, (QList<bool>{!value, value}));
}

void TestConfigSwitchTile::nestedRowsToggleOnlyTheirTile()
{
    QList<bool> parentCalls;
    QList<bool> childCalls;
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
    QVERIFY(child->geometry().top() >= tile.row()->geometry().bottom());

    QTest::mouseClick(child->row(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    QCOMPARE(childCalls, QList<bool>{false});
    QVERIFY(parentCalls.isEmpty());
    QTest::mouseClick(tile.row(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    QCOMPARE(parentCalls, QList<bool>{true});
    QCOMPARE(childCalls.size(), 1);
}

void TestConfigSwitchTile::heights()
{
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
    tile.row()->setFocus();
    QTest::keyClick(tile.row(), Qt::Key_Space);
    QCOMPARE(calls, QList<bool>{false});
}

QTEST_MAIN(TestConfigSwitchTile)
#include "tst_config_switch_tile.moc"
