#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Runs a task to its end on a local event loop and hands back its result or rethrows
// its failure. QCoro::waitFor() would hang for ever on a task that throws; this one
// catches inside a coroutine and rethrows after the loop returns, and gives up after
// a time limit so a task that never finishes fails the test instead of hanging it.
namespace vorda::test {

class TaskTimedOut : public std::runtime_error {
public:
    TaskTimedOut() : std::runtime_error("task did not finish in time") {}
};

namespace detail {
template <typename T>
struct Outcome {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T> *outcome, QEventLoop *loop)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    loop->quit();
}
} // namespace detail

template <typename T>
T waitFor(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    detail::Outcome<T> outcome;
    QEventLoop loop;
    auto runner = detail::capture<T>(std::move(task), &outcome, &loop);
    if (!outcome.done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(limit);
        loop.exec();
    }
    if (!outcome.done)
        throw TaskTimedOut();
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace vorda::test
