// The counts of the home sidebar's "Mesas" and "Comandas": when they read the back office
// (start, refresh tick, their own period), that reads never overlap, what they tell and
// keep, and the shell's entries showing them.

#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/modules/home/home_badge_service.h"
#include "app/modules/home/home_page.h"
#include "app/modules/home/tavro_sidebar.h"
#include "support/real_look.h"
#include "support/signed_in_station.h"

#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeRequest;
using fakes::FakeScript;
using fakes::Json;

namespace {

Json cardSale(qint64 id, int number)
{
    return Json{{"id", id},      {"empresaId", 1},        {"tipoPedido", 4},      {"numeroMesa", std::to_string(number)},
                {"situacao", 1}, {"situacaoBloqueio", 1}, {"valorLiquido", 10.0}};
}

Json openCards(int count)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back(cardSale(i, i));
    return list;
}

const QString kCardsCount =
    QStringLiteral("/v2/vendas/venda?Situacao=1&TipoPedido=4&Sort=id:asc&Top=99999&EmpresaId=1");

} // namespace

class TestHomeBadgeService : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;
    // A refresh tick that only ticks when told to within a test (its own period is hours).
    std::unique_ptr<UpdateStream> m_stream;

    fakes::FakeBackOffice &office() { return *m_station->office; }

    static QCoro::Task<records::Json> longDelay() { co_return records::Json(100000); }

    int countReads() const
    {
        int reads = 0;
        for (const FakeRequest &request : m_station->office->requests())
            reads += request.path == QLatin1String("/v2/vendas/venda") ? 1 : 0;
        return reads;
    }

    // The cards service on the test's tick, with the given period; deleted with the test.
    std::unique_ptr<HomeBadgeService> cardsService(std::chrono::milliseconds period = 1h)
    {
        return std::unique_ptr<HomeBadgeService>(createCardsBadgeService(nullptr, {m_stream.get(), period}));
    }

    // A tick of the test's stream, delivered.
    void tick()
    {
        QSignalSpy ticks(m_stream.get(), &UpdateStream::tick);
        m_stream->notify();
        QVERIFY(ticks.wait(2000));
    }

    void slowReads(std::chrono::milliseconds delay, int cards)
    {
        office().script("GET", QStringLiteral("/v2/vendas/venda"),
                        FakeScript{.reply = FakeReply::data(openCards(cards)), .delay = delay, .times = std::nullopt});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        office().state()["vendas"] = openCards(2);
        office().clearRequests();
        m_stream = std::make_unique<UpdateStream>(&TestHomeBadgeService::longDelay, 1s);
    }
    void cleanup()
    {
        m_stream.reset();
        m_station.reset();
        globalNotifier().setEnabledModules({});
    }

    void readsAtStartTheOpenCards()
    {
        auto service = cardsService();
        QSignalSpy changes(service.get(), &HomeBadgeService::changed);
        QVERIFY(changes.wait(5000));
        QCOMPARE(service->count(), 2);
        QCOMPARE(office().requests().size(), 1);
        QCOMPARE(QString(office().requests().front().path + QLatin1Char('?') + office().requests().front().rawQuery),
                 kCardsCount);
    }

    // Ticks of both kinds that fall during a read are dropped: the read that answers is
    // the only request, and the next tick starts the next one.
    void ticksDuringAReadStartNothing()
    {
        slowReads(400ms, 3);
        auto service = cardsService(40ms);
        int readsAtAnswer = -1;
        connect(service.get(), &HomeBadgeService::changed, this, [&] { readsAtAnswer = countReads(); });
        QTRY_COMPARE(countReads(), 1);
        tick();
        QTest::qWait(120); // a few of the 40 ms ticks, still inside the read
        QVERIFY(service->isLoading());
        QTRY_COMPARE_WITH_TIMEOUT(service->count(), std::optional<int>(3), 5000);
        QCOMPARE(readsAtAnswer, 1);

        service->dispose();
        const int reads = countReads();
        tick();
        QTest::qWait(100);
        QCOMPARE(countReads(), reads);
    }

    void tickAfterAReadReadsAgain()
    {
        auto service = cardsService();
        QTRY_COMPARE(service->count(), std::optional<int>(2));
        office().state()["vendas"] = openCards(4);
        tick();
        QTRY_COMPARE(service->count(), std::optional<int>(4));
        QCOMPARE(countReads(), 2);
    }

    void sameCountNotifiesOnce()
    {
        auto service = cardsService();
        QSignalSpy changes(service.get(), &HomeBadgeService::changed);
        QVERIFY(changes.wait(5000));
        test::waitFor(service->refresh());
        test::waitFor(service->refresh());
        QCOMPARE(countReads(), 3);
        QCOMPARE(changes.size(), 1);
    }

    void failedReadKeepsTheCount()
    {
        auto service = cardsService();
        QTRY_COMPARE(service->count(), std::optional<int>(2));
        QSignalSpy changes(service.get(), &HomeBadgeService::changed);
        office().script("GET", QStringLiteral("/v2/vendas/venda"),
                        FakeScript{.reply = FakeReply::json(500, Json{{"message", "Falha ao listar"}})});
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^\\[HomeBadgeService\\]>> .*Falha ao listar")));
        test::waitFor(service->refresh());
        QCOMPARE(service->count(), std::optional<int>(2));
        QCOMPARE(changes.size(), 0);
        QVERIFY(!service->isLoading());
        // Retried on the next trigger.
        office().state()["vendas"] = openCards(5);
        test::waitFor(service->refresh());
        QCOMPARE(service->count(), std::optional<int>(5));
    }

    void disposedDuringAReadDropsTheAnswer()
    {
        slowReads(300ms, 3);
        auto service = cardsService();
        QSignalSpy changes(service.get(), &HomeBadgeService::changed);
        QTRY_COMPARE(countReads(), 1);
        service->dispose();
        QTRY_VERIFY_WITH_TIMEOUT(!service->isLoading(), 5000);
        QCOMPARE(service->count(), std::nullopt);
        QCOMPARE(changes.size(), 0);
        test::waitFor(service->refresh());
        QCOMPARE(countReads(), 1);
    }

    // A service deleted while its read waits: the answer comes to nothing.
    void deletedDuringARead()
    {
        slowReads(200ms, 3);
        auto service = cardsService();
        QTRY_COMPARE(countReads(), 1);
        service.reset();
        QTest::qWait(400);
        QCOMPARE(countReads(), 1);
    }

    // The refresh tick comes every 100000 s here; the badge's own period still reads.
    void ownPeriodBesideALongTick()
    {
        QSignalSpy ticks(m_stream.get(), &UpdateStream::tick);
        auto service = cardsService(60ms);
        QTRY_VERIFY_WITH_TIMEOUT(countReads() >= 4, 5000);
        QCOMPARE(ticks.size(), 0);
        QCOMPARE(HomeBadgeService::Options{}.period, std::chrono::milliseconds(90s));
    }

    void tablesServiceCountsOpenTables()
    {
        office().resetState();
        auto service = std::unique_ptr<HomeBadgeService>(createTablesBadgeService(nullptr, {m_stream.get(), 1h}));
        QTRY_COMPARE(service->count(), std::optional<int>(3));
        QCOMPARE(office().requests().front().path + QLatin1Char('?') + QString::fromUtf8(office().requests().front().rawQuery),
                 QStringLiteral("/v2/vendas/venda?Situacao=1&TipoPedido=5&Top=10000&EmpresaId=1"));
    }

    // The shell's "Mesas" and "Comandas" entries show the demo back office's counts, and
    // an entry follows its count when it changes, telling its listeners once per change.
    void shellShowsTheCounts()
    {
        office().resetState();
        globalNotifier().setEnabledModules({Modules::table, Modules::card});
        HomePage::Options options;
        options.stream = m_stream.get();
        HomePage home(options);
        home.resize(1280, 800);
        home.show();
        QVERIFY(home.cardsBadge());
        QSignalSpy cardChanges(home.cardsBadge(), &ValueNotifierBase::changed);
        QTRY_COMPARE(home.sidebar()->menuItem(HomePage::kTablesBody)->countBadge()->text(), QStringLiteral("3"));
        QTRY_COMPARE(home.sidebar()->menuItem(HomePage::kCardsBody)->countBadge()->text(), QStringLiteral("5"));
        QCOMPARE(cardChanges.size(), 1);

        test::waitFor(home.cardsBadgeService()->refresh());
        QCOMPARE(cardChanges.size(), 1);

        Json &sales = office().state()["vendas"];
        for (Json &sale : sales) {
            if (sale.value("tipoPedido", Json()) == 4)
                sale["situacao"] = 2;
        }
        test::waitFor(home.cardsBadgeService()->refresh());
        QCOMPARE(cardChanges.size(), 2);
        QCOMPARE(home.sidebar()->menuItem(HomePage::kCardsBody)->countBadge()->text(), QString());
    }

    // Only the modules enabled at start get a count.
    void shellWithoutCards()
    {
        globalNotifier().setEnabledModules({Modules::table});
        HomePage::Options options;
        options.stream = m_stream.get();
        HomePage home(options);
        QVERIFY(home.tablesBadgeService());
        QVERIFY(!home.cardsBadgeService());
        QVERIFY(!home.cardsBadge());
    }
};

QTEST_MAIN(TestHomeBadgeService)
#include "tst_home_badge_service.moc"
