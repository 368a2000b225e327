/*
 * Lets a test play the scale. capture() stores a Capture and suspends its coroutine until finish()
 * sets a result and resumes it; cancellation and destruction end captures through finish() as
 * well. Entries stay in m_captures after they end, so an index keeps its meaning.
 */
#include "support/fake_scale.h"

#include <QTimer>

namespace vorda::test {

FakeScale::FakeScale() = default;

FakeScale::~FakeScale()
{
    // The count is read anew each round, so a capture begun by a caller resumed here is ended too.
    for (int i = 0; i < captureCount(); ++i)
        finish(i, ScaleResult::cancelled());
}

QCoro::Task<ScaleResult> FakeScale::capture(std::shared_ptr<ScaleCancellation> cancellation,
                                            ScaleSettings settings, ScaleReadingAction onReading)
{
    // Each Capture is held by pointer, so its address stays good for the waiting coroutine when
    // the vector grows.
    m_captures.push_back(std::make_unique<Capture>(Capture{cancellation, settings, std::move(onReading), {}, {}}));
    const int index = last();
    Capture *state = m_captures.back().get();
    // With the result already set, the awaiter does not suspend, and captureStarted is not
    // emitted.
    if (cancellation->isCancelled()) {
        state->result = ScaleResult::cancelled();
    } else {
        connect(cancellation.get(), &ScaleCancellation::cancelled, this, [this, index] {
            if (!answersCancellation)
                return;
            // The engine learns of a cancel through the token's completion: just after.
            QTimer::singleShot(0, this, [this, index] { finish(index, ScaleResult::cancelled()); });
        });
        // Emitted before the wait: a slot may call finish() at once, and the coroutine then goes
        // on without suspending.
        Q_EMIT captureStarted(index);
    }
    co_return co_await ResultAwaiter{state};
}

const ScaleSettings &FakeScale::settingsOf(int capture) const
{
    return m_captures.at(capture)->settings;
}

std::shared_ptr<ScaleCancellation> FakeScale::cancellationOf(int capture) const
{
    return m_captures.at(capture)->cancellation;
}

bool FakeScale::isRunning(int capture) const
{
    return !m_captures.at(capture)->result.has_value();
}

void FakeScale::sendReading(int capture, double kg, int stableCount)
{
    Capture &state = *m_captures.at(capture);
    if (!state.result && state.onReading)
        state.onReading(kg, stableCount);
}

void FakeScale::finish(int capture, ScaleResult result)
{
    Capture &state = *m_captures.at(capture);
    if (state.result)
        return;
    // Stored before resuming, because await_resume() reads it. The handle is cleared first, so it
    // cannot be resumed twice.
    state.result = std::move(result);
    if (std::coroutine_handle<> waiter = std::exchange(state.waiter, {}))
        waiter.resume();
}

void FakeScale::finishStable(int capture, double kg)
{
    finish(capture, ScaleResult{ScaleOutcome::captured, kg, QStringLiteral("Peso estável capturado.")});
}

ScopedFakeScale::ScopedFakeScale()
{
    auto scale = std::make_unique<FakeScale>();
    m_scale = scale.get();
    m_previous = replaceScaleCapturer(std::move(scale));
}

ScopedFakeScale::~ScopedFakeScale()
{
    replaceScaleCapturer(std::move(m_previous));
}

} // namespace vorda::test
