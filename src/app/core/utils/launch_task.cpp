#include "app/core/utils/launch_task.h"

#include "app/core/utils/debug_log.h"

#include <stdexcept>

namespace vorda {

namespace {
UnawaitedFailureHandler &failureHandler()
{
    static UnawaitedFailureHandler handler;
    return handler;
}

QCoro::Task<void> guarded(QCoro::Task<void> task, QString tag)
{
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        debugLog(tag, describeException(failure));
        if (failureHandler())
            failureHandler()(tag, failure);
    }
}
} // namespace

void launchTask(QCoro::Task<void> task, const QString &tag)
{
    // The guard coroutine runs eagerly up to its first real wait and then lives on in
    // its own frame; its handle is not needed.
    [[maybe_unused]] auto running = guarded(std::move(task), tag);
}

void setUnawaitedFailureHandler(UnawaitedFailureHandler handler)
{
    failureHandler() = std::move(handler);
}

QString describeException(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

} // namespace vorda
