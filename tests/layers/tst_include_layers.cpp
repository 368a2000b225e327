/*
 * Runs the include check on the real source tree, then tests the checker itself: first its mapping
 * from path to layer, then its findings on a small tree with known upward includes. Both trees are
 * located from the compile-time test data directory. The checker reports findings as a list of
 * texts, and an empty list is a pass.
 */
#include "support/include_layers.h"

#include <QDir>
#include <QTest>

using vorda::test::Layer;

namespace {

// Only joins the paths: filePath() leaves any ".." in place, so a caller that climbs out of the
// data directory cleans the result itself.
QString dataDir(const QString &relative)
{
    return QDir(QStringLiteral(VORDA_TEST_DATA_DIR)).filePath(relative);
}

} // namespace

// Every include of the station's sources points down the layers:
// records < app/core < app/data < design < app/shared < app/modules < composition root.
class TestIncludeLayers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stationIncludesPointDown()
    {
        const QString sources = QDir::cleanPath(dataDir(QStringLiteral("../../src")));
        // Proves that the path leads to the sources, since an empty list from a wrong directory
        // would read as a pass.
        QVERIFY(QFileInfo::exists(sources + QStringLiteral("/main.cpp")));
        const QStringList upward = vorda::test::upwardIncludes(sources);
        if (!upward.isEmpty())
            QFAIL(qPrintable(QStringLiteral("includes that point up a layer (src/):\n")
                             + upward.join(QLatin1Char('\n'))));
    }

    // Qt Test pairs this with layerOfPath() by the _data suffix and runs that slot once per row.
    void layerOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("layer"); // -1: none
        QTest::newRow("record") << "records/pessoa.h" << int(Layer::records);
        QTest::newRow("session") << "app/core/session/vorda_session.cpp" << int(Layer::core);
        QTest::newRow("start-up's helpers") << "app/core/startup/app_binds.cpp" << int(Layer::core);
        QTest::newRow("start-up sequence") << "app/startup/startup.cpp" << int(Layer::compositionRoot);
        QTest::newRow("start-up's header") << "app/startup/startup.h" << int(Layer::compositionRoot);
        QTest::newRow("main") << "main.cpp" << int(Layer::compositionRoot);
        QTest::newRow("repository") << "app/data/images/image_repository.h" << int(Layer::data);
        QTest::newRow("atom") << "design/atoms/app_card.h" << int(Layer::design);
        QTest::newRow("shared dialog") << "app/shared/dialogs/notices.h" << int(Layer::shared);
        QTest::newRow("screen") << "app/modules/login/login_page.h" << int(Layer::modules);
        QTest::newRow("outside the layers") << "tools/stray.cpp" << -1;
        // "app/coreish" begins with the text "app/core", so a prefix match that ignored the slash
        // would wrongly put it in the core layer.
        QTest::newRow("prefix without its slash") << "app/coreish/x.h" << -1;
        QTest::newRow("root's prefix without its slash") << "app/startupish/x.h" << -1;
    }
    void layerOfPath()
    {
        QFETCH(QString, path);
        QFETCH(int, layer);
        // No layer becomes -1, so that one int column can hold both outcomes.
        const std::optional<Layer> found = vorda::test::layerOf(path);
        QCOMPARE(found ? int(*found) : -1, layer);
    }

    // A small tree with an upward include in each place one could hide: the check names
    // each by file and line, and lets the downward, same-layer, sibling-file and generated
    // includes pass.
    void upwardIncludesAreNamed()
    {
        // The whole list is compared, so an extra finding, a missing one or another order fails
        // too. The stray file is reported for its place alone, without an include.
        const QStringList expected = {
            QStringLiteral("app/core/session/session.cpp:4: includes app/data/cache.h (app/data) from app/core"),
            QStringLiteral("app/core/startup/app_binds.cpp:4: includes app/shared/dialog.h (app/shared) from app/core"),
            QStringLiteral("app/data/cache.h:4: includes design/look.h (design) from app/data"),
            QStringLiteral("app/modules/page.h:4: includes app/startup/startup.h (composition root) "
                           "from app/modules"),
            QStringLiteral("records/record.h:3: includes app/core/base.h (app/core) from records"),
            QStringLiteral("tools/stray.cpp:1: is in no layer"),
        };
        QCOMPARE(vorda::test::upwardIncludes(dataDir(QStringLiteral("layers/src"))), expected);
    }
};

QTEST_GUILESS_MAIN(TestIncludeLayers)
#include "tst_include_layers.moc"
