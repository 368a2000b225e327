/*
 * Loads the scale settings from Memory1 and runs weight captures through one app-wide capturer.
 * ScaleService::capture fills in the stored settings when the caller gives none, then awaits the
 * capturer installed at that moment. The capturer sits in one slot that scaleCapturer() fills with
 * the unavailable default when it finds it empty.
 */
#include "app/core/platform/scale_service.h"

#include "app/core/store/memory1.h"
#include "records/json_record.h"

#include <QRegularExpression>

#include <stdexcept>

namespace vorda {

namespace {

const QString kNotConfigured = QStringLiteral("Configure a balança neste terminal.");

// An empty slot is a normal state: nothing was asked for yet, or null was put in.
std::unique_ptr<ScaleCapturer> &installed()
{
    static std::unique_ptr<ScaleCapturer> capturer;
    return capturer;
}

// A stored text, the fallback when absent; anything else is a broken setting.
QString storedText(const records::Json &value, const QString &fallback, const char *key)
{
    if (value.is_null())
        return fallback;
    // Only null gives the fallback; a stored empty text is kept as it is.
    if (!value.is_string())
        throw std::runtime_error(std::string("scale setting ") + key + " is not a text");
    return records::toQString(value.get<std::string>());
}

// A stored whole number, written as digits or as a whole-number value; the fallback for
// anything else (a fraction, a word, a value too large).
int storedWholeNumber(const records::Json &value, int fallback)
{
    QString text;
    if (value.is_string())
        text = records::toQString(value.get<std::string>()).trimmed();
    else if (value.is_number_integer())
        text = QString::number(value.get<qint64>());
    else
        return fallback;
    // The text " 9600 " arrives trimmed and gives 9600, while "9600.5" fails here and gives the
    // fallback.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    if (!whole.match(text).hasMatch())
        return fallback;
    bool ok = false;
    // Digits beyond the range of int, such as 3000000000, pass the pattern but fail here, so the
    // fallback is used.
    const int number = text.toInt(&ok);
    return ok ? number : fallback;
}

} // namespace

ScaleResult ScaleResult::cancelled()
{
    return {ScaleOutcome::cancelled, std::nullopt, QStringLiteral("Captura cancelada.")};
}

ScaleResult ScaleResult::unavailable(QString message)
{
    return {ScaleOutcome::unavailable, std::nullopt, std::move(message)};
}

void ScaleCancellation::cancel()
{
    if (m_cancelled)
        return;
    // Set before the signal, so a slot already sees isCancelled() as true, and a cancel() made
    // from a slot returns at the check above.
    m_cancelled = true;
    Q_EMIT cancelled();
}

QCoro::Task<ScaleResult> UnavailableScaleCapturer::capture(std::shared_ptr<ScaleCancellation> cancellation,
                                                           ScaleSettings, ScaleReadingAction)
{
    // The cancellation may be null; the reading action is never called here.
    if (cancellation && cancellation->isCancelled())
        co_return ScaleResult::cancelled();
    co_return ScaleResult::unavailable(kNotConfigured);
}

QCoro::Task<ScaleSettings> ScaleService::settings()
{
    const records::Json enabled = co_await Memory1::read(Keys::balanceEnabled);
    const records::Json autoCapture = co_await Memory1::read(Keys::balanceAutoCapture);
    const records::Json protocol = co_await Memory1::read(Keys::balanceModel);
    const records::Json port = co_await Memory1::read(Keys::balancePort);
    const records::Json speed = co_await Memory1::read(Keys::balanceSpeed);
    const records::Json readTimeout = co_await Memory1::read(Keys::balanceTimeout);
    const records::Json captureTimeout = co_await Memory1::read(Keys::balanceCaptureTimeout);

    ScaleSettings settings;
    // The type is checked first because get<bool>() throws on another type; a stored text "true"
    // counts as off.
    settings.enabled = enabled.is_boolean() && enabled.get<bool>();
    settings.autoCapture = autoCapture.is_boolean() && autoCapture.get<bool>();
    settings.protocol = storedText(protocol, QStringLiteral("Toledo"), "balanceModel");
    settings.port = storedText(port, QString(), "balancePort");
    settings.baudRate = storedWholeNumber(speed, 9600);
    settings.readTimeoutMs = storedWholeNumber(readTimeout, 1000);
    settings.captureTimeoutSeconds = storedWholeNumber(captureTimeout, 30);
    co_return settings;
}

QCoro::Task<ScaleResult> ScaleService::capture(std::shared_ptr<ScaleCancellation> cancellation,
                                               std::optional<ScaleSettings> settings,
                                               ScaleReadingAction onReading)
{
    // The parameter hides the method of the same name, hence the qualified call.
    if (!settings)
        settings = co_await ScaleService::settings();
    co_return co_await scaleCapturer().capture(std::move(cancellation), *settings, std::move(onReading));
}

ScaleCapturer &scaleCapturer()
{
    std::unique_ptr<ScaleCapturer> &capturer = installed();
    if (!capturer)
        capturer = std::make_unique<UnavailableScaleCapturer>();
    return *capturer;
}

std::unique_ptr<ScaleCapturer> replaceScaleCapturer(std::unique_ptr<ScaleCapturer> capturer)
{
    // Moved out before the assignment, which would otherwise destroy the old capturer. A caller
    // that swaps during a capture must keep the returned object alive until that capture ends.
    std::unique_ptr<ScaleCapturer> previous = std::move(installed());
    installed() = std::move(capturer);
    return previous;
}

} // namespace vorda
