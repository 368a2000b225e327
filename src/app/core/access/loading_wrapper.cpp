#include "app/core/access/loading_wrapper.h"

#include "app/core/access/text_failure.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/utils/debug_log.h"
#include "app/shared/dialogs/loading_overlay_route.h"
#include "app/shared/dialogs/notices.h"

#include <QPointer>

namespace vorda::loading_detail {

namespace {

const QString kTag = QStringLiteral("loadingWrapper");

// Removes our overlay and nothing else. The navigator removes a route together with the
// routes above it, so an overlay that is not on top (another wrapper's overlay above it,
// or a route the job opened) goes as soon as it is on top again.
void removeOverlay(const QPointer<NavigatorState> &nav, const QPointer<Route> &overlay)
{
    if (!nav || !overlay || !nav->contains(overlay))
        return;
    if (nav->topRoute() == overlay) {
        nav->remove(overlay);
        return;
    }
    QObject::connect(overlay, &Route::resumed, overlay, [nav, overlay] {
        if (nav && overlay && nav->contains(overlay) && nav->topRoute() == overlay)
            nav->remove(overlay);
    });
}

QString withoutEvery(QString text, const QString &prefix)
{
    return text.remove(prefix);
}

// Shows a failure of the job by its kind.
QCoro::Task<void> display(std::exception_ptr failure, const Settings &settings)
{
    const QString text = failureText(failure);
    const QString trace = failureTrace(failure);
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
            // Arguments as named values: g++ 12 destroys a temporary argument inside co_await
            // twice.
            ErrorDialogOptions options{.title = settings.titleMessage,
                                       .message = withoutEvery(text, QStringLiteral("show-")),
                                       .displayStack = false,
                                       .canGoToStart = false};
            co_await showErrorDialog(text, trace, std::move(options));
        } else if (text.startsWith(QLatin1String("snack"))) {
            SnackBarOptions notice{.message = withoutEvery(text, QStringLiteral("snack-")), .seconds = 2};
            QString title = settings.titleMessage.value_or(QStringLiteral("Erro"));
            co_await kDefaultSnackBar(NoticeKind::failure, std::move(title), std::move(notice));
        }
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
    co_await showErrorDialog(failure, trace, std::move(options));
}

} // namespace

QCoro::Task<bool> run(std::function<QCoro::Task<void>()> body, Settings settings)
{
    QPointer<NavigatorState> nav = kGlobalKeyNavigator().currentState();
    QPointer<Route> overlay;
    if (nav) {
        auto route = std::make_unique<LoadingOverlayRoute>(settings.overlayDelay);
        overlay = route.get();
        [[maybe_unused]] auto pushed = nav->push(std::move(route));
    }

    std::exception_ptr failure;
    try {
        co_await body();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        removeOverlay(nav, overlay);
        co_return true;
    }

    std::exception_ptr displayFailure;
    try {
        co_await display(failure, settings);
    } catch (...) {
        displayFailure = std::current_exception();
    }
    removeOverlay(nav, overlay);
    if (displayFailure)
        std::rethrow_exception(displayFailure);
    co_return false;
}

} // namespace vorda::loading_detail
