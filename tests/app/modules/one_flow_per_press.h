#pragma once


#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/launch_task.h"
#include "app/core/values/text_controller.h"
#include "app/data/products/product_pricing.h"
#include "app/modules/cards/card_page.h"
#include "app/modules/invoice/invoice_page.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "app/modules/tables/tables_page.h"
#include "app/shared/dialogs/loading_overlay_route.h"
#include "design/atoms/app_control.h"
#include "design/molecules/app_search_field.h"
#include "support/open_sales.h"
#include "support/real_look.h"
#include "support/sale_screen_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

namespace vorda::test {

using namespace std::chrono_literals;

namespace one_flow {

using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

// How long the fake keeps the flow's first request back: the presses all come meanwhile.
constexpr auto kHold = 500ms;

inline Produto product(qint64 id)
{
    return ProductPricing::fromJson(Json{{"id", id}, {"descricao", "Produto " + std::to_string(id)},
                                         {"unidadeId", 1}, {"valorVenda", 10.0}});
}

inline TableModel placeOf(const QString &name)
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

inline QCoro::Task<records::Json> noTicks()
{
    co_return records::Json(100000);
}

} // namespace one_flow

using namespace one_flow;

// What the tests of one flow per press share: the sale screen fixture, a first request
// held back by the fake, the gestures and what one gesture may start.
class OneFlowPerPress : public QObject {
protected:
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
    void setUp()
    {
        m_fixture = std::make_unique<test::SaleScreenFixture>();
        m_stream = std::make_unique<UpdateStream>(&one_flow::noTicks, std::chrono::seconds(1));
        office().state()["vendas"] = test::sales(test::openSaleOfType(5, 55, "007"), test::openSaleOfType(2, 40, nullptr),
                                                 test::openSaleOfType(4, 70, "7"));
        TableCardWidget::setSaleOpener([](QWidget *, const TableModel &table, std::optional<TableCardAction>) {
            launchTask(InvoicePage::open(table), QStringLiteral("test"));
        });
    }

    void tearDown()
    {
        TableCardWidget::setSaleOpener({});
        disconnect(&office(), nullptr, this, nullptr);
        disconnect(m_fixture->navigator(), nullptr, this, nullptr);
        m_fixture.reset();
        m_stream.reset();
    }
};

} // namespace vorda::test
