// Linked into every test program as an object, so it runs without being called: each test
// starts with what the lower layers declare filled in as the program's start-up fills it.
// The access layer's failures and loading overlay reach the real dialogs, a guarded
// operation asks with the real supervisor prompt (unless the test sets an asker of its
// own), and the sign-in asks for a company with the real question. The permission
// challenge's authoriser is left to the tests that want it.

#include "app/core/access/failure_presenter.h"
#include "app/data/access/access_repository.h"
#include "app/data/access/login_controller.h"
#include "app/modules/login/company_choice_dialog.h"
#include "app/shared/authorization/authorization_prompt.h"
#include "app/shared/dialogs/error_dialog_presenter.h"

#include <QCoreApplication>

namespace {

void wireLikeTheStation()
{
    vorda::FailurePresenter::install(std::make_shared<vorda::ErrorDialogPresenter>());
    vorda::AccessRepository::installPrompt(&vorda::showAuthorizationPrompt);
    vorda::LoginController::setDefaultCompanyChooser(&vorda::showCompanyChoice);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(wireLikeTheStation)
