#pragma once

#include <QCoroTask>

#include <memory>
#include <optional>
#include <utility>

namespace vorda::test {

// A coroutine's end, for flows started and left to run while the test drives them:
//
//   auto finished = std::make_shared<Finished>();
//   [[maybe_unused]] auto runner = track(InvoiceController::onSelectCustomer(table), finished);
//   ... press keys, answer dialogs ...
//   QTRY_VERIFY(finished->done);
struct Finished {
    bool done = false;
};

// The end of a flow that answers a value, with its answer (none when it gave none).
template <typename T>
struct FinishedWith : Finished {
    std::optional<T> value;
};

inline QCoro::Task<void> track(QCoro::Task<void> task, std::shared_ptr<Finished> out)
{
    co_await std::move(task);
    out->done = true;
}

template <typename T>
QCoro::Task<void> track(QCoro::Task<std::optional<T>> task, std::shared_ptr<FinishedWith<T>> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

} // namespace vorda::test
