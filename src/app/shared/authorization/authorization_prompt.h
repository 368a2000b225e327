#pragma once

#include "app/data/access/supervisor_prompt.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace vorda {

// The prompt's form: the supervisor's identification (hidden characters, focused on
// opening) and the reason of the release (at most 255 characters). It validates only when
// asked, and then shows its messages under the fields.
class PermissionFields : public QWidget {
    Q_OBJECT
public:
    static constexpr int kReasonMaxLength = 255;

    explicit PermissionFields(const std::optional<QString> &informedPassword, QWidget *parent = nullptr);

    QLineEdit *identificationEdit() const { return m_identification; }
    QLineEdit *reasonEdit() const { return m_reason; }
    // The messages shown now; empty when the field passed (or was not checked yet).
    QString identificationError() const;
    QString reasonError() const;

    // Checks both fields and shows what fails: the identification must not be empty
    // ("Informe a identificação"), the reason must hold at least 3 characters after
    // trimming ("Descreva o motivo").
    bool validate();
    AuthorizationAnswer answer() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_identification;
    QLineEdit *m_reason;
    QLabel *m_identificationError;
    QLabel *m_reasonError;
};

// Opens the "Autorizar operação" dialog with the subtitle (the operation's description, or
// its routine code) and the identification pre-filled. Gives the answer once "Autorizar"
// finds the form valid; none when cancelled (button, Esc, close control, a click outside)
// or when no screen is there to ask on.
QCoro::Task<std::optional<AuthorizationAnswer>> showAuthorizationPrompt(QString subtitle,
                                                                         std::optional<QString> informedPassword);

} // namespace vorda
