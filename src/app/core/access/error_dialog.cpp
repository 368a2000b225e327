#include "app/core/access/error_dialog.h"

#include "app/core/access/error_map.h"
#include "app/core/access/handle_request_response.h"
#include "app/core/access/text_failure.h"
#include "app/core/http/http_failure.h"
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/kpages.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/client_memory.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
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

#include <typeinfo>

namespace vorda {

namespace {

const QString kDefaultTitle = QStringLiteral("Erro detectado");
const QString kDefaultMessage = QStringLiteral("Por favor envie essa messagem para o suporte.");
const QString kCopiedNotice = QStringLiteral("Erro copiado para a área de transferência");
constexpr QRgb kCloseColor = 0xFFDC2626;
constexpr QRgb kCopyColor = 0xFFD97706;
constexpr int kMaxWidth = 720;

QString withoutFirst(QString text, const QString &prefix)
{
    const int at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
}

// "VOLTAR AO INICIO": back to server setup when no address is saved, else to sign-in.
// The session is not ended; the dialog goes with the removed routes.
QCoro::Task<void> goToStart()
{
    const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    NavigatorState *nav = kGlobalKeyNavigator().currentState();
    if (!nav)
        co_return;
    const Kpages page = baseUrl && !baseUrl->isEmpty() ? Kpages::login : Kpages::initial;
    [[maybe_unused]] auto opened = nav->pushAndRemoveAll(nav->namedRoute(Router::route(page)));
}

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
        auto *start = new AppButton([] { launchTask(goToStart(), QStringLiteral("showErrorDialog")); },
                                    std::nullopt, QStringLiteral("VOLTAR AO INICIO"));
        start->setObjectName(QStringLiteral("errorDialogGoToStart"));
        actions << start;
    }
    auto *closeButton = new AppButton(close, Keyboard::exit, QStringLiteral("FECHAR"), nullptr,
                                      QColor::fromRgba(kCloseColor));
    closeButton->setObjectName(QStringLiteral("errorDialogClose"));
    actions << closeButton;
    if (options.displayStack) {
        const QString copied = error_dialog_detail::copiedText(failure, trace);
        QPointer<QWidget> anchor = body;
        auto *copy = new AppButton(
            [copied, anchor] {
                if (QClipboard *clipboard = QGuiApplication::clipboard())
                    clipboard->setText(copied);
                launchTask(kShowOverlaySnackBar(anchor, kCopiedNotice,
                                                {.color = AppPalette::success(),
                                                 .duration = std::chrono::seconds(4),
                                                 .icon = std::nullopt}),
                           QStringLiteral("showErrorDialog"));
            },
            std::nullopt, QStringLiteral("COPIAR ERRO"), nullptr, QColor::fromRgba(kCopyColor));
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
    QPointer<NavigatorState> nav = kGlobalKeyNavigator().currentState();
    if (!nav || !kGlobalKeyNavigator().currentContext())
        co_return;

    auto holder = std::make_shared<QPointer<Route>>();
    auto frame = std::make_shared<QPointer<QWidget>>();
    auto close = [nav, holder] {
        if (nav && *holder && nav->contains(*holder))
            nav->popRoute(*holder, {});
    };
    auto route = Route::dialog([failure, trace, options, close, frame]() -> QWidget * {
        QWidget *built = buildDialog(failure, trace, options, close);
        *frame = built;
        return built;
    });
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
    if (exitKey != Qt::Key_Escape)
        route->keys().bind(Qt::Key(exitKey), close);
    *holder = route.get();
    co_await nav->push(std::move(route));
}

} // namespace

namespace error_dialog_detail {
QString copiedText(const QString &failure, const QString &stackTrace)
{
    return failure + QStringLiteral(" \n\n ") + stackTrace;
}
} // namespace error_dialog_detail

QString failureText(std::exception_ptr failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const TextFailure &text) {
        return text.text();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QString failureTrace(std::exception_ptr failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const TextFailure &) {
        return QStringLiteral("vorda::TextFailure");
    } catch (const ErrorMap &map) {
        return map.trace().isEmpty() ? QStringLiteral("vorda::ErrorMap")
                                     : QStringLiteral("vorda::ErrorMap from ") + map.trace();
    } catch (const std::exception &other) {
        return access_detail::typeName(typeid(other));
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

QCoro::Task<void> showErrorDialog(QString failure, QString stackTrace, ErrorDialogOptions options)
{
    const QString lower = failure.toLower();
    if (lower.startsWith(QLatin1String("ignore"))) {
        debugLog(QStringLiteral("loadingWrapper"), lower + QStringLiteral(" ignored"));
        co_return;
    }
    if (lower.startsWith(QLatin1String("snack"))) {
        SnackBarOptions notice{.message = withoutFirst(failure, QStringLiteral("snack-")), .seconds = 2};
        // Named arguments: g++ 12 destroys a temporary argument inside co_await twice.
        QString title = QStringLiteral("Erro");
        co_await kDefaultSnackBar(NoticeKind::failure, std::move(title), std::move(notice));
        co_return;
    }
    if (lower.startsWith(QLatin1String("show-"))) {
        options.message = withoutFirst(failure, QStringLiteral("show-"));
        options.title = QStringLiteral("Operação inválida");
        options.displayStack = false;
        options.canGoToStart = false;
    }
    co_await openDialog(std::move(failure), std::move(stackTrace), std::move(options));
}

QCoro::Task<void> showErrorDialog(std::exception_ptr failure, QString stackTrace, ErrorDialogOptions options)
{
    return showErrorDialog(failureText(failure), std::move(stackTrace), std::move(options));
}

void installErrorDetailsHandler()
{
    AppAsyncBuilderBase::setErrorDetailsHandler([](const AsyncFailure &failure) {
        launchTask(showErrorDialog(failure.text, failure.stackTrace), QStringLiteral("AppAsyncBuilder"));
    });
}

} // namespace vorda
