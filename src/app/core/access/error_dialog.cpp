/*
 * Turns a failure into the strings the user may see, its text and its trace, and has the installed
 * FailurePresenter draw them. The exception overload of showErrorDialog only makes the text with
 * failureText and hands over to the string overload, where the beginning of the text picks the
 * outcome: a log line, a notice or the dialog. That beginning is compared in lower case, while the
 * presenter gets the text in its own case.
 */
#include "app/core/access/error_dialog.h"

#include "app/core/access/error_map.h"
#include "app/core/access/handle_request_response.h"
#include "app/core/access/text_failure.h"
#include "app/core/utils/debug_log.h"

#include <typeinfo>

namespace vorda {

namespace {

// Cuts the first occurrence wherever it stands. A text without the prefix comes back whole.
QString withoutFirst(QString text, const QString &prefix)
{
    const int at = text.indexOf(prefix);
    if (at >= 0)
        text.remove(at, prefix.size());
    return text;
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
        // Rethrowing gives access to the object behind the pointer. TextFailure is itself a
        // std::exception, so its handler has to come first; an ErrorMap lands in the second
        // handler and gives its JSON text.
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
        // The ErrorMap handler must stay above the std::exception one, which would otherwise catch
        // the map and lose its stored trace.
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
    // The shared pointer held here keeps the presenter alive across the awaits below, even if
    // another one is installed meanwhile.
    const std::shared_ptr<FailurePresenter> presenter = FailurePresenter::installed();
    if (!presenter) {
        debugLog(QStringLiteral("showErrorDialog"), QStringLiteral("no failure presenter installed"));
        co_return;
    }
    if (lower.startsWith(QLatin1String("snack"))) {
        QString title = QStringLiteral("Erro");
        QString message = withoutFirst(failure, QStringLiteral("snack-"));
        co_await presenter->showFailureNotice(std::move(title), std::move(message), 2);
        co_return;
    }
    // These settings replace the caller's. With "show-Sem estoque" the message is "Sem estoque",
    // while the failure itself is passed on with its prefix.
    if (lower.startsWith(QLatin1String("show-"))) {
        options.message = withoutFirst(failure, QStringLiteral("show-"));
        options.title = QStringLiteral("Operação inválida");
        options.displayStack = false;
        options.canGoToStart = false;
    }
    co_await presenter->openErrorDialog(std::move(failure), std::move(stackTrace), std::move(options));
}

QCoro::Task<void> showErrorDialog(std::exception_ptr failure, QString stackTrace, ErrorDialogOptions options)
{
    return showErrorDialog(failureText(failure), std::move(stackTrace), std::move(options));
}

} // namespace vorda
