/*
 * Draws failures and loading overlays on the application's navigator, for the access layer and for
 * the asynchronous builder's details handler. openErrorDialog hands over to openDialog, which
 * pushes a dialog route whose builder calls buildDialog. The close function, the positioner and
 * the builder share small holders, because the close function is made before the route and its
 * widget exist. Navigator, route and overlay are held in guarded pointers, so a late click or a
 * late remover finds null and does nothing. Without a navigator, dialogs and overlays are skipped.
 */
#include "app/shared/dialogs/error_dialog_presenter.h"

#include "app/core/access/error_dialog.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/kpages.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/client_memory.h"
#include "app/core/utils/launch_task.h"
#include "app/shared/dialogs/loading_overlay_route.h"
#include "app/shared/dialogs/notices.h"
#include "app/shared/widgets/app_async_builder.h"
#include "app/shared/widgets/app_button.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace vorda {

namespace {

const QString kDefaultTitle = QStringLiteral("Erro detectado");
const QString kDefaultMessage = QStringLiteral("Por favor envie essa messagem para o suporte.");
const QString kCopiedNotice = QStringLiteral("Erro copiado para a área de transferência");
constexpr int kMaxWidth = 720;

// "VOLTAR AO INICIO": back to server setup when no address is saved, else to sign-in.
// The session is not ended; the dialog goes with the removed routes.
QCoro::Task<void> goToStart()
{
    const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    // Looked up after the read and not before it: the coroutine may be suspended there, and a raw
    // pointer taken earlier could be stale by now.
    NavigatorState *nav = kGlobalKeyNavigator().currentState();
    if (!nav)
        co_return;
    // A missing address and a saved but empty one count the same, and both lead to
    // Kpages::initial.
    const Kpages page = baseUrl && !baseUrl->isEmpty() ? Kpages::login : Kpages::initial;
    [[maybe_unused]] auto opened = nav->pushAndRemoveAll(nav->namedRoute(Router::route(page)));
}

// Builds the whole widget tree of one dialog. The same close function serves the close button and
// the shell's onClose, so both end in the route being popped by openDialog's code. displayStack
// governs two things together: the trace text in the body and the copy button in the footer.
QWidget *buildDialog(const QString &failure, const QString &trace, const ErrorDialogOptions &options,
                     const std::function<void()> &close)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *message = new ThemedText(options.message.value_or(kDefaultMessage), [](const TavroThemeContext &t) {
        return t.textStyles().bodyLarge.withWeight(500).withColor(t.colors().onSurface);
    });
    message->setObjectName(QStringLiteral("errorDialogMessage"));
    layout->addWidget(message);
    if (options.displayStack) {
        auto *details = new ThemedText(error_dialog_detail::copiedText(failure, trace), [](const TavroThemeContext &t) {
            return t.textStyles().bodyMedium.withFamily(QStringLiteral("monospace")).withColor(t.textSecondary());
        });
        details->setObjectName(QStringLiteral("errorDialogTrace"));
        layout->addWidget(details);
    }

    QList<QWidget *> actions;
    if (options.canGoToStart) {
        // The handler captures nothing from the dialog, because goToStart removes the route that
        // holds this button while its task is still running.
        auto *start = new AppButton([] { launchTask(goToStart(), QStringLiteral("showErrorDialog")); },
                                    std::nullopt, QStringLiteral("VOLTAR AO INICIO"));
        start->setObjectName(QStringLiteral("errorDialogGoToStart"));
        actions << start;
    }
    auto *closeButton = new AppButton(close, Keyboard::exit, QStringLiteral("FECHAR"), nullptr,
                                      AppPalette::danger());
    closeButton->setObjectName(QStringLiteral("errorDialogClose"));
    actions << closeButton;
    if (options.displayStack) {
        const QString copied = error_dialog_detail::copiedText(failure, trace);
        // The click handler may outlive the body, so it keeps a guarded pointer. If the body has
        // gone, kShowOverlaySnackBar gets null, finds no navigator and shows nothing, while the
        // text has already been copied.
        QPointer<QWidget> anchor = body;
        auto *copy = new AppButton(
            [copied, anchor] {
                if (QClipboard *clipboard = QGuiApplication::clipboard())
                    clipboard->setText(copied);
                // With no icon given, iconForColor picks the check mark from the success colour.
                launchTask(kShowOverlaySnackBar(anchor, kCopiedNotice,
                                                {.color = AppPalette::success(),
                                                 .duration = std::chrono::seconds(4),
                                                 .icon = std::nullopt}),
                           QStringLiteral("showErrorDialog"));
            },
            std::nullopt, QStringLiteral("COPIAR ERRO"), nullptr, AppPalette::warning());
        copy->setObjectName(QStringLiteral("errorDialogCopy"));
        actions << copy;
    }

    AppDialogShellOptions shell;
    shell.title = options.title.value_or(kDefaultTitle);
    shell.icon = AppIcon{QStringLiteral("error_outline")};
    shell.accentColor = AppPalette::danger();
    shell.content = body;
    shell.footer = new AppDialogFooter(std::nullopt, actions);
    shell.onClose = close;
    // Escape is left to the route: openDialog binds it there, next to the configurable exit key.
    shell.closeOnEscape = false;
    shell.hasCloseOnTitle = false;
    shell.scrollable = true;
    shell.maxWidth = kMaxWidth;
    shell.borderRadius = 8;
    auto *frame = new AppDialogShell(shell);
    frame->setObjectName(QStringLiteral("errorDialog"));
    return frame;
}

QCoro::Task<void> openDialog(QString failure, QString trace, ErrorDialogOptions options)
{
    // Both the navigator and its context must exist; otherwise the task finishes without showing
    // anything.
    QPointer<NavigatorState> nav = kGlobalKeyNavigator().currentState();
    if (!nav || !kGlobalKeyNavigator().currentContext())
        co_return;

    // Filled in later: holder once the route has been made, frame when the route runs its builder.
    // They are shared so that lambdas made earlier see the value set afterwards.
    auto holder = std::make_shared<QPointer<Route>>();
    auto frame = std::make_shared<QPointer<QWidget>>();
    // Can be called more than once. After the first pop the navigator no longer contains the
    // route, or the guarded pointer is null, and further calls do nothing.
    auto close = [nav, holder] {
        if (nav && *holder && nav->contains(*holder))
            nav->popRoute(*holder, {});
    };
    auto route = Route::dialog([failure, trace, options, close, frame]() -> QWidget * {
        QWidget *built = buildDialog(failure, trace, options, close);
        *frame = built;
        return built;
    });
    // Keeps 40 free at the sides and 24 above and below, then centres the dialog. In an area of
    // 1000 by 700 the inner size is 920 by 652: a dialog with a maximum width of 720 gets 720 and
    // starts at x = 140, and a wanted height of 900 is cut to 652. The outer qMax turns a negative
    // result, such as heightForWidth giving -1, into 0.
    route->setPositioner([frame](const QRect &area, const QSize &) {
        const QRect inner = area.marginsRemoved(QMargins(40, 24, 40, 24));
        QWidget *dialog = *frame;
        if (!dialog)
            return inner;
        const int width = qMax(0, qMin(inner.width(), dialog->maximumWidth()));
        const int height = qMax(0, qMin(inner.height(), dialog->heightForWidth(width)));
        QRect placed(0, 0, width, height);
        placed.moveCenter(area.center());
        return placed;
    });
    route->keys().bind(Qt::Key_Escape, close);
    const int exitKey = globalNotifier().getKeyboardKey(Keyboard::exit);
    // The exit key comes from the user's keyboard settings and may itself be Escape, which is
    // already bound above.
    if (exitKey != Qt::Key_Escape)
        route->keys().bind(Qt::Key(exitKey), close);
    *holder = route.get();
    // The holder had to be filled before this line, since the move leaves route empty.
    co_await nav->push(std::move(route));
}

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
    // The overlay is sender and context at once, so the connection ends with it. The stack may
    // have changed by the time the signal comes, hence the repeated checks; if the overlay is
    // still not on top, the connection stays for the next signal.
    QObject::connect(overlay, &Route::resumed, overlay, [nav, overlay] {
        if (nav && overlay && nav->contains(overlay) && nav->topRoute() == overlay)
            nav->remove(overlay);
    });
}

} // namespace

QCoro::Task<void> ErrorDialogPresenter::openErrorDialog(QString failure, QString stackTrace,
                                                        ErrorDialogOptions options)
{
    co_await openDialog(std::move(failure), std::move(stackTrace), std::move(options));
}

QCoro::Task<void> ErrorDialogPresenter::showFailureNotice(QString title, QString message, double seconds)
{
    SnackBarOptions notice{.message = std::move(message), .seconds = seconds};
    co_await kDefaultSnackBar(NoticeKind::failure, std::move(title), std::move(notice));
}

// The result of the push is not awaited: the overlay stays until the returned remover is called.
// With no navigator the remover returned is empty. The remover holds only guarded pointers, so
// calling it after the navigator or the overlay has gone has no effect.
FailurePresenter::OverlayRemover ErrorDialogPresenter::pushLoadingOverlay(std::chrono::milliseconds delay)
{
    QPointer<NavigatorState> nav = kGlobalKeyNavigator().currentState();
    if (!nav)
        return {};
    auto route = std::make_unique<LoadingOverlayRoute>(delay);
    QPointer<Route> overlay = route.get();
    [[maybe_unused]] auto pushed = nav->push(std::move(route));
    return [nav, overlay] { removeOverlay(nav, overlay); };
}

void installErrorDetailsHandler()
{
    // The handler is a single slot set with the same function, so installing it again changes
    // nothing.
    AppAsyncBuilderBase::setErrorDetailsHandler([](const AsyncFailure &failure) {
        launchTask(showErrorDialog(failure.text, failure.stackTrace), QStringLiteral("AppAsyncBuilder"));
    });
}

void installErrorDialogPresenter()
{
    FailurePresenter::install(std::make_shared<ErrorDialogPresenter>());
    installErrorDetailsHandler();
}

} // namespace vorda
