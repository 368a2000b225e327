/*
 * Checks how scale settings are read from stored keys and how a capture request reaches whichever
 * capturer is installed. Stored values go in as JSON through store() and come back through
 * ScaleService, either directly or as the fallback of a capture that was given no settings. The
 * store and the installed capturer are shared by all tests, so init() opens a store in a new
 * folder and cleanup() takes the capturer out again. A missing scale is answered with an outcome,
 * while settings that cannot be read surface as an exception.
 */
#include "app/core/platform/scale_service.h"
#include "app/core/store/keys.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "records/json_record.h"
#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace vorda;
using records::Json;

namespace {

// Answers every capture with a fixed result and notes what it was given.
class RecordingCapturer : public ScaleCapturer {
public:
    // One entry per capture in call order, so a test can check both how often the capturer ran and
    // with which settings.
    QList<ScaleSettings> settings;
    QCoro::Task<ScaleResult> capture(std::shared_ptr<ScaleCancellation>, ScaleSettings given,
                                     ScaleReadingAction onReading) override
    {
        settings << given;
        // Reported before the result is returned, so the caller's reading action has already run
        // once when the awaited capture ends.
        onReading(1.5, 3);
        co_return ScaleResult{ScaleOutcome::captured, 1.5, QStringLiteral("Peso estável capturado.")};
    }
};

ScaleSettings defaults()
{
    return ScaleSettings{};
}

// Starts from the default settings and applies only the given change, so an expected row names
// just the fields that differ from the defaults.
ScaleSettings with(std::function<void(ScaleSettings &)> change)
{
    ScaleSettings settings;
    change(settings);
    return settings;
}

} // namespace

// QTest can only carry ScaleSettings in a data column once the type is declared to Qt. The macro
// has to stand at global scope, outside the unnamed namespace above.
Q_DECLARE_METATYPE(ScaleSettings)

class TestScaleService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void settings_data();
    void settings();
    void cancellationFiresOnce();
    void withoutAScaleACaptureIsUnavailable();
    void captureGoesThroughTheInstalledCapturer();
    void captureFailsWhenTheStoredSettingsCannotBeRead();

private:
    void store(const Json &values);

    // Held by pointer so that every test gets a new folder and cleanup() decides when it goes.
    std::unique_ptr<test::ScopedAppData> m_appData;
};

void TestScaleService::init()
{
    m_appData = std::make_unique<test::ScopedAppData>();
    Store::initialize(m_appData->appDataPath());
}

void TestScaleService::cleanup()
{
    // An installed capturer outlives its test. Left in place, it would answer the capture that
    // another test expects to be unavailable.
    replaceScaleCapturer(nullptr);
    // The store is closed while the folder object it was opened on still exists.
    Store::closeAll();
    m_appData.reset();
}

// Writes each member under the key named "Keys." plus the member's name, so "balancePort" goes to
// "Keys.balancePort". Each write is awaited, so a later read sees them all. A name must be one
// that keysFromText resolves, because its result is dereferenced directly.
void TestScaleService::store(const Json &values)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        test::waitFor(Memory1::write(*keysFromText(QStringLiteral("Keys.") + records::toQString(it.key())), *it));
}

void TestScaleService::settings_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<ScaleSettings>("expected");
    QTest::addColumn<bool>("fails");
    QTest::newRow("nothing stored") << QByteArray("{}") << defaults() << false;
    // The speed is stored as a number and the read time-out as the text "500"; both forms have to
    // arrive as whole numbers.
    QTest::newRow("all stored") << QByteArray(R"({"balanceEnabled":true,"balanceAutoCapture":true,
        "balanceModel":"Filizola","balancePort":"COM3","balanceSpeed":19200,"balanceTimeout":"500",
        "balanceCaptureTimeout":10})")
                                << with([](ScaleSettings &s) {
                                       s.enabled = true;
                                       s.autoCapture = true;
                                       s.protocol = QStringLiteral("Filizola");
                                       s.port = QStringLiteral("COM3");
                                       s.baudRate = 19200;
                                       s.readTimeoutMs = 500;
                                       s.captureTimeoutSeconds = 10;
                                   })
                                << false;
    // Neither the text "true" nor the number 1 counts as a switch value, so both fields keep their
    // defaults.
    QTest::newRow("switches only as booleans")
        << QByteArray(R"({"balanceEnabled":"true","balanceAutoCapture":1})") << defaults() << false;
    QTest::newRow("nulls read as unset")
        << QByteArray(R"({"balanceModel":null,"balancePort":null,"balanceSpeed":null})") << defaults() << false;
    // Zero is a value of its own: "0" must arrive as 0 and not be taken for an unset time-out.
    QTest::newRow("numbers as digits") << QByteArray(R"({"balanceSpeed":"4800","balanceCaptureTimeout":"0"})")
                                       << with([](ScaleSettings &s) {
                                              s.baudRate = 4800;
                                              s.captureTimeoutSeconds = 0;
                                          })
                                       << false;
    // A fraction, a decimal comma and a word each fall back to the default. Nothing is rounded to
    // 9600 or cut to 1, and the read as a whole still succeeds.
    QTest::newRow("numbers that are no whole number")
        << QByteArray(R"({"balanceSpeed":9600.5,"balanceTimeout":"1,5","balanceCaptureTimeout":"trinta"})")
        << defaults() << false;
    // Text fields are stricter than numbers: a value of the wrong type fails the whole read. The
    // expected column is not looked at in such a row.
    QTest::newRow("a protocol that is no text") << QByteArray(R"({"balanceModel":5})") << defaults() << true;
    QTest::newRow("a port that is no text") << QByteArray(R"({"balancePort":true})") << defaults() << true;
}

void TestScaleService::settings()
{
    QFETCH(QByteArray, stored);
    QFETCH(ScaleSettings, expected);
    QFETCH(bool, fails);
    store(Json::parse(stored.toStdString()));
    if (fails) {
        QVERIFY_THROWS_EXCEPTION(std::exception, test::waitFor(ScaleService::settings()));
        return;
    }
    const ScaleSettings read = test::waitFor(ScaleService::settings());
    QCOMPARE(read.enabled, expected.enabled);
    QCOMPARE(read.autoCapture, expected.autoCapture);
    QCOMPARE(read.protocol, expected.protocol);
    QCOMPARE(read.port, expected.port);
    QCOMPARE(read.baudRate, expected.baudRate);
    QCOMPARE(read.readTimeoutMs, expected.readTimeoutMs);
    QCOMPARE(read.captureTimeoutSeconds, expected.captureTimeoutSeconds);
}

void TestScaleService::cancellationFiresOnce()
{
    ScaleCancellation cancellation;
    QSignalSpy fired(&cancellation, &ScaleCancellation::cancelled);
    QVERIFY(!cancellation.isCancelled());
    cancellation.cancel();
    QVERIFY(cancellation.isCancelled());
    // A second cancel has to be harmless: the signal count stays at 1 and the state stays
    // cancelled.
    cancellation.cancel();
    QCOMPARE(fired.count(), 1);
    QVERIFY(cancellation.isCancelled());
}

void TestScaleService::withoutAScaleACaptureIsUnavailable()
{
    // Enabled and given a port, so that the missing capturer is what makes the capture
    // unavailable.
    const ScaleSettings enabled = with([](ScaleSettings &s) {
        s.enabled = true;
        s.port = QStringLiteral("COM3");
    });
    int readings = 0;
    auto count = [&readings](double, int) { ++readings; };

    const ScaleResult result = test::waitFor(
        ScaleService::capture(std::make_shared<ScaleCancellation>(), enabled, count));
    QCOMPARE(result.outcome, ScaleOutcome::unavailable);
    QCOMPARE(result.message, QStringLiteral("Configure a balança neste terminal."));
    QVERIFY(!result.kg);

    // Cancelled before the capture starts. Cancellation outranks the missing scale, so the outcome
    // is cancelled and not unavailable.
    auto fired = std::make_shared<ScaleCancellation>();
    fired->cancel();
    const ScaleResult cancelled = test::waitFor(ScaleService::capture(fired, enabled, count));
    QCOMPARE(cancelled.outcome, ScaleOutcome::cancelled);
    QCOMPARE(cancelled.message, QStringLiteral("Captura cancelada."));
    QCOMPARE(readings, 0);
}

void TestScaleService::captureGoesThroughTheInstalledCapturer()
{
    auto owned = std::make_unique<RecordingCapturer>();
    // Ownership moves to the service on the next line, so this pointer is kept for looking inside.
    // It stays valid to the end of the test, because `back` below takes the object over again.
    RecordingCapturer *capturer = owned.get();
    replaceScaleCapturer(std::move(owned));
    store(Json::parse(R"({"balanceEnabled":true,"balancePort":"COM7"})"));

    QList<std::pair<double, int>> readings;
    auto note = [&readings](double kg, int count) { readings.append({kg, count}); };
    // Without settings the stored ones are read.
    const ScaleResult result = test::waitFor(ScaleService::capture(std::make_shared<ScaleCancellation>(),
                                                                   std::nullopt, note));
    QCOMPARE(result.outcome, ScaleOutcome::captured);
    QCOMPARE(result.kg, std::optional<double>(1.5));
    QCOMPARE(capturer->settings.size(), 1);
    QVERIFY(capturer->settings[0].enabled);
    QCOMPARE(capturer->settings[0].port, QStringLiteral("COM7"));
    QCOMPARE(readings, (QList<std::pair<double, int>>{{1.5, 3}}));

    // Given settings are passed as they are.
    const ScaleSettings given = with([](ScaleSettings &s) { s.port = QStringLiteral("COM9"); });
    test::waitFor(ScaleService::capture(std::make_shared<ScaleCancellation>(), given, note));
    QCOMPARE(capturer->settings.size(), 2);
    // The whole struct is compared: the stored port COM7 must not find its way into given settings
    // that say COM9.
    QVERIFY(capturer->settings[1] == given);

    // Taking it away goes back to the station without a scale.
    std::unique_ptr<ScaleCapturer> back = replaceScaleCapturer(nullptr);
    QCOMPARE(back.get(), static_cast<ScaleCapturer *>(capturer));
    QCOMPARE(test::waitFor(ScaleService::capture(std::make_shared<ScaleCancellation>(), given, note)).outcome,
             ScaleOutcome::unavailable);
}

void TestScaleService::captureFailsWhenTheStoredSettingsCannotBeRead()
{
    replaceScaleCapturer(std::make_unique<RecordingCapturer>());
    // A list where text is expected makes the settings unreadable. With a capturer installed, the
    // capture can't end as unavailable, so the failure has to reach the caller as an exception.
    store(Json::parse(R"({"balanceModel":["Toledo"]})"));
    QVERIFY_THROWS_EXCEPTION(std::exception,
                             test::waitFor(ScaleService::capture(std::make_shared<ScaleCancellation>(),
                                                                 std::nullopt, [](double, int) {})));
}

QTEST_GUILESS_MAIN(TestScaleService)
#include "tst_scale_service.moc"
