// One flow per press: on the sale screen, the table map and the cards page, a key pressed
// twice, a key held down and a button or tile clicked twice start their flow once, while
// the fake back office holds the flow's first request; and a held key whose press began
// on one screen does nothing on the screen that replaced it.

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/text_controller.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/cards/card_page.h"
#include "app/modules/invoice/flows/sale_screen_fixture.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "app/shared/dialogs/loading_overlay_route.h"
#include "design/atoms/app_control.h"
#include "design/molecules/app_search_field.h"
#include "support/open_sales.h"
#include "support/real_look.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

namespace {

// How long the fake keeps the flow's first request back: the presses all come meanwhile.
constexpr auto kHold = 500ms;

Produto product(qint64 id)
{
    return ProductPricing::fromJson(Json{{"id", id}, {"descricao", "Produto " + std::to_string(id)},
                                         {"unidadeId", 1}, {"valorVenda", 10.0}});
}

TableModel placeOf(const QString &name)
{
    if (name == QLatin1String("closing table"))
        return TableModel(Orcamento{.id = 55, .situacao = 1, .tipoPedido = 5, .situacaoBloqueio = 2},
                          TableStatus::closing, 7, 5);
    if (name == QLatin1String("counter"))
        return TableModel(std::nullopt, TableStatus::open, 0, 2, 0.0);
    if (name == QLatin1String("counter sale"))
        return TableModel(Orcamento{.id = 40, .situacao = 1, .tipoPedido = 2}, TableStatus::busy, 0, 2);
    return test::tableSeven();
}

QCoro::Task<records::Json> noTicks()
{
    co_return records::Json(100000);
}

} // namespace

class TestOneFlowPerPress : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SaleScreenFixture> m_fixture;
    std::unique_ptr<UpdateStream> m_stream;
    // The first request the gesture sent, held back by the fake.
    QString m_held;

    fakes::FakeBackOffice &office() { return m_fixture->office(); }

    // From now on, the first request to arrive (and any later one to its path) is held.
    void holdFirstRequest()
    {
        m_held.clear();
        office().clearRequests();
        m_heldWhile = 0;
        connect(&office(), &fakes::FakeBackOffice::requestReceived, this, [this](const FakeRequest &request) {
            const QString key = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
            if (!m_held.isEmpty()) {
                // A flow may read the same again later, once the first answer came; a second
                // flow asks while the first is still held.
                if (key == m_held && request.rawQuery == m_heldQuery && m_heldClock.elapsed() < kHold.count())
                    ++m_heldWhile;
                return;
            }
            m_held = key;
            m_heldQuery = request.rawQuery;
            m_heldClock.start();
            m_heldWhile = 1;
            office().script(request.method, request.path,
                            {.mode = FakeScript::Mode::holdThenRoute, .delay = kHold, .times = std::nullopt});
        });
    }

    QByteArray m_heldQuery;
    QElapsedTimer m_heldClock;
    // The requests like the held one (same method, path and query) sent while it was held.
    int m_heldWhile = 0;
    int heldCount() const { return m_heldWhile; }

    QList<Route *> routesWhere(const std::function<bool(Route *)> &is) const
    {
        QList<Route *> found;
        for (Route *route : m_fixture->navigator()->routes()) {
            if (is(route))
                found << route;
        }
        return found;
    }
    int dialogs() const
    {
        return int(routesWhere([](Route *route) {
                       return route->kind() == Route::Kind::Modal && !dynamic_cast<LoadingOverlayRoute *>(route);
                   }).size());
    }
    int saleScreens() const
    {
        return int(routesWhere([](Route *route) { return qobject_cast<InvoicePage *>(route->content()); }).size());
    }

    QWidget *keyTarget() const
    {
        QWidget *focused = QApplication::focusWidget();
        return focused ? focused : m_fixture->window();
    }

    // Presses, holds or double-clicks what the row names: a key ("F4", "Enter", "Esc") or a
    // control by object name.
    void gesture(const QString &how, const QString &what)
    {
        if (how == QLatin1String("double click")) {
            auto *control = m_fixture->window()->findChild<QWidget *>(what);
            QVERIFY2(control, qPrintable(what));
            QVERIFY2(control->isEnabled(), qPrintable(what));
            const QPoint at = control->mapToGlobal(control->rect().center());
            QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
            QTest::qWait(40);
            // The second click lands on whatever is under the pointer now.
            QWidget *target = QApplication::widgetAt(at);
            if (!target)
                target = m_fixture->window();
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(at));
            return;
        }
        const QKeySequence sequence(what == QLatin1String("Enter") ? QStringLiteral("Return") : what);
        const Qt::Key key = Qt::Key(sequence[0].key());
        if (how == QLatin1String("twice")) {
            QTest::keyClick(keyTarget(), key);
            QTest::qWait(40);
            QTest::keyClick(keyTarget(), key);
            return;
        }
        // Held: the press, the repeats the keyboard sends while the key stays down, the release.
        QTest::keyPress(keyTarget(), key);
        for (int i = 0; i < 8; ++i) {
            QTest::qWait(30);
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(keyTarget(), &repeat);
        }
        QTest::keyRelease(keyTarget(), key);
    }

    // Counts, from now on, the most dialogs and sale screens stacked at once.
    void watchRoutes()
    {
        m_mostDialogs = dialogs();
        m_mostScreens = saleScreens();
        const int before = m_mostScreens;
        connect(m_fixture->navigator(), &NavigatorState::routesChanged, this, [this] {
            m_mostDialogs = std::max(m_mostDialogs, dialogs());
            m_mostScreens = std::max(m_mostScreens, saleScreens());
        });
        m_screensBefore = before;
    }
    int m_mostDialogs = 0;
    int m_mostScreens = 0;
    int m_screensBefore = 0;

    // What one gesture must have started: the held request once, at most one dialog and
    // at most one more sale screen at a time; and it started something.
    void checkOneFlow()
    {
        QTest::qWait(int(kHold.count()) + 300);
        const int screens = m_mostScreens - m_screensBefore;
        QVERIFY2(!m_held.isEmpty() || m_mostDialogs > 0 || screens > 0, "the gesture started nothing");
        if (!m_held.isEmpty())
            QVERIFY2(heldCount() == 1, qPrintable(m_held + QLatin1Char('?') + QString::fromLatin1(m_heldQuery)
                                                  + QStringLiteral(" went %1 times").arg(heldCount())));
        QVERIFY2(m_mostDialogs <= 1, qPrintable(QStringLiteral("%1 dialogs").arg(m_mostDialogs)));
        QVERIFY2(screens <= 1, qPrintable(QStringLiteral("%1 sale screens").arg(screens)));
    }

    void addRows(const char *place, const QString &what, int pending, bool keys, bool click)
    {
        if (keys) {
            for (const char *how : {"twice", "held"})
                QTest::addRow("%s %s %s", place, qPrintable(what), how) << QString::fromLatin1(place) << what << pending
                                                                       << QString::fromLatin1(how);
        }
        if (click)
            QTest::addRow("%s %s double click", place, qPrintable(what))
                << QString::fromLatin1(place) << what << pending << QStringLiteral("double click");
    }

    void openPlaces(const QString &page)
    {
        auto opened = std::make_shared<QPointer<QWidget>>();
        auto stream = m_stream.get();
        auto route = Route::page(page, [page, stream, opened]() -> QWidget * {
            if (page == QLatin1String("map")) {
                TablesPage::Options options;
                options.stream = stream;
                *opened = new TablesPage(options);
            } else {
                CardPage::Options options;
                options.stream = stream;
                *opened = new CardPage(options);
            }
            return opened->data();
        });
        [[maybe_unused]] auto pushed = m_fixture->navigator()->push(std::move(route));
        QTRY_VERIFY(*opened);
        if (auto *map = qobject_cast<TablesPage *>(opened->data()))
            QTRY_VERIFY(map->tile(7));
        if (auto *cards = qobject_cast<CardPage *>(opened->data()))
            QTRY_VERIFY(cards->tile(7));
        m_places = *opened;
    }
    QPointer<QWidget> m_places;

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        m_fixture = std::make_unique<test::SaleScreenFixture>();
        m_stream = std::make_unique<UpdateStream>(&noTicks, 1s);
        office().state()["vendas"] = test::sales(test::openSaleOfType(5, 55, "007"), test::openSaleOfType(2, 40, nullptr),
                                                 test::openSaleOfType(4, 70, "7"));
        TableCardWidget::setSaleOpener([](QWidget *, const TableModel &table, std::optional<TableCardAction>) {
            launchTask(InvoicePage::open(table), QStringLiteral("test"));
        });
    }

    void cleanup()
    {
        TableCardWidget::setSaleOpener({});
        disconnect(&office(), nullptr, this, nullptr);
        disconnect(m_fixture->navigator(), nullptr, this, nullptr);
        m_fixture.reset();
        m_stream.reset();
    }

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
