/*
 * Builds the authorization form and runs it inside a confirmation dialog. showAuthorizationPrompt
 * gives the dialog two builders, one for the form and one for the button, which meet through a
 * shared pointer to the form. A press on the button validates the form and, when it passes, pops
 * the route with the answer, which comes back to the awaiting caller; otherwise the dialog stays
 * open with messages under the fields.
 */
#include "app/shared/authorization/authorization_prompt.h"
#include "design/theme/app_palette.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "design/molecules/app_dialog_buttons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vorda {

namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Starts hidden, so the layout gives it no room until showError puts a text in it.
QLabel *errorLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::danger().name()));
    label->hide();
    return label;
}

// An empty text both clears and hides the label. The error getters read the label's text, so
// clearing it is what makes them report a passed field.
void showError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

PermissionFields::PermissionFields(const std::optional<QString> &informedPassword, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("permissionFields"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    column->addWidget(fieldLabel(QStringLiteral("Identificação do autorizador"), this));
    m_identification = new QLineEdit(this);
    m_identification->setObjectName(QStringLiteral("identificationField"));
    m_identification->setEchoMode(QLineEdit::Password);
    m_identification->setText(informedPassword.value_or(QString()));
    column->addWidget(m_identification);
    m_identificationError = errorLabel(QStringLiteral("identificationError"), this);
    column->addWidget(m_identificationError);

    column->addSpacing(12);
    column->addWidget(fieldLabel(QStringLiteral("Motivo da liberação"), this));
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("reasonField"));
    // The limit applies while typing, and answer() only trims, so the reason handed back cannot
    // exceed it.
    m_reason->setMaxLength(kReasonMaxLength);
    column->addWidget(m_reason);
    m_reasonError = errorLabel(QStringLiteral("reasonError"), this);
    column->addWidget(m_reasonError);
}

QString PermissionFields::identificationError() const
{
    return m_identificationError->text();
}

QString PermissionFields::reasonError() const
{
    return m_reasonError->text();
}

// Both checks are worked out before either message is drawn, so one press reports both fields and
// also removes the message of a field since corrected. The reason counts after trimming: "  ab "
// leaves 2 characters and fails, "abc" leaves 3 and passes.
bool PermissionFields::validate()
{
    const bool identified = !m_identification->text().isEmpty();
    const bool explained = m_reason->text().trimmed().size() >= 3;
    showError(m_identificationError, identified ? QString() : QStringLiteral("Informe a identificação"));
    showError(m_reasonError, explained ? QString() : QStringLiteral("Descreva o motivo"));
    return identified && explained;
}

// Trims the reason just as validate() does, so the text that was measured is the text returned;
// the identification goes out exactly as typed.
AuthorizationAnswer PermissionFields::answer() const
{
    return {m_identification->text(), m_reason->text().trimmed()};
}

void PermissionFields::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the dialog has given the focus to its body.
    QTimer::singleShot(0, m_identification, [field = QPointer<QLineEdit>(m_identification)] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}

QCoro::Task<std::optional<AuthorizationAnswer>> showAuthorizationPrompt(QString subtitle,
                                                                         std::optional<QString> informedPassword)
{
    // The holder is shared because both builders are called later by the dialog and the button
    // must see the form the other one made. The QPointer inside turns null when the form is
    // destroyed, while the holder itself lives as long as the callbacks.
    auto fields = std::make_shared<QPointer<PermissionFields>>();

    ConfirmationDialogOptions<AuthorizationAnswer> options;
    options.subtitle = subtitle;
    options.icon = AppIcon{QStringLiteral("lock_outline")};
    options.maxWidth = 520;
    options.confirmText = QStringLiteral("Autorizar");
    options.enableDefultConfirmBind = false;
    options.contentWidget = [fields, informedPassword]() -> QWidget * {
        auto *form = new PermissionFields(informedPassword);
        *fields = form;
        return form;
    };
    options.confirmWidget = [fields]() -> QWidget * {
        auto *button = new AppDialogPrimaryButton(QStringLiteral("Autorizar"));
        button->setObjectName(QStringLiteral("authorizeButton"));
        button->setAction([fields, guard = QPointer<QWidget>(button)] {
            PermissionFields *form = *fields;
            if (!form || !guard)
                return;
            // The order matters: validate() changes the form, so it runs only once the dialog is
            // known to be the current route. A press while another route lies on top shows no
            // messages and pops nothing.
            Route *route = Route::of(guard);
            if (!route || !route->isCurrent() || !form->validate())
                return;
            // The std::any must hold exactly an AuthorizationAnswer, the type the dialog call
            // below is instantiated with.
            route->navigator()->popRoute(route, std::any(form->answer()));
        });
        return button;
    };
    co_return co_await kShowConfirmationDialogWithReturn<AuthorizationAnswer>(
        QStringLiteral("Autorizar operação"), std::move(options));
}

} // namespace vorda
