// One flow per press on the table map and the cards page: Enter in the search field and
// each hot key pressed twice or held down, each button and a tile clicked twice, start their
// flow once while the fake back office holds the flow's first request.

#include "app/modules/one_flow_per_press.h"
#include "support/real_look.h"

using namespace vorda;
using namespace vorda::test::one_flow;

class TestOneFlowPerPressPages : public test::OneFlowPerPress {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Enter in the search field, the hot keys, the buttons and a tile, on the table map and
    // the cards page.
    void placePages_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("how");

        addRows("map", QStringLiteral("Enter"), 0, true, false);
        addRows("map", QStringLiteral("F1"), 0, true, false);
        addRows("map", QStringLiteral("F3"), 0, true, false);
        addRows("map", QStringLiteral("tableHistoryButton"), 0, false, true);
        addRows("map", QStringLiteral("tableJoinButton"), 0, false, true);
        addRows("map", QStringLiteral("table-7"), 0, false, true);
        addRows("cards", QStringLiteral("Enter"), 0, true, false);
        addRows("cards", QStringLiteral("F1"), 0, true, false);
        addRows("cards", QStringLiteral("F2"), 0, true, false);
        addRows("cards", QStringLiteral("F3"), 0, true, false);
        addRows("cards", QStringLiteral("cardCreateButton"), 0, false, true);
        addRows("cards", QStringLiteral("cardJoinButton"), 0, false, true);
        addRows("cards", QStringLiteral("cardHistoryButton"), 0, false, true);
        addRows("cards", QStringLiteral("card-7"), 0, false, true);
    }

    void placePages()
    {
        QFETCH(QString, place);
        QFETCH(QString, what);
        QFETCH(QString, how);

        openPlaces(place);
        if (what == QLatin1String("Enter")) {
            auto *search = m_places->findChild<AppSearchField *>();
            QVERIFY(search);
            search->editor()->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(search->editor(), Qt::Key_7);
            QTRY_VERIFY(search->editor()->hasFocus());
        }
        QTest::qWait(150);
        watchRoutes();
        holdFirstRequest();
        gesture(how, what);
        checkOneFlow();
    }

};

QTEST_MAIN(TestOneFlowPerPressPages)
#include "tst_one_flow_per_press_pages.moc"
