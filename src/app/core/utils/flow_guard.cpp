/*
 * Refuses a second flow through a shared flag that is set before the flow starts and cleared by a
 * Release object, also when an exception leaves. A launched flow's coroutine frame owns a share of
 * the flag, so it may outlive the guard.
 */
#include "app/core/utils/flow_guard.h"

#include "app/core/utils/launch_task.h"

namespace vorda {

namespace {

// Clears the flag when the frame goes: at the flow's end, failed or not.
struct Release {
    std::shared_ptr<bool> running;
    ~Release() { *running = false; }
};

// Taking flow by value keeps the callable and its captures alive until the awaited coroutine has
// finished.
QCoro::Task<void> holding(std::shared_ptr<bool> running, FlowGuard::Flow flow)
{
    const Release release{std::move(running)};
    co_await flow();
}

} // namespace

FlowGuard::FlowGuard()
    : m_running(std::make_shared<bool>(false))
{
}

bool FlowGuard::isRunning() const
{
    return *m_running;
}

bool FlowGuard::launch(Flow flow, const QString &tag) const
{
    if (*m_running || !flow)
        return false;
    *m_running = true;
    launchTask(holding(m_running, std::move(flow)), tag);
    return true;
}

bool FlowGuard::run(const std::function<void()> &action) const
{
    if (*m_running || !action)
        return false;
    *m_running = true;
    const Release release{m_running};
    action();
    return true;
}

} // namespace vorda
