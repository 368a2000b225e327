#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vorda {

// One pending result that many callers await: the task runs once, every awaiter gets a
// copy of its value (or its failure). Copies share the same result.
//
//   SharedResult<int> shared(fetch());
//   int a = co_await shared;    // in one caller
//   int b = co_await shared;    // in another: no second fetch
template <typename T>
class SharedResult {
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    explicit SharedResult(QCoro::Task<T> task)
        : m_state(std::make_shared<State>())
    {
        [[maybe_unused]] auto running = run(m_state, std::move(task));
    }

    bool isDone() const { return m_state->done; }
    // Tells two handles of the same result from handles of different ones.
    bool sameAs(const SharedResult &other) const { return m_state == other.m_state; }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return T(*state->value);
        }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    static QCoro::Task<void> run(std::shared_ptr<State> state, QCoro::Task<T> task)
    {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(state->waiters, {});
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    std::shared_ptr<State> m_state;
};

} // namespace vorda
