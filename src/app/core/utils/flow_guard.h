#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace vorda {

// Lets a flow started by a key, a button or a tile run once at a time: while one flow
// started through the guard runs, a second start (a double press, a held key's repeats, a
// double click) starts nothing. Copies share one state, so the guard is held as long as
// the flow runs, even when the screen that started it has gone.
//
//   if (!m_flows.launch([self] { return self->openHistory(); }, kTag))
//       return; // a flow is still running
class FlowGuard {
public:
    using Flow = std::function<QCoro::Task<void>()>;

    FlowGuard();

    bool isRunning() const;

    // Starts the flow unless one started through this guard still runs; false when it was
    // refused. The guard is released when the flow ends, failed or not; a failure is
    // logged as launchTask does.
    bool launch(Flow flow, const QString &tag) const;
    // The same for a flow that completes at once (pushing a page).
    bool run(const std::function<void()> &action) const;

private:
    std::shared_ptr<bool> m_running;
};

} // namespace vorda
