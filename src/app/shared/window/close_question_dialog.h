#pragma once

#include "app/shared/widgets/app_button.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLabel;

namespace vorda {

class NavigatorState;

// The two questions asked when the user closes the window.
enum class CloseQuestion {
    closeConfirmation, // "Confirmar Fechamento"
    fiscalDialog,      // "Dialog de NFCe Aberto" (an issuance dialog is open)
};

// The question's card: title, text, an amber filled app button that cancels (answers
// false) and a red one (answers true). Corners rounded 8.
class CloseQuestionDialog : public QWidget {
    Q_OBJECT
public:
    explicit CloseQuestionDialog(CloseQuestion question, QWidget *parent = nullptr);

    QString title() const;
    QString text() const;
    AppButton *cancelButton() const { return m_cancel; }
    AppButton *confirmButton() const { return m_confirm; }

Q_SIGNALS:
    void answered(bool answer);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QLabel *m_title;
    QLabel *m_text;
    AppButton *m_cancel;
    AppButton *m_confirm;
};

// Asks the question on the navigator as a modal dialog that a click outside does not
// dismiss; Esc answers false. Gives the answer, or none when the dialog was removed.
QCoro::Task<std::optional<bool>> askCloseQuestion(NavigatorState *navigator,
                                                  CloseQuestion question);

} // namespace vorda
