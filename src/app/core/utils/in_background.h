#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace vorda {

// Runs blocking work (reading a file that may sit on a slow network share, decoding a
// picture) on the shared thread pool and resumes the caller on its own thread with the
// result, so the UI loop never waits for it. The work gets only values it owns: it must
// not touch widgets or other UI-thread objects. An exception it throws reaches the caller.
//   const QImage image = co_await inBackground([path] { return readPicture(path); });
template <typename Work>
QCoro::Task<std::invoke_result_t<Work &>> inBackground(Work work)
{
    using Result = std::invoke_result_t<Work &>;
    static_assert(!std::is_void_v<Result>, "background work gives a value back");
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

} // namespace vorda
