/*
 * Turns a close action on the window into a question and acts on the answer. onWindowClose()
 * returns at once, while the launched handleClose() stays suspended until the dialog is answered
 * or removed.
 */
#include "app/shared/window/my_window_listener.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/core/window/fiscal_dialog_flag.h"
#include "app/shared/window/close_question_dialog.h"

namespace vorda {

MyWindowListener::MyWindowListener(WindowManager *manager)
    : m_manager(manager)
{
}

void MyWindowListener::onWindowClose()
{
    launchTask(handleClose(), QStringLiteral("MyWindowListener"));
}

QCoro::Task<void> MyWindowListener::handleClose()
{
    NavigatorState *navigator = kGlobalKeyNavigator().currentState();
    if (!navigator)
        co_return;

    if (fiscalDialogOpen().isSet()) {
        const std::optional<bool> answer =
            co_await askCloseQuestion(navigator, CloseQuestion::fiscalDialog);
        // False and no answer at all both count as a refusal.
        if (answer != true)
            co_return;
        // Close the issuance dialog itself, with whatever was opened over it, not just the
        // topmost route. The window stays open.
        FiscalDialogFlag &flag = fiscalDialogOpen();
        // Read after the wait, since the issuance dialog may have gone while the question was up.
        Route *issuance = flag.issuanceRoute();
        if (issuance && issuance->navigator())
            issuance->navigator()->remove(issuance);
        else
            debugLog(QStringLiteral("MyWindowListener"),
                     QStringLiteral("issuance dialog not on the navigator"));
        // Cleared in both cases, so the next close action moves on to the confirmation question.
        flag.clear();
        co_return;
    }

    const std::optional<bool> answer =
        co_await askCloseQuestion(navigator, CloseQuestion::closeConfirmation);
    if (answer == true && m_manager) {
        // Start-up turned close prevention on; it is lifted first so that this close goes through.
        m_manager->setPreventClose(false);
        m_manager->close();
    }
}

} // namespace vorda
