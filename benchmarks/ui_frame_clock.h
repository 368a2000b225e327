#pragma once

// How long the UI thread keeps the screen waiting. Every event the event loop hands out is
// timed (its handlers, layouts and paints included); events that follow one another with
// less than half a millisecond between them count as one busy stretch, a frame and what
// runs with it. The longest stretch is the longest a frame of the UI waited; a stretch
// that painted a window is a frame.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace vorda::bench {

class FrameClock
{
public:
    struct Stretch
    {
        qint64 start = 0; // ns since the clock started
        qint64 end = 0;
        bool painted = false;
        // When its last paint began.
        qint64 lastPaint = -1;
        double ms() const { return double(end - start) / 1e6; }
    };

    static FrameClock &instance()
    {
        static FrameClock clock;
        return clock;
    }

    void start()
    {
        m_stretches.clear();
        m_until = {};
        m_reachedAt = -1;
        m_timer.start();
        m_recording = true;
    }

    // A condition looked at after every event while the clock records (outside the timed
    // handling); settledMs() is the end of the first frame painted once it held.
    void settleWhen(std::function<bool()> condition)
    {
        m_until = std::move(condition);
        m_reachedAt = -1;
    }
    bool reached() const { return m_reachedAt >= 0; }
    // -1 until a frame was painted after the condition held.
    double settledMs() const
    {
        if (m_reachedAt < 0)
            return -1;
        for (const Stretch &s : m_stretches) {
            if (s.painted && s.lastPaint >= m_reachedAt)
                return double(s.end) / 1e6;
        }
        return -1;
    }
    bool settled() const { return settledMs() >= 0; }
    // The longest stretch that began before the frame that settled (all of them when none
    // did).
    double longestUntilSettledMs() const
    {
        const double settled = settledMs();
        double longest = 0;
        for (const Stretch &s : m_stretches) {
            if (settled < 0 || double(s.start) / 1e6 < settled)
                longest = std::max(longest, s.ms());
        }
        return longest;
    }
    void stop() { m_recording = false; }
    bool recording() const { return m_recording; }
    qint64 now() const { return m_timer.nsecsElapsed(); }

    void record(qint64 start, qint64 end, bool painted)
    {
        constexpr qint64 kJoin = 500000; // 0.5 ms: the loop did not get to sleep
        if (m_stretches.empty() || start - m_stretches.back().end >= kJoin)
            m_stretches.push_back(Stretch{start, end});
        Stretch &last = m_stretches.back();
        last.end = end;
        if (painted) {
            last.painted = true;
            last.lastPaint = start;
        }
        if (m_until && m_reachedAt < 0 && m_until())
            m_reachedAt = end;
    }

    const std::vector<Stretch> &stretches() const { return m_stretches; }

    double longestMs() const
    {
        double longest = 0;
        for (const Stretch &s : m_stretches)
            longest = std::max(longest, s.ms());
        return longest;
    }

    int frames() const
    {
        return int(std::count_if(m_stretches.begin(), m_stretches.end(), [](const Stretch &s) { return s.painted; }));
    }

    // When the last frame ended, in ms since the clock started; 0 without frames.
    double lastFrameEndMs() const
    {
        for (auto it = m_stretches.rbegin(); it != m_stretches.rend(); ++it) {
            if (it->painted)
                return double(it->end) / 1e6;
        }
        return 0;
    }

    // The frame times in ms, in order.
    std::vector<double> frameTimes() const
    {
        std::vector<double> times;
        for (const Stretch &s : m_stretches) {
            if (s.painted)
                times.push_back(s.ms());
        }
        return times;
    }

private:
    QElapsedTimer m_timer;
    std::vector<Stretch> m_stretches;
    bool m_recording = false;
    std::function<bool()> m_until;
    qint64 m_reachedAt = -1;
};

// The application of a benchmark that watches the UI thread: events at the top of the
// loop are timed while the clock records.
class ClockedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        FrameClock &clock = FrameClock::instance();
        if (!clock.recording() || m_depth > 0)
            return QApplication::notify(receiver, event);
        const bool paints = (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)
            && (receiver->isWidgetType() || receiver->isWindowType());
        ++m_depth;
        const qint64 start = clock.now();
        const bool handled = QApplication::notify(receiver, event);
        const qint64 end = clock.now();
        --m_depth;
        clock.record(start, end, paints);
        return handled;
    }

private:
    int m_depth = 0;
};

// "12 frames, longest 9.8 ms, median 6.1 ms, settled at 310 ms" and the frame times.
inline void printFrames(const char *what)
{
    const FrameClock &clock = FrameClock::instance();
    std::vector<double> times = clock.frameTimes();
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    std::printf("%s: %d frames, longest busy stretch %.1f ms, median frame %.1f ms, settled at %.0f ms\n   frames:",
                what, clock.frames(), clock.longestMs(), median, clock.settledMs());
    for (double t : times)
        std::printf(" %.1f", t);
    std::printf("\n");
}

} // namespace vorda::bench
