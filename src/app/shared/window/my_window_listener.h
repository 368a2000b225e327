#pragma once

#include "app/core/window/window_manager.h"

#include <QCoroTask>
#include <QPointer>

namespace vorda {

// Answers the user's close action on the main window: nothing without a navigator; with an
// issuance dialog open, asks whether to close that dialog; otherwise asks to confirm and
// then closes the window, which ends the process.
class MyWindowListener : public WindowListener {
public:
    explicit MyWindowListener(WindowManager *manager);

    void onWindowClose() override;
    // The work of one close action (each close action asks its own question).
    QCoro::Task<void> handleClose();

private:
    QPointer<WindowManager> m_manager;
};

} // namespace vorda
