#pragma once

#include "app/core/access/error_dialog.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorda {

namespace loading_detail {
template <typename T>
struct OnDoneOf {
    using type = std::function<void(const T &)>;
};
template <>
struct OnDoneOf<void> {
    using type = std::function<void()>;
};
} // namespace loading_detail

template <typename T>
struct LoadingWrapperOptions {
    using OnDone = typename loading_detail::OnDoneOf<T>::type;

    // Title of the failure notice and of the error dialog (not of "show-" failures).
    std::optional<QString> titleMessage{};
    // Replaces the display of "ignore-" texts and of failures that are no text; given the
    // failure's text (without "ignore-") and its trace.
    std::function<QCoro::Task<void>(QString text, QString stackTrace)> customError{};
    // Called with the result after success, before the overlay goes; not awaited.
    OnDone onDone{};
    bool displayStack = true;
    bool canGoToStart = true;
    // The loading card shows only after this.
    std::chrono::milliseconds overlayDelay{350};
};

namespace loading_detail {

struct Settings {
    std::optional<QString> titleMessage;
    std::function<QCoro::Task<void>(QString, QString)> customError;
    bool displayStack = true;
    bool canGoToStart = true;
    std::chrono::milliseconds overlayDelay{350};
};

// Runs the body under the loading overlay. True on success; false after its failure was
// shown; a failure of the display itself goes on to the caller. The overlay goes on every
// way out.
QCoro::Task<bool> run(std::function<QCoro::Task<void>()> body, Settings settings);

template <typename T>
Settings settingsOf(const LoadingWrapperOptions<T> &options)
{
    return {options.titleMessage, options.customError, options.displayStack,
            options.canGoToStart, options.overlayDelay};
}

template <typename Job>
using JobResult = typename std::invoke_result_t<Job &>::value_type;

} // namespace loading_detail

// Runs a job under the loading overlay and shows its failure by its kind:
//
//   std::optional<Orcamento> sale = co_await loadingWrapper(
//       [id] { return SaleRepository::load(id); },
//       {.titleMessage = QStringLiteral("Não foi possível abrir a venda")});
//
// Gives the job's result, or none after a failure (a job of no result: true or false).
// Texts "ignore-..." are logged only, "show-..." open the dialog "Operação inválida",
// "snack-..." show a 2 s notice; other texts are shown nowhere. Error maps and any other
// failure open "Erro detectado" with the map only in the trace area.
template <typename Job, typename T = loading_detail::JobResult<Job>>
auto loadingWrapper(Job job, LoadingWrapperOptions<T> options = {})
    -> std::conditional_t<std::is_void_v<T>, QCoro::Task<bool>, QCoro::Task<std::optional<T>>>
{
    const loading_detail::Settings settings = loading_detail::settingsOf(options);
    if constexpr (std::is_void_v<T>) {
        std::function<QCoro::Task<void>()> body =
            [job = std::move(job), onDone = std::move(options.onDone)]() -> QCoro::Task<void> {
            co_await job();
            if (onDone)
                onDone();
        };
        const bool ok = co_await loading_detail::run(std::move(body), settings);
        co_return ok;
    } else {
        auto result = std::make_shared<std::optional<T>>();
        std::function<QCoro::Task<void>()> body =
            [job = std::move(job), onDone = std::move(options.onDone), result]() -> QCoro::Task<void> {
            T value = co_await job();
            if (onDone)
                onDone(value);
            *result = std::move(value);
        };
        const bool ok = co_await loading_detail::run(std::move(body), settings);
        if (!ok)
            co_return std::nullopt;
        co_return std::move(*result);
    }
}

} // namespace vorda
