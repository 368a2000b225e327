// One flow per press on the sale screen: each hot key pressed twice or held down, and each
// button clicked twice, starts its flow once while the fake back office holds the flow's
// first request; and F1 held on a table's screen does nothing on the table map that the
// screen, closing, leaves on top.

#include "app/modules/one_flow_per_press.h"
#include "support/real_look.h"

using namespace vorda;
using namespace vorda::test::one_flow;

class TestOneFlowPerPress : public test::OneFlowPerPress {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // Every hot key and button of the sale screen that starts a flow.
    void saleScreen_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("pending");
        QTest::addColumn<QString>("how");

        addRows("table", QStringLiteral("F1"), 2, true, false);
        addRows("table", QStringLiteral("F2"), 2, true, false);
        addRows("table", QStringLiteral("F3"), 2, true, false);
        addRows("table", QStringLiteral("F4"), 0, true, false);
        addRows("table", QStringLiteral("F5"), 0, true, false);
        addRows("table", QStringLiteral("F6"), 0, true, false);
        addRows("table", QStringLiteral("F7"), 0, true, false);
        addRows("table", QStringLiteral("F11"), 0, true, false);
        addRows("table", QStringLiteral("F12"), 0, true, false);
        addRows("table", QStringLiteral("Esc"), 1, true, false);
        addRows("closing table", QStringLiteral("F10"), 0, true, false);
        addRows("counter", QStringLiteral("F9"), 0, true, false);
        addRows("counter sale", QStringLiteral("F8"), 0, true, false);

        addRows("table", QStringLiteral("confirmButton"), 2, false, true);
        addRows("table", QStringLiteral("continueButton"), 2, false, true);
        addRows("table", QStringLiteral("clearButton"), 2, false, true);
        addRows("table", QStringLiteral("mainButton"), 0, false, true);
        addRows("table", QStringLiteral("cancelButton"), 0, false, true);
        addRows("table", QStringLiteral("invoiceThermal"), 0, false, true);
        addRows("table", QStringLiteral("invoiceReport"), 0, false, true);
        addRows("table", QStringLiteral("invoiceTransfer"), 0, false, true);
        addRows("table", QStringLiteral("invoiceBack"), 1, false, true);
        addRows("closing table", QStringLiteral("invoiceReopen"), 0, false, true);
        addRows("counter", QStringLiteral("invoiceParked"), 0, false, true);
        addRows("counter sale", QStringLiteral("invoicePark"), 0, false, true);
    }

    void saleScreen()
    {
        QFETCH(QString, place);
        QFETCH(QString, what);
        QFETCH(int, pending);
        QFETCH(QString, how);

        if (place == QLatin1String("closing table"))
            office().state()["vendas"][0]["situacaoBloqueio"] = 2;
        if (place == QLatin1String("counter sale"))
            test::waitFor(Memory1::write(Keys::currentFastCashId, Json(40)));
        InvoicePage *page = m_fixture->open(placeOf(place));
        QVERIFY(page);
        for (int i = 0; i < pending; ++i)
            localProducts().addProduct(product(101 + i), 1);
        QTest::qWait(150);
        watchRoutes();
        holdFirstRequest();
        gesture(how, what);
        checkOneFlow();
    }

    // F1 held on a table's sale screen sends the items once and closes the screen; its
    // repeats then land on the table map below, where F1 opens the history: they do
    // nothing there.
    void heldKeyDoesNothingOnTheNextScreen()
    {
        openPlaces(QStringLiteral("map"));
        InvoicePage *page = m_fixture->open(placeOf(QStringLiteral("table")));
        QVERIFY(page);
        QPointer<InvoicePage> screen(page);
        localProducts().addProduct(product(101), 1);
        QTest::qWait(150);
        office().clearRequests();

        const Qt::Key key = Qt::Key(globalNotifier().getKeyboardKey(Keyboard::confirmProducts));
        QTest::keyPress(keyTarget(), key);
        int repeatsOnTheMap = 0;
        for (int i = 0; i < 60 && repeatsOnTheMap < 10; ++i) {
            QTest::qWait(25);
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(keyTarget(), &repeat);
            if (!screen)
                ++repeatsOnTheMap;
        }
        QTest::keyRelease(keyTarget(), key);
        QVERIFY2(!screen, "the sale screen did not close");
        QCOMPARE(repeatsOnTheMap, 10);
        QTest::qWait(300);
        QCOMPARE(office().requestsTo("POST", QStringLiteral("/vendas/venda/55/item")).size(), 1);
        QCOMPARE(dialogs(), 0);
        QCOMPARE(m_fixture->top()->content(), m_places.data());

        // A new press on the map is a press of its own, and acts.
        QTest::keyClick(keyTarget(), key);
        QTRY_COMPARE(dialogs(), 1);
    }
};

QTEST_MAIN(TestOneFlowPerPress)
#include "tst_one_flow_per_press.moc"
