/*
 * Fits the shared snack bar, confirmation dialog and loading wrapper to the PDF dialog. showNotice
 * launches its task and returns without waiting, showDialog gives a task that ends with the
 * dialog, and runGeneration collects a job's bytes or its error into one GenerationOutcome.
 */
#include "app/shared/pdf_preview/pdf_dialog_ui.h"

#include "app/core/access/loading_wrapper.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/utils/launch_task.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "app/shared/dialogs/notices.h"

#include <memory>

namespace vorda::pdf_detail {

namespace {

// Drops the dialog's answer, as there are no buttons to give one. The task is taken by value so
// that it lives in this coroutine for the whole wait.
QCoro::Task<void> untilClosed(QCoro::Task<std::optional<bool>> closing)
{
    co_await std::move(closing);
}

} // namespace

void showNotice(Notice kind, const QString &title, const std::optional<QString> &message, double seconds)
{
    SnackBarOptions options;
    options.message = message;
    options.seconds = seconds;
    launchTask(kDefaultSnackBar(kind == Notice::failure ? NoticeKind::failure : NoticeKind::warning, title,
                                std::move(options)),
               QStringLiteral("viewPdfDialog"));
}

// Not a coroutine itself: the options are built here, only the wait is one.
QCoro::Task<void> showDialog(QString title, AppIcon icon, QColor accent, std::optional<double> heightRatio,
                             std::optional<double> widthRatio, std::function<QWidget *()> body)
{
    ConfirmationDialogOptions<bool> options;
    options.accentColor = accent;
    options.icon = std::move(icon);
    options.contentWidget = std::move(body);
    options.hasCancelAction = false;
    options.hasConfirmAction = false;
    options.heightRatio = heightRatio;
    options.widthRatio = widthRatio;
    return untilClosed(kShowConfirmationDialogWithReturn<bool>(std::move(title), std::move(options)));
}

QCoro::Task<GenerationOutcome> runGeneration(PdfGenerator job)
{
    // Shared, because the two lambdas are moved into the wrapper and must write to the same places
    // this coroutine reads once the run is over.
    auto failure = std::make_shared<std::optional<GenerationFailure>>();
    auto produced = std::make_shared<std::optional<QByteArray>>();
    loading_detail::Settings settings;
    settings.customError = [failure](QString text, QString trace) -> QCoro::Task<void> {
        *failure = GenerationFailure{std::move(text), std::move(trace)};
        co_return;
    };
    // The wrapper's engine; the job's bytes come back through `produced`.
    std::function<QCoro::Task<void>()> body = [job, produced]() -> QCoro::Task<void> {
        *produced = co_await job();
    };
    QCoro::Task<bool> running = loading_detail::run(std::move(body), std::move(settings));
    co_await std::move(running);
    GenerationOutcome outcome;
    // An empty result counts as no bytes. The outcome can therefore hold neither bytes nor
    // failure, for example when the wrapper has already shown the error itself, and callers have
    // to allow for that.
    if (*produced && !(*produced)->isEmpty())
        outcome.bytes = **produced;
    outcome.failure = *failure;
    co_return outcome;
}

} // namespace vorda::pdf_detail
