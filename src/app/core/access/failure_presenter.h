#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vorda {

struct ErrorDialogOptions {
    // None: "Erro detectado".
    std::optional<QString> title{};
    // None: "Por favor envie essa messagem para o suporte.".
    std::optional<QString> message{};
    // Shows the failure's text and trace, and "COPIAR ERRO".
    bool displayStack = true;
    // Offers "VOLTAR AO INICIO".
    bool canGoToStart = true;
};

// How the access layer puts failures and the loading overlay on the screen. The access
// layer decides what to show (by the failure's kind and prefix); the presenter only draws
// it. The screens live above this layer, so the program installs the presenter once at
// start-up (tests install the same one through their shared fixture). Without one, nothing
// is shown.
class FailurePresenter {
public:
    // Takes the loading overlay away again; empty when none was pushed.
    using OverlayRemover = std::function<void()>;

    virtual ~FailurePresenter() = default;

    // Opens the error dialog on the current screen and finishes when it has closed; at once
    // when there is no screen to open it on.
    virtual QCoro::Task<void> openErrorDialog(QString failure, QString stackTrace,
                                              ErrorDialogOptions options) = 0;
    // Shows the failure notice with the title and message for the given seconds.
    virtual QCoro::Task<void> showFailureNotice(QString title, QString message, double seconds) = 0;
    // Pushes the loading overlay, whose card shows only after the delay; gives what removes
    // that overlay and nothing else.
    virtual OverlayRemover pushLoadingOverlay(std::chrono::milliseconds delay) = 0;

    // Replaces the installed presenter (none: nothing is shown).
    static void install(std::shared_ptr<FailurePresenter> presenter);
    static std::shared_ptr<FailurePresenter> installed();
};

} // namespace vorda
