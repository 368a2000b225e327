/*
 * Shows modal dialogs as routes on the app's navigator and hands their results back through
 * coroutines. showConfirmation builds a cancel and a confirm action, wires the standard buttons
 * and the keys to them, pushes the route and waits until it is popped. An empty any stands for no
 * value throughout, whether the dialog was cancelled or could not open. The loading overlay is
 * handled as a pair instead: one function pushes it without waiting, and the other pops it by its
 * pointer.
 */
#include "app/shared/dialogs/confirmation_dialog.h"

#include "app/core/navigation/navigator_state.h"
#include "app/shared/dialogs/loading_overlay_route.h"
#include "app/core/state/global_notifier.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/themed_text.h"

#include <memory>

namespace vorda::dialogs_detail {

namespace {
constexpr int kHorizontalInset = 40;
constexpr int kVerticalInset = 24;

// Where the dialog sits: inside the outer insets (from the ratios when given), as wide as
// they allow up to its own cap, as tall as its content.
QRect placeDialog(const QRect &area, QWidget *frame, std::optional<double> widthRatio,
                  std::optional<double> heightRatio)
{
    QMarginsF insets(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    if (widthRatio) {
        // The ratio is the total share left free, split over two sides: 0.5 of an area 1000 wide
        // leaves 250 on each side and 500 for the dialog.
        const qreal side = area.width() * *widthRatio / 2;
        insets.setLeft(side);
        insets.setRight(side);
    }
    if (heightRatio) {
        const qreal side = area.height() * *heightRatio / 2;
        insets.setTop(side);
        insets.setBottom(side);
    }
    const QRectF inner = QRectF(area).marginsRemoved(insets);
    // Without a frame there is no content height to ask for, so the whole inner area is used.
    if (!frame)
        return inner.toRect();
    // Width is settled first because the height of wrapped content depends on it. The lower bound
    // of 0 matters in a tiny area: 60 wide less two insets of 40 would be -20.
    const int width = qMax(0, qMin(int(inner.width()), frame->maximumWidth()));
    const int height = qMax(0, qMin(int(inner.height()), frame->heightForWidth(width)));
    QRect placed(0, 0, width, height);
    placed.moveCenter(area.center());
    return placed;
}

// Where the keyboard goes when the dialog opens: the first field of its body that asks
// for it, so what the operator types lands there; else the body, the focus scope of the
// dialog's own keys.
QWidget *initialFocus(AppDialogShell *shell)
{
    for (AppTextfieldAtom *field : shell->body()->findChildren<AppTextfieldAtom *>()) {
        if (field->autofocus() && field->isEnabled())
            return field->editor();
    }
    return shell->body();
}
} // namespace

// With neither part the text is empty, and the footer is then given no hint at all.
QString confirmationHint(bool hasCancelAction, bool hasConfirmAction, bool enableConfirmBind)
{
    QStringList parts;
    if (hasCancelAction)
        parts << QStringLiteral("ESC: Cancelar");
    if (hasConfirmAction && enableConfirmBind)
        parts << QStringLiteral("ENTER: Confirmar");
    return parts.join(QStringLiteral("   \u2022   "));
}

QCoro::Task<std::any> showConfirmation(ConfirmationSpec spec)
{
    // A QPointer, because the actions run later and the navigator may be gone by then.
    QPointer<NavigatorState> nav = kGlobalKeyNavigator().currentState();
    if (!nav || !kGlobalKeyNavigator().currentContext()) {
        debugLog(QStringLiteral("kShowConfirmationDialogWithReturn"), QStringLiteral("cant find context"));
        // The caller gets the same empty result as for a cancelled dialog; only the log tells them
        // apart.
        co_return std::any{};
    }

    // The builder, the confirm action and the positioner each hold the spec, since they may run at
    // different times during the life of the route.
    auto shared = std::make_shared<ConfirmationSpec>(std::move(spec));
    // Empty until the builder has made the shell, and cleared again when the shell is destroyed.
    auto frame = std::make_shared<QPointer<AppDialogShell>>();
    // The route, once made; the actions only ever close their own dialog.
    auto holder = std::make_shared<QPointer<Route>>();

    auto cancel = [nav, holder] {
        Route *self = *holder;
        // Only the current route is popped, so a repeated press, or one while another route lies
        // on top, does nothing.
        if (nav && self && self->isCurrent())
            nav->popRoute(self, {});
    };
    auto confirm = [nav, holder, shared] {
        QPointer<Route> self = *holder;
        if (!nav || !self || !self->isCurrent())
            return;
        std::any value;
        // The callback may run arbitrary code, even close this dialog, so nav and self are checked
        // again after it. That second check asks for contains and not isCurrent, because the
        // callback may have left another route on top. Without a callback the dialog closes with
        // an empty value.
        if (shared->onConfirm) {
            auto [keepOpen, answer] = shared->onConfirm();
            if (keepOpen)
                return;
            value = std::move(answer);
        }
        if (nav && self && nav->contains(self))
            nav->popRoute(self, std::move(value));
    };

    auto route = std::make_unique<Route>(Route::Kind::Modal, [shared, frame, cancel, confirm]() -> QWidget * {
        const ConfirmationSpec &s = *shared;
        QWidget *body = nullptr;
        if (s.contentWidget)
            body = s.contentWidget();
        // Covers both a missing builder and one that returned null.
        if (!body) {
            auto *text = new ThemedText(s.message, [](const TavroThemeContext &t) {
                return t.textStyles().bodyLarge.withWeight(500).withColor(t.colors().onSurface);
            });
            text->setObjectName(QStringLiteral("confirmationMessage"));
            text->setAlignment(Qt::AlignHCenter);
            body = text;
        }

        QWidget *footer = nullptr;
        if (s.hasCancelAction || s.hasConfirmAction) {
            QList<QWidget *> actions;
            if (s.hasCancelAction) {
                actions << new AppDialogSecondaryButton(
                    s.cancelText.value_or(QStringLiteral("Cancelar")), cancel, AppIcon{},
                    s.cancelText ? QString() : QStringLiteral("ESC"), s.compact);
            }
            if (s.hasConfirmAction) {
                // A custom button is not given the confirm action and must bring its own, while
                // Enter stays bound to confirm. A builder that returns null falls back to the
                // standard button.
                QWidget *button = s.confirmWidget ? s.confirmWidget() : nullptr;
                if (!button) {
                    // Custom text drops only the badge; the key binding and the footer hint depend
                    // on the bind flag, not on the text.
                    const bool badge = !s.confirmText && s.enableDefultConfirmBind;
                    button = new AppDialogPrimaryButton(
                        s.confirmText.value_or(QStringLiteral("Confirmar")), confirm, s.confirmIcon,
                        s.confirmColor ? s.confirmColor : s.accentColor,
                        badge ? QStringLiteral("ENTER") : QString(), s.compact);
                }
                actions << button;
            }
            const QString hint = confirmationHint(s.hasCancelAction, s.hasConfirmAction,
                                                  s.enableDefultConfirmBind);
            footer = new AppDialogFooter(hint.isEmpty() ? std::nullopt : std::optional<QString>(hint),
                                         actions, s.compact);
        }

        AppDialogShellOptions options;
        options.title = s.title;
        options.subtitle = s.subtitle;
        options.icon = s.icon;
        options.accentColor = s.accentColor;
        options.content = body;
        options.footer = footer;
        options.onClose = cancel;
        // Escape is handled by the route's key bindings further down, which also cover the case
        // where it must do nothing.
        options.closeOnEscape = false;
        options.hasCloseOnTitle = s.hasCloseOnTitle;
        options.showHeader = true;
        const qreal pad = s.compact ? 16 : 20;
        options.contentPadding = s.contentPadding.value_or(QMarginsF(pad, pad, pad, pad));
        options.expandContentWidget = s.expandContentWidget;
        options.scrollable = s.scrollable;
        options.maxWidth = s.maxWidth;
        options.borderRadius = 14;
        options.compact = s.compact;
        auto *shell = new AppDialogShell(options);
        shell->setObjectName(QStringLiteral("confirmationDialog"));
        // The body is the focus scope that takes the keyboard when the dialog opens.
        shell->body()->setFocusPolicy(Qt::StrongFocus);
        *frame = shell;
        return shell;
    });
    *holder = route.get();
    // Taken before the push moves ownership away; it turns null if the route is destroyed, which
    // the checks after the push rely on.
    QPointer<Route> self(route.get());
    route->setBarrierColor(QColor::fromRgba(Route::kDialogBarrier));
    route->setBarrierDismissible(shared->barrierDismissible);
    // Reads the frame at each call, so it sees the shell the builder stores later. The size passed
    // in is ignored, since placeDialog asks the shell for its height at the chosen width.
    route->setPositioner([frame, shared](const QRect &area, const QSize &) {
        return placeDialog(area, frame->data(), shared->widthRatio, shared->heightRatio);
    });

    if (shared->hasConfirmAction && shared->enableDefultConfirmBind)
        route->keys().bind(Qt::Key_Return, confirm);
    // A close button in the title is enough to make Escape cancel, even without a cancel button.
    if (shared->hasCancelAction || shared->hasCloseOnTitle)
        route->keys().bind(Qt::Key_Escape, cancel);
    else
        route->keys().bind(Qt::Key_Escape, [] {}); // neither cancels nor lets the barrier close it
    route->keys().bind(Qt::Key_F12, [] {});

    // The push comes first and the wait last: the focus steps between them need the route on the
    // navigator and its shell built.
    auto result = nav->push(std::move(route));
    if (self && *frame)
        self->setInitialFocus(initialFocus(*frame));
    // Focus is moved only while this dialog is still on top, so a route opened over it in the
    // meantime keeps the keyboard.
    if (self && nav && self->isCurrent())
        nav->focusTopRoute();
    co_return co_await std::move(result);
}

QCoro::Task<bool> askRemoveItem(QString message, std::optional<double> widthRatio)
{
    ConfirmationDialogOptions<bool> options;
    options.message = message;
    options.widthRatio = widthRatio;
    options.onConfirm = [] { return ConfirmAnswer<bool>(true); };
    const std::optional<bool> answer =
        co_await kShowConfirmationDialogWithReturn<bool>(QStringLiteral("Remover item"), std::move(options));
    // Cancelling, dismissing and a missing navigator all give no answer, which counts as a
    // refusal.
    co_return answer.value_or(false);
}

Route *pushLoadingOverlay()
{
    NavigatorState *nav = kGlobalKeyNavigator().currentState();
    if (!nav) {
        debugLog(QStringLiteral("kShowLoadingDialog"), QStringLiteral("cant find navigator"));
        return nullptr;
    }
    Q_EMIT globalNotifier().changed();
    auto route = std::make_unique<LoadingOverlayRoute>();
    // Kept before ownership moves to the navigator. The caller should hold it in a QPointer, as
    // kShowAppAsyncConfirmation does, since the overlay may be destroyed before the job ends.
    Route *raw = route.get();
    // The task is not awaited, so the caller can start its job while the overlay is up.
    [[maybe_unused]] auto task = nav->push(std::move(route));
    return raw;
}

void popLoadingOverlay(Route *overlay, std::any result)
{
    // Null when no overlay could be pushed, or when the caller's QPointer was cleared because the
    // overlay is already gone.
    if (!overlay)
        return;
    if (NavigatorState *nav = overlay->navigator())
        nav->popRoute(overlay, std::move(result));
}

} // namespace vorda::dialogs_detail
