/*
 * These tests check timing on a short scale: UpdateStream and ServiceTimeStream take the length of
 * their beat as an argument, so a period of 45 "seconds" lasts 450 ms or less here.
 * FakeDelaySetting stands in for the stored delay, and UpdateStream reads it at the start of a
 * period, counts down and emits tick. The remaining tests cover a clock that stops without
 * listeners and KDebouncer, which runs the last action of a burst. Lower time limits are tight and
 * upper ones generous, so a slow machine does not fail them.
 */
#include "app/core/state/global_notifier.h"
#include "app/core/streams/k_debouncer.h"
#include "app/core/streams/service_time_stream.h"
#include "app/core/streams/update_stream.h"

#include <QtTest>

#include <QCoroSignal>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace vorda;
using records::Json;

namespace {

// What a hanging read waits for. A signal of its own: QCoro 0.8 takes every argument of
// an awaited signal, and Qt passes a private signal's tag (objectNameChanged) as null.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Emitted by the test to let a hanging read go on; it carries no arguments.
    void opened();
};

// A reader handing out the stored delay; it can be made to hang until released.
struct FakeDelaySetting {
    // Looked at when a read finishes, so a test can change it while a stream is running.
    Json value;
    bool hang = false;
    // Counted before the possible wait, so a read that hangs is included.
    int reads = 0;
    std::unique_ptr<Gate> gate = std::make_unique<Gate>();

    // The reader keeps a pointer to this object, so the setting must outlive the stream. The tests
    // declare it first, which destroys it last.
    UpdateStream::DelayReader reader()
    {
        // A coroutine lambda reaches its captures through the lambda object, which therefore has
        // to stay alive until a hanging read has finished.
        return [this]() -> QCoro::Task<Json> {
            ++reads;
            if (hang)
                co_await qCoro(gate.get(), &Gate::opened);
            co_return Json(value); // a copy: co_return would move the member out
        };
    }
};

} // namespace

class TestStreams : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseDelay_data();
    void parseDelay();
    void tickPeriodFollowsSetting_data();
    void tickPeriodFollowsSetting();
    void notifyTicksNowAndRestarts();
    void changedDelayTakesEffectNextPeriod();
    void countdownNeverBelowZero();
    void unreadableSettingTicksAtDefault();

    void serviceClockRunsOnlyWithListeners();

    void debouncerRunsLastOfBurst();
    void debouncerWait_data();
    void debouncerWait();
};

// A whole number of at least 1 is accepted, as a number or as text, and the other rows fall back
// to 45. A decimal is not rounded: 10.5 gives 45, not 10.
void TestStreams::parseDelay_data()
{
    QTest::addColumn<Json>("stored");
    QTest::addColumn<int>("delay");
    QTest::newRow("absent") << Json() << 45;
    QTest::newRow("abc") << Json("abc") << 45;
    QTest::newRow("0") << Json(0) << 45;
    QTest::newRow("-5") << Json(-5) << 45;
    QTest::newRow("text -5") << Json("-5") << 45;
    QTest::newRow("10") << Json(10) << 10;
    QTest::newRow("text 10") << Json("10") << 10;
    QTest::newRow("1") << Json(1) << 1;
    QTest::newRow("decimal 10.5") << Json(10.5) << 45;
    QTest::newRow("text 10.5") << Json("10.5") << 45;
    QTest::newRow("boolean") << Json(true) << 45;
    // Parsing gives an unsigned number where Json(30) holds a signed one, and both kinds must be
    // accepted.
    QTest::newRow("parsed unsigned") << Json::parse("30") << 30;
}

void TestStreams::parseDelay()
{
    QFETCH(Json, stored);
    QFETCH(int, delay);
    QCOMPARE(UpdateStream::parseDelay(stored), delay);
}

void TestStreams::tickPeriodFollowsSetting_data()
{
    QTest::addColumn<Json>("stored");
    QTest::addColumn<int>("delay");
    QTest::newRow("absent is 45") << Json() << 45;
    QTest::newRow("below 1 is 45") << Json(0) << 45;
    QTest::newRow("negative is 45") << Json(-5) << 45;
    QTest::newRow("no number is 45") << Json("abc") << 45;
    QTest::newRow("3 seconds") << Json(3) << 3;
    QTest::newRow("text 3") << Json("3") << 3;
}

void TestStreams::tickPeriodFollowsSetting()
{
    QFETCH(Json, stored);
    QFETCH(int, delay);
    FakeDelaySetting setting{stored};
    const auto second = 10ms;
    UpdateStream stream(setting.reader(), second);
    QSignalSpy ticks(&stream, &UpdateStream::tick);
    // The full value shows that the first read is done and the period has begun, so the clock
    // starts from there.
    QTRY_COMPARE(stream.countdown().value(), delay);
    QElapsedTimer clock;
    clock.start();
    // Waits up to twenty times the period: 45 * 10 * 20 = 9000 ms for the default, 600 ms for a
    // delay of 3.
    QVERIFY(ticks.wait(int(delay * second.count() * 20)));
    // For 45 this asks for at least 445 ms. The 5 ms allow for the clock starting a little after
    // the period.
    QVERIFY(clock.elapsed() >= delay * second.count() - 5);
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(stream.delay(), delay);
}

void TestStreams::notifyTicksNowAndRestarts()
{
    FakeDelaySetting setting{Json(20)};
    const auto second = 10ms;
    UpdateStream stream(setting.reader(), second);
    QSignalSpy ticks(&stream, &UpdateStream::tick);
    QSignalSpy countdown(&stream.countdown(), &ValueNotifierBase::changed);
    QTRY_COMPARE(stream.countdown().value(), 20);
    // Goes at least five beats into the period, so at most about 150 ms of it remain; a restarted
    // period takes 200 ms, and the two can be told apart.
    QTRY_VERIFY(stream.countdown().value() <= 15);

    QElapsedTimer clock;
    clock.start();
    stream.notify();
    QCOMPARE(ticks.count(), 0); // delivered through the event loop, not inside notify()
    QTRY_COMPARE(ticks.count(), 1);
    QTRY_COMPARE(stream.countdown().value(), 20);
    // One read at the start and one caused by notify().
    QCOMPARE(setting.reads, 2);
    // The next tick comes a full period after notify, not at the end of the old one.
    QVERIFY(ticks.wait(2000));
    // At least 195 ms after notify(), which the old period's end would undercut.
    QVERIFY2(clock.elapsed() >= 20 * second.count() - 5, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(ticks.count(), 2);
}

void TestStreams::changedDelayTakesEffectNextPeriod()
{
    FakeDelaySetting setting{Json(50)};
    UpdateStream stream(setting.reader(), 10ms);
    QSignalSpy ticks(&stream, &UpdateStream::tick);
    QTRY_COMPARE(stream.countdown().value(), 50);
    setting.value = Json(2);
    // A changed setting is not noticed by itself; the running period keeps the delay it began
    // with.
    QCOMPARE(stream.delay(), 50);
    // Starts a new period at once, sparing the test the rest of the 500 ms.
    stream.notify();
    QTRY_COMPARE(stream.delay(), 2);
    // Ticks now come every 2 "seconds": the notify's and at least two more quickly.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 3, 2000);
}

void TestStreams::countdownNeverBelowZero()
{
    FakeDelaySetting setting{Json(2)};
    UpdateStream stream(setting.reader(), 10ms);
    QTRY_COMPARE(stream.countdown().value(), 2);
    // The next read hangs: the old countdown keeps beating past its end.
    setting.hang = true;
    // The second read has begun and now hangs, so no new period can start.
    QTRY_COMPARE(setting.reads, 2);
    QTRY_COMPARE(stream.countdown().value(), 0);
    // Ten more beats, which would take a countdown without a floor to about -10.
    QTest::qWait(100);
    QCOMPARE(stream.countdown().value(), 0);
    // Cleared before the signal, so that the reads that follow do not hang as well.
    setting.hang = false;
    Q_EMIT setting.gate->opened();
    QTRY_COMPARE(stream.countdown().value(), 2);
}

void TestStreams::unreadableSettingTicksAtDefault()
{
    // The co_return is never reached, but it makes the lambda a coroutine: the exception is kept
    // in the task and appears when the stream awaits it, not at the call.
    auto failing = []() -> QCoro::Task<Json> {
        throw std::runtime_error("store closed");
        co_return Json();
    };
    // With a beat of 1 ms the default period lasts 45 ms.
    UpdateStream stream(failing, 1ms);
    QTRY_COMPARE(stream.countdown().value(), 45);
    QCOMPARE(stream.delay(), 45);
    QSignalSpy ticks(&stream, &UpdateStream::tick);
    QVERIFY(ticks.wait(2000));
}

void TestStreams::serviceClockRunsOnlyWithListeners()
{
    ServiceTimeStream clock(10ms);
    QVERIFY(!clock.isRunning());
    // Asking for the stream starts the clock, even before anyone has connected.
    ServiceTimeStream &stream = clock.stream();
    QVERIFY(clock.isRunning());

    QList<QDateTime> seen;
    auto connection = connect(&stream, &ServiceTimeStream::tick, this,
                              [&seen](const QDateTime &now) { seen.append(now); });
    QTRY_VERIFY(seen.size() >= 2);
    QVERIFY(qAbs(seen.last().secsTo(QDateTime::currentDateTime())) <= 1);
    QVERIFY(seen.last().timeSpec() == Qt::LocalTime);

    disconnect(connection);
    // The stop need not happen inside disconnect(), so the test waits for it.
    QTRY_VERIFY(!clock.isRunning());
    const auto count = seen.size();
    // Four beats without a new entry show that the ticks have really ended.
    QTest::qWait(40);
    QCOMPARE(seen.size(), count);

    // Asking for the stream again starts it again.
    clock.stream();
    QVERIFY(clock.isRunning());
    // Nobody is connected after the second start, so the test ends it by hand.
    clock.stop();
    QVERIFY(!clock.isRunning());
}

void TestStreams::debouncerRunsLastOfBurst()
{
    KDebouncer debouncer(60);
    QStringList ran;
    QElapsedTimer clock;
    // The three calls come at about 0, 20 and 40 ms, within the 60 ms wait of the one before, so
    // the later call replaces the earlier action.
    debouncer.run([&] { ran << "first"; });
    QTest::qWait(20);
    debouncer.run([&] { ran << "second"; });
    QTest::qWait(20);
    clock.start();
    debouncer.run([&] { ran << "third"; });
    QVERIFY(debouncer.isPending());
    QTRY_COMPARE(ran, QStringList{"third"});
    // The wait counts from the last call. Counted from the first, the action would run about 20 ms
    // after the third call.
    QVERIFY(clock.elapsed() >= 55);
    // Longer than the wait, so a first or second action that was merely late would show up.
    QTest::qWait(100);
    QCOMPARE(ran, QStringList{"third"});
    QVERIFY(!debouncer.isPending());

    // A debouncer that goes away takes its pending action with it.
    bool ranLate = false;
    {
        KDebouncer shortLived(10);
        shortLived.run([&] { ranLate = true; });
    }
    QTest::qWait(40);
    QVERIFY(!ranLate);
}

// A wait given to the constructor wins over the configured one, and without it the configured one
// applies.
void TestStreams::debouncerWait_data()
{
    QTest::addColumn<std::optional<int>>("given");
    QTest::addColumn<int>("configured");
    QTest::addColumn<int>("wait");
    QTest::newRow("before sign-in") << std::optional<int>() << 500 << 500;
    QTest::newRow("configured 800") << std::optional<int>() << 800 << 800;
    QTest::newRow("given 150") << std::optional<int>(150) << 800 << 150;
}

void TestStreams::debouncerWait()
{
    QFETCH(std::optional<int>, given);
    QFETCH(int, configured);
    QFETCH(int, wait);
    globalNotifier().setTempoEsperaPesquisaProduto(configured);
    KDebouncer debouncer(given);
    // Changed after construction on purpose: the row with 800 still expects 800, so the wait is
    // fixed when the debouncer is made. It also leaves 500 in the shared notifier for whatever
    // runs next.
    globalNotifier().setTempoEsperaPesquisaProduto(500);
    QCOMPARE(debouncer.milliseconds(), wait);
}

QTEST_GUILESS_MAIN(TestStreams)
#include "tst_streams.moc"
