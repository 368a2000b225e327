#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vorda {

// How this station weighs, as stored in its settings.
struct ScaleSettings {
    bool enabled = false;
    // The order-taking screens start a capture by themselves for goods sold by weight.
    bool autoCapture = false;
    // "Toledo" or "Filizola".
    QString protocol = QStringLiteral("Toledo");
    // The serial port, such as "COM3".
    QString port;
    int baudRate = 9600;
    // How long the scale is given for one reading.
    int readTimeoutMs = 1000;
    // How long a capture waits for a stable weight.
    int captureTimeoutSeconds = 30;

    friend bool operator==(const ScaleSettings &, const ScaleSettings &) = default;
};

enum class ScaleOutcome { captured, busy, cancelled, timeout, unavailable };

// How a capture ended.
struct ScaleResult {
    ScaleOutcome outcome = ScaleOutcome::unavailable;
    // The stable weight in kilograms; only when captured.
    std::optional<double> kg;
    // What to tell the operator.
    QString message;

    static ScaleResult cancelled();
    static ScaleResult unavailable(QString message);
};

// A one-shot cancellation of one capture. The caller makes a new one for each capture
// and tells readings and results of its captures apart by it.
class ScaleCancellation : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Fires once; later calls do nothing.
    void cancel();
    // True from the moment cancel() returns.
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

// Called for each reading of a capture with the weight in kilograms and how many equal
// readings came in a row (0.0 and 0 for a reading that could not be used).
using ScaleReadingAction = std::function<void(double kg, int stableCount)>;

// What runs one capture on the scale. The station has one for the whole run, so its
// one-capture-at-a-time rule holds across screens. It never throws: every failure is a
// result with a text for the operator.
class ScaleCapturer {
public:
    virtual ~ScaleCapturer() = default;
    virtual QCoro::Task<ScaleResult> capture(std::shared_ptr<ScaleCancellation> cancellation,
                                             ScaleSettings settings, ScaleReadingAction onReading) = 0;
};

// The capturer of a station that cannot reach a scale: a capture is cancelled when its
// cancellation already fired, and otherwise answers "Configure a balança neste terminal.".
class UnavailableScaleCapturer : public ScaleCapturer {
public:
    QCoro::Task<ScaleResult> capture(std::shared_ptr<ScaleCancellation> cancellation,
                                     ScaleSettings settings, ScaleReadingAction onReading) override;
};

// Weighing for every screen: the stored settings and captures through the app-wide
// capturer.
class ScaleService {
public:
    // The settings from the store: enabled and auto capture only when stored as the
    // boolean true; the protocol ("Toledo") and port ("") as stored texts; the baud rate
    // (9600), read time-out (1000 ms) and capture time-out (30 s) as whole numbers written
    // as digits or as numbers. Fails when the stored protocol or port is not a text, or
    // the store cannot be read: callers then treat the scale as not loaded.
    static QCoro::Task<ScaleSettings> settings();

    // Runs one capture with the given settings, or the stored ones when none are given
    // (a failure to read them fails the capture).
    static QCoro::Task<ScaleResult> capture(std::shared_ptr<ScaleCancellation> cancellation,
                                            std::optional<ScaleSettings> settings,
                                            ScaleReadingAction onReading);
};

// The app-wide capturer, an UnavailableScaleCapturer unless one was put in its place.
ScaleCapturer &scaleCapturer();

// Puts capturer in place of the app-wide one (null goes back to the default on next use)
// and gives back the one it replaced, if any.
std::unique_ptr<ScaleCapturer> replaceScaleCapturer(std::unique_ptr<ScaleCapturer> capturer);

} // namespace vorda
