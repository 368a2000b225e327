#pragma once

#include "app/core/access/failure_presenter.h"

namespace vorda {

// The access layer's failures and loading overlay drawn with the station's own dialogs:
// the error dialog ("VOLTAR AO INICIO", "FECHAR", "COPIAR ERRO") and the failure notice on
// the app's navigator, and the LoadingOverlayRoute.
class ErrorDialogPresenter : public FailurePresenter {
public:
    QCoro::Task<void> openErrorDialog(QString failure, QString stackTrace,
                                      ErrorDialogOptions options) override;
    QCoro::Task<void> showFailureNotice(QString title, QString message, double seconds) override;
    OverlayRemover pushLoadingOverlay(std::chrono::milliseconds delay) override;
};

// Makes the asynchronous builder's "Detalhes" open showErrorDialog. Idempotent.
void installErrorDetailsHandler();

// Installs ErrorDialogPresenter as the access layer's presenter, with the "Detalhes"
// handler. The program calls it once at start-up.
void installErrorDialogPresenter();

} // namespace vorda
