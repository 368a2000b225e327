#pragma once

#include "app/data/access/login_controller.h"
#include "design/theme/text_theme.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <optional>

class QBoxLayout;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace vorda {

class AppActionButton;
class AppCallout;
class AppIconSquareButton;
class AppKeyboard;
class CompanySelect;
class StatusBadge;
class TavroVordaLogo;
class ThemedText;

// The identification entry. It draws its hint itself, in the hint's own style, whenever it
// is empty: Qt draws a line edit's placeholder in the typed text's font and hides it on a
// centred line edit that has the focus, and this one keeps the focus all the time.
class IdentificationEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit IdentificationEditor(QWidget *parent = nullptr);

    QString hint() const { return m_hint; }
    void setHint(const QString &hint, const TextStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    bool hasPreeditText() const { return m_preedit; }

    QString m_hint;
    // Text being composed by an input method is drawn in place of the hint.
    bool m_preedit = false;
    TextStyle m_hintStyle;
};

// The identification field: one large hidden entry with the lock icon and the eye button.
// Focus with text selects all of it, so the next scan or typing replaces it.
class PasswordField : public QWidget {
    Q_OBJECT
public:
    explicit PasswordField(QWidget *parent = nullptr);

    IdentificationEditor *editor() const { return m_edit; }
    AppIconSquareButton *eyeButton() const { return m_eye; }
    bool isObscured() const { return m_edit->echoMode() == QLineEdit::Password; }
    void toggleObscure();
    // Border width and colour for the focus the field has now.
    std::pair<qreal, QColor> border() const;
    // The border as drawn: it moves to a new focus state over the animation.
    std::pair<qreal, QColor> shownBorder() const;
    static constexpr std::chrono::milliseconds kAnimation{200};
    void setAnimationDuration(std::chrono::milliseconds duration);
    static constexpr int kBoxHeight = 68;
    // The field's box inside the room kept around it for the focus glow.
    QRect boxRect() const;
    // How strongly the primary glow is drawn now: 1 focused, 0 not, between while it moves.
    qreal glowStrength() const { return m_focus; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QMargins glowRoom();
    void applyLook();

    void followFocus();

    IdentificationEditor *m_edit;
    AppIconSquareButton *m_eye;
    QWidget *m_lock;
    // 0 drawn as without focus, 1 as focused.
    qreal m_focus = 0;
    QVariantAnimation *m_focusAnimation;
};

// The place of the sign-in error under the field: a danger callout that fades in and out
// while the space it takes grows or shrinks, anchored at the top.
class LoginErrorMessage : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{300};

    explicit LoginErrorMessage(QWidget *parent = nullptr);

    // A non-empty text shows the callout with it; none or empty takes it away.
    void setMessage(const std::optional<QString> &message);
    void setDuration(std::chrono::milliseconds duration);

    AppCallout *callout() const { return m_callout; }
    // The callout's opacity as drawn now (0 when gone).
    qreal opacity() const { return m_opacity; }
    bool isShowing() const { return m_showing; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int calloutHeight() const;
    void animateTo(qreal opacity, int height);
    void setOpacity(qreal opacity);

    AppCallout *m_callout;
    QGraphicsOpacityEffect *m_effect;
    QVariantAnimation *m_fade;
    QVariantAnimation *m_size;
    bool m_showing = false;
    qreal m_opacity = 0;
    int m_height = 0;
};

// Sign-in, page of the route "/login/": the server badge and toggles, the header with the
// logo (five taps open server setup), the company choice and the identification card with
// its keypad. From 1040 wide the header and the choice sit beside the card.
class LoginPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 1040;

    explicit LoginPage(QWidget *parent = nullptr);
    ~LoginPage() override;

    LoginController *loginController() const { return m_login; }
    bool isWide() const { return m_wide; }
    PasswordField *passwordField() const { return m_password; }
    AppKeyboard *keyboard() const { return m_keyboard; }
    AppActionButton *enterButton() const { return m_enter; }
    AppCallout *errorCallout() const;
    LoginErrorMessage *errorMessage() const { return m_error; }
    StatusBadge *serverBadge() const { return m_serverBadge; }
    TavroVordaLogo *logo() const { return m_logo; }
    CompanySelect *companySelect() const { return m_companies; }
    ThemedText *operatingCompanyLabel() const { return m_operating; }
    QWidget *headerColumn() const { return m_headerColumn; }
    QWidget *loginCard() const { return m_card; }
    std::optional<QString> hostText() const { return m_host; }
    bool isHostLoaded() const { return m_hostLoaded; }
    int logoTapCount() const { return m_logoTaps; }

    // The saved address as the badge shows it: no scheme, no trailing "/"; none when empty.
    static std::optional<QString> hostOf(const std::optional<QString> &address);
    // "Quarta-feira, 17 de dezembro de 2025".
    static QString formatToday(const QDate &date);

    void submit();
    void focusPassword();
    void onLogoTap();

    // Tests shorten or lengthen the animations.
    void setErrorFadeDuration(std::chrono::milliseconds duration);
    void setLogoScaleDuration(std::chrono::milliseconds duration);

Q_SIGNALS:
    void hostLoaded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<void> loadHost();
    void applyWidth();
    void refreshError();
    void refreshOperatingCompany();

    QPointer<LoginController> m_login;
    std::optional<QString> m_host;
    bool m_hostLoaded = false;
    int m_logoTaps = 0;
    bool m_wide = false;

    StatusBadge *m_serverBadge;
    TavroVordaLogo *m_logo;
    CompanySelect *m_companies;
    ThemedText *m_operating;
    PasswordField *m_password;
    LoginErrorMessage *m_error;
    AppKeyboard *m_keyboard;
    AppActionButton *m_enter;
    QWidget *m_headerColumn;
    QWidget *m_card;
    QWidget *m_content;
    QBoxLayout *m_contentLayout;
};

} // namespace vorda
