#pragma once

#include "app/core/access/failure_presenter.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace vorda {

// The text form of a failure: a TextFailure's text, an ErrorMap's JSON text, any other
// exception's what().
QString failureText(std::exception_ptr failure);
// What the error dialog shows as a failure's trace: where it came from, without secrets.
QString failureTrace(std::exception_ptr failure);

// The station's error dialog, by the failure's text:
// - "ignore..." is only logged; "snack..." shows the failure notice "Erro" for 2 s;
// - "show-..." opens the dialog "Operação inválida" with the text after the prefix, no
//   trace and no "VOLTAR AO INICIO";
// - anything else opens the dialog as the options say.
// The installed FailurePresenter draws the notice and the dialog.
// Finishes when the dialog has closed (at once when nothing was opened).
QCoro::Task<void> showErrorDialog(QString failure, QString stackTrace, ErrorDialogOptions options = {});
QCoro::Task<void> showErrorDialog(std::exception_ptr failure, QString stackTrace,
                                  ErrorDialogOptions options = {});

namespace error_dialog_detail {
// The texts of the dialog's body, for tests: message, and the trace area when shown.
QString copiedText(const QString &failure, const QString &stackTrace);
}

} // namespace vorda
