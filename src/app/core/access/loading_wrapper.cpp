/*
 * Runs a job's body under the loading overlay and shows its failure. run() pushes the overlay,
 * awaits the body and stores an exception instead of handling it in place; display() then picks a
 * custom handler, the notice, the dialog or just the log. The overlay is removed only after
 * display() has finished, so it stays up while the dialog is open.
 */
#include "app/core/access/loading_wrapper.h"

#include "app/core/access/failure_presenter.h"
#include "app/core/access/text_failure.h"
#include "app/core/utils/debug_log.h"

namespace vorda::loading_detail {

namespace {

const QString kTag = QStringLiteral("loadingWrapper");

// Cuts each occurrence, not just the leading one: "snack-a snack-b" becomes "a b".
QString withoutEvery(QString text, const QString &prefix)
{
    return text.remove(prefix);
}

// Shows a failure of the job by its kind.
QCoro::Task<void> display(std::exception_ptr failure, const Settings &settings)
{
    const QString text = failureText(failure);
    const QString trace = failureTrace(failure);
    // C++ forbids co_await inside a catch handler, so the handler only notes the kind and the
    // display happens after it.
    bool isText = false;
    try {
        std::rethrow_exception(failure);
    } catch (const TextFailure &) {
        isText = true;
    } catch (...) {
    }

    if (isText) {
        if (text.startsWith(QLatin1String("ignore"))) {
            debugLog(kTag, text + QStringLiteral(" ignored"));
            if (settings.customError) {
                QString shown = withoutEvery(text, QStringLiteral("ignore-"));
                co_await settings.customError(std::move(shown), trace);
            }
        } else if (text.startsWith(QLatin1String("show"))) {
            // For a text with the full "show-" prefix showErrorDialog sets its own title and
            // message over these; they count only when the hyphen is missing.
            ErrorDialogOptions options{.title = settings.titleMessage,
                                       .message = withoutEvery(text, QStringLiteral("show-")),
                                       .displayStack = false,
                                       .canGoToStart = false};
            co_await showErrorDialog(text, trace, std::move(options));
        } else if (text.startsWith(QLatin1String("snack"))) {
            QString title = settings.titleMessage.value_or(QStringLiteral("Erro"));
            QString message = withoutEvery(text, QStringLiteral("snack-"));
            if (const std::shared_ptr<FailurePresenter> presenter = FailurePresenter::installed())
                co_await presenter->showFailureNotice(std::move(title), std::move(message), 2);
        }
        // A text with none of the three beginnings arrives here with nothing shown, and run()
        // still returns false.
        co_return;
    }

    if (settings.customError) {
        co_await settings.customError(text, trace);
        co_return;
    }
    ErrorDialogOptions options{.title = settings.titleMessage,
                               .message = std::nullopt,
                               .displayStack = settings.displayStack,
                               .canGoToStart = settings.canGoToStart};
    // This overload makes the text again and looks at its beginning. An error map's text starts
    // with a brace, so it goes to the dialog.
    co_await showErrorDialog(failure, trace, std::move(options));
}

} // namespace

QCoro::Task<bool> run(std::function<QCoro::Task<void>()> body, Settings settings)
{
    // Stays empty without a presenter, which is why each call is guarded.
    FailurePresenter::OverlayRemover removeOverlay;
    if (const std::shared_ptr<FailurePresenter> presenter = FailurePresenter::installed())
        removeOverlay = presenter->pushLoadingOverlay(settings.overlayDelay);

    std::exception_ptr failure;
    try {
        // The body is a parameter of this coroutine and so outlives the job. That matters because
        // a lambda coroutine reads its captures from the closure object.
        co_await body();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (removeOverlay)
            removeOverlay();
        co_return true;
    }

    // A failure of the display is held back until the overlay is gone, then rethrown in place of
    // returning false.
    std::exception_ptr displayFailure;
    try {
        co_await display(failure, settings);
    } catch (...) {
        displayFailure = std::current_exception();
    }
    if (removeOverlay)
        removeOverlay();
    if (displayFailure)
        std::rethrow_exception(displayFailure);
    co_return false;
}

} // namespace vorda::loading_detail
