#pragma once

#include "app/core/platform/scale_service.h"

#include <QObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace vorda::test {

// A scale the test drives: each capture waits until the test sends it readings and then a
// result. Like the station's capture engine, a capture whose cancellation fires ends with
// "Captura cancelada." just after cancel() returns (unless answersCancellation is off, to
// let a test deliver a late result of a cancelled capture itself); a capture still running
// when the scale goes away ends cancelled, so no caller waits for ever.
class FakeScale : public QObject, public ScaleCapturer {
    Q_OBJECT
public:
    FakeScale();
    ~FakeScale() override;

    QCoro::Task<ScaleResult> capture(std::shared_ptr<ScaleCancellation> cancellation, ScaleSettings settings,
                                     ScaleReadingAction onReading) override;

    bool answersCancellation = true;

    // Captures asked for so far, the first at 0.
    int captureCount() const { return int(m_captures.size()); }
    const ScaleSettings &settingsOf(int capture) const;
    std::shared_ptr<ScaleCancellation> cancellationOf(int capture) const;
    // Not yet given a result.
    bool isRunning(int capture) const;
    // The last capture asked for; -1 before any.
    int last() const { return captureCount() - 1; }

    // Calls the capture's reading action, as the engine does for each reading.
    void sendReading(int capture, double kg, int stableCount);
    // Ends the capture with the result (a capture already ended keeps its first result).
    void finish(int capture, ScaleResult result);
    // Ends it with a stable weight and "Peso estável capturado.".
    void finishStable(int capture, double kg);

Q_SIGNALS:
    void captureStarted(int capture);

private:
    struct Capture {
        std::shared_ptr<ScaleCancellation> cancellation;
        ScaleSettings settings;
        ScaleReadingAction onReading;
        std::optional<ScaleResult> result;
        std::coroutine_handle<> waiter;
    };
    struct ResultAwaiter {
        Capture *capture;
        bool await_ready() const noexcept { return capture->result.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { capture->waiter = handle; }
        ScaleResult await_resume() const { return *capture->result; }
    };

    std::vector<std::unique_ptr<Capture>> m_captures;
};

// Installs a FakeScale as the station's scale for the life of the object.
class ScopedFakeScale {
public:
    ScopedFakeScale();
    ~ScopedFakeScale();
    ScopedFakeScale(const ScopedFakeScale &) = delete;
    ScopedFakeScale &operator=(const ScopedFakeScale &) = delete;

    FakeScale *operator->() const { return m_scale; }
    FakeScale &operator*() const { return *m_scale; }

private:
    FakeScale *m_scale;
    std::unique_ptr<ScaleCapturer> m_previous;
};

} // namespace vorda::test
