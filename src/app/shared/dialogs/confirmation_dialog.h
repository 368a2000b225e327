#pragma once

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/route.h"
#include "app/core/utils/debug_log.h"
#include "design/theme/app_fonts.h"

#include <QColor>
#include <QCoroTask>
#include <QMarginsF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorda {

// The answer of a confirm action that keeps the dialog open (the actions that use it show
// a notice first). A confirm action of text results may also answer the text "cancel".
struct KeepDialogOpen {};
inline constexpr KeepDialogOpen kKeepDialogOpen{};

// What a confirm action answers: a value (the dialog closes with it), none (it closes
// without a value) or kKeepDialogOpen.
template <typename T>
class ConfirmAnswer
{
public:
    ConfirmAnswer() = default;
    ConfirmAnswer(std::nullopt_t) {}
    ConfirmAnswer(KeepDialogOpen) : m_keepOpen(true) {}
    ConfirmAnswer(T value) : m_value(std::move(value)) {}
    ConfirmAnswer(std::optional<T> value) : m_value(std::move(value)) {}

    bool keepsOpen() const { return m_keepOpen; }
    const std::optional<T> &value() const { return m_value; }

private:
    std::optional<T> m_value{};
    bool m_keepOpen = false;
};

// Options of kShowConfirmationDialogWithReturn, all optional. Widgets are given as
// builders: the dialog builds and owns them when it opens.
template <typename T>
struct ConfirmationDialogOptions
{
    // Tint of the header tile; also the confirm button's colour without confirmColor.
    std::optional<QColor> accentColor{};
    // A click outside closes the dialog with no value.
    bool barrierDismissible = true;
    // Given: the cancel button shows no ESC badge.
    std::optional<QString> cancelText{};
    bool compact = false;
    std::optional<QColor> confirmColor{};
    AppIcon confirmIcon{};
    // Given: the confirm button shows no ENTER badge.
    std::optional<QString> confirmText{};
    // A ready-made confirm button in place of the standard one (its own action applies).
    std::function<QWidget *()> confirmWidget{};
    // 20 on every side, 16 when compact.
    std::optional<QMarginsF> contentPadding{};
    // The body; without it the body is the message.
    std::function<QWidget *()> contentWidget{};
    // Enter confirms; adds the ENTER badge and the hint "ENTER: Confirmar".
    bool enableDefultConfirmBind = true;
    bool expandContentWidget = false;
    bool hasCancelAction = true;
    bool hasCloseOnTitle = true;
    bool hasConfirmAction = true;
    std::optional<double> heightRatio{};
    AppIcon icon{QStringLiteral("help_outline")};
    std::optional<qreal> maxWidth{};
    QString message{};
    // Called without arguments when confirming; its answer closes the dialog with that value.
    std::function<ConfirmAnswer<T>()> onConfirm{};
    bool scrollable = false;
    std::optional<QString> subtitle{};
    std::optional<double> widthRatio{};
};

namespace dialogs_detail {

// The type-free form of the options.
struct ConfirmationSpec
{
    QString title{};
    std::optional<QColor> accentColor{};
    bool barrierDismissible = true;
    std::optional<QString> cancelText{};
    bool compact = false;
    std::optional<QColor> confirmColor{};
    AppIcon confirmIcon{};
    std::optional<QString> confirmText{};
    std::function<QWidget *()> confirmWidget{};
    std::optional<QMarginsF> contentPadding{};
    std::function<QWidget *()> contentWidget{};
    bool enableDefultConfirmBind = true;
    bool expandContentWidget = false;
    bool hasCancelAction = true;
    bool hasCloseOnTitle = true;
    bool hasConfirmAction = true;
    std::optional<double> heightRatio{};
    AppIcon icon{};
    std::optional<qreal> maxWidth{};
    QString message{};
    // keepOpen, value (empty: none)
    std::function<std::pair<bool, std::any>()> onConfirm{};
    bool scrollable = false;
    std::optional<QString> subtitle{};
    std::optional<double> widthRatio{};
};

// Opens the dialog on the app's navigator; gives the value it closed with (empty: none).
QCoro::Task<std::any> showConfirmation(ConfirmationSpec spec);

// The footer hint of the dialog.
QString confirmationHint(bool hasCancelAction, bool hasConfirmAction, bool enableConfirmBind);

template <typename T>
ConfirmationSpec toSpec(const QString &title, ConfirmationDialogOptions<T> o)
{
    ConfirmationSpec s;
    s.title = title;
    s.accentColor = o.accentColor;
    s.barrierDismissible = o.barrierDismissible;
    s.cancelText = o.cancelText;
    s.compact = o.compact;
    s.confirmColor = o.confirmColor;
    s.confirmIcon = o.confirmIcon;
    s.confirmText = o.confirmText;
    s.confirmWidget = std::move(o.confirmWidget);
    s.contentPadding = o.contentPadding;
    s.contentWidget = std::move(o.contentWidget);
    s.enableDefultConfirmBind = o.enableDefultConfirmBind;
    s.expandContentWidget = o.expandContentWidget;
    s.hasCancelAction = o.hasCancelAction;
    s.hasCloseOnTitle = o.hasCloseOnTitle;
    s.hasConfirmAction = o.hasConfirmAction;
    s.heightRatio = o.heightRatio;
    s.icon = o.icon.isNull() ? AppIcon{QStringLiteral("help_outline")} : o.icon;
    s.maxWidth = o.maxWidth;
    s.message = o.message;
    if (o.onConfirm) {
        s.onConfirm = [confirm = std::move(o.onConfirm)]() -> std::pair<bool, std::any> {
            ConfirmAnswer<T> answer = confirm();
            if (answer.keepsOpen())
                return {true, {}};
            if (!answer.value())
                return {false, {}};
            if constexpr (std::is_same_v<T, QString>) {
                if (*answer.value() == QStringLiteral("cancel"))
                    return {true, {}};
            }
            return {false, std::any(*answer.value())};
        };
    }
    s.scrollable = o.scrollable;
    s.subtitle = o.subtitle;
    s.widthRatio = o.widthRatio;
    return s;
}

} // namespace dialogs_detail

// The station's standard modal dialog in the dialog frame: Enter confirms, Esc cancels,
// F12 is consumed. Gives the confirm action's answer, or none when the dialog was
// cancelled, closed or dismissed by a click outside, or when there is no navigator.
//
//   auto ok = co_await kShowConfirmationDialogWithReturn<bool>(
//       QStringLiteral("Excluir item"),
//       {.message = QStringLiteral("Deseja excluir o item?"), .onConfirm = [] { return true; }});
template <typename T>
QCoro::Task<std::optional<T>> kShowConfirmationDialogWithReturn(QString title,
                                                                 ConfirmationDialogOptions<T> options = {})
{
    std::any result = co_await dialogs_detail::showConfirmation(
        dialogs_detail::toSpec<T>(title, std::move(options)));
    if (!result.has_value())
        co_return std::nullopt;
    if (auto *value = std::any_cast<T>(&result))
        co_return std::optional<T>(std::move(*value));
    co_return std::nullopt;
}

namespace dialogs_detail {
// Asks "Remover item"; true when confirmed.
QCoro::Task<bool> askRemoveItem(QString message, std::optional<double> widthRatio);
// Pushes a loading overlay on the app's navigator (notifying the global state first);
// null without a navigator.
Route *pushLoadingOverlay();
// Closes that overlay with the result when it is still open.
void popLoadingOverlay(Route *overlay, std::any result);
} // namespace dialogs_detail

// Asks "Remover item" with the message and, when confirmed, runs the job under the
// loading overlay. Gives the job's result, or none when declined, when the job failed
// (the failure is not shown) or without a navigator.
template <typename T>
QCoro::Task<std::optional<T>> kShowAppAsyncConfirmation(QString message,
                                                         std::function<QCoro::Task<T>()> action,
                                                         std::optional<double> widthRatio = std::nullopt)
{
    if (!kGlobalKeyNavigator().currentContext()) {
        debugLog(QStringLiteral("kShowAppAsyncConfirmation"), QStringLiteral("cant find context"));
        co_return std::nullopt;
    }
    const bool confirmed = co_await dialogs_detail::askRemoveItem(message, widthRatio);
    if (!confirmed)
        co_return std::nullopt;
    QPointer<Route> overlay(dialogs_detail::pushLoadingOverlay());
    std::optional<T> result{};
    try {
        result.emplace(co_await action());
    } catch (...) {
        result.reset();
    }
    dialogs_detail::popLoadingOverlay(overlay.data(),
                                      result ? std::any(*result) : std::any{});
    co_return result;
}

} // namespace vorda
