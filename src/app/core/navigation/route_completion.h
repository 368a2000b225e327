#pragma once

#include <QCoroTask>

#include <any>
#include <coroutine>
#include <memory>
#include <vector>

// The settled result of a route and the coroutines waiting for it. Internal to the
// navigator; callers await NavigatorState::push or KNavigator::push.
namespace vorda::nav_detail {

struct Completion {
    bool done = false;
    std::any result;
    std::vector<std::coroutine_handle<>> waiters;

    // Settles the result once; later calls do nothing. Waiters resume only through
    // resumeWaiters, so the navigator can finish its own work first.
    void settle(std::any value)
    {
        if (done)
            return;
        done = true;
        result = std::move(value);
    }
    void resumeWaiters()
    {
        auto waiting = std::move(waiters);
        waiters.clear();
        for (auto handle : waiting)
            handle.resume();
    }
};

struct CompletionFuture {
    std::shared_ptr<Completion> state;
};

struct CompletionAwaiter {
    explicit CompletionAwaiter(CompletionFuture &future) : m_state(future.state) {}
    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> handle) { m_state->waiters.push_back(handle); }
    std::any await_resume() const { return m_state->result; }

private:
    std::shared_ptr<Completion> m_state;
};

} // namespace vorda::nav_detail

template <>
struct QCoro::detail::awaiter_type<vorda::nav_detail::CompletionFuture> {
    using type = vorda::nav_detail::CompletionAwaiter;
};

namespace vorda::nav_detail {

inline QCoro::Task<std::any> awaitCompletion(CompletionFuture future)
{
    co_return co_await future;
}

} // namespace vorda::nav_detail
