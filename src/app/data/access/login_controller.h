#pragma once

#include "app/core/state/value_notifier.h"
#include "app/core/values/text_controller.h"
#include "records/empresa.h"
#include "records/pessoa.h"
#include "records/pessoa_conta_corrente.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorda {

// Drives one sign-in attempt from the identification to the home screen, and holds what
// the sign-in screen shows: the loading flag and the error text.
//
//   auto *login = new LoginController(this);
//   connect(login, &LoginController::changed, ...);          // errorMessage() changed
//   connect(&login->isLoading(), &ValueNotifierBase::changed, ...);
//   launchTask(login->doLogin(login->identificationController().text()), "login");
//   ...
//   login->dispose();                                         // when the screen goes
//
// The attempt fills the app-wide state in a fixed order: session, company, permissions,
// accounts, the operator's settings, hot keys, display preferences, report printers, the
// back office's configuration, start tab; then the home route replaces every route. Any
// failure signs the half-made session out again (unless another sign-in or a sign-out
// moved the session meanwhile) and becomes errorMessage(); doLogin itself does not throw
// for the attempt's failures.
class LoginController : public QObject {
    Q_OBJECT
public:
    // Asks the operator for one of the companies; none when he closed the question.
    using CompanyChooser = std::function<QCoro::Task<std::optional<Empresa>>(std::vector<Empresa>)>;
    // Loads the report settings and printers (the settings drawer's controller); its lasting
    // effect at sign-in is the default printer written when the station has none.
    using ReportConfigLoader = std::function<QCoro::Task<void>()>;
    // Replaces every route by the home route.
    using HomeOpener = std::function<void()>;

    explicit LoginController(QObject *parent = nullptr);
    ~LoginController() override;

    TextController &identificationController();
    ValueNotifier<bool> &isLoading();
    const std::optional<QString> &errorMessage() const;
    bool isDisposed() const;

    // Runs one attempt with the identification (a secret: never logged or shown). Does
    // nothing while an attempt runs; "Preencha o campo" when the field is empty.
    QCoro::Task<void> doLogin(QString identification);

    // After it the controller notifies nobody, leaves isLoading alone and does not navigate;
    // a running attempt still runs to its end. The object itself is deleted later.
    void dispose();

    // The station's report-settings loader, installed once by the program (the settings
    // drawer lives above this layer). Without one, sign-in only makes sure a default
    // printer is stored.
    static void setReportConfigLoader(ReportConfigLoader loader);

    // The station's company question ("Escolha a empresa"), installed once by the program
    // (the dialog lives above this layer). Controllers made later ask with it; without one
    // a choice among several companies counts as closed.
    static void setDefaultCompanyChooser(CompanyChooser chooser);

    // Replace the question and the navigation (tests, or a screen of another shape).
    void setCompanyChooser(CompanyChooser chooser);
    void setHomeOpener(HomeOpener opener);

    // The text a failure shows on the sign-in screen: a text failure without its leading
    // "show-" or "ignore-", the access layer's message for an error map or HTTP failure,
    // "Resposta de autenticação inválida." for a reply a record reader refused (its detail
    // goes to the debug line), the description of anything else.
    static QString failureText(std::exception_ptr failure);

Q_SIGNALS:
    // errorMessage() changed.
    void changed();

private:
    // What a running attempt touches: it outlives the controller when the screen goes
    // while the attempt still runs.
    struct Core;

    std::shared_ptr<Core> m_core;
};

} // namespace vorda
