#pragma once

#include <QCoroTask>
#include <QWidget>

class QBoxLayout;
class QScrollArea;

namespace vorda {

class AppTintedButton;
class ServerSetupForm;
class SetupIntro;

// Server setup, page of the route "/initial/" (first while setup is incomplete): the top
// bar (back to sign-in once the station is configured, full screen, theme), the
// introduction and the form. From 1028 wide the introduction sits beside the form.
class InitialPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 1028;

    explicit InitialPage(QWidget *parent = nullptr);

    bool isConfigured() const { return m_configured; }
    bool isWide() const { return m_wide; }
    ServerSetupForm *form() const { return m_form; }
    SetupIntro *intro() const { return m_intro; }
    // "Voltar ao login", shown only once Keys.configured reads true.
    AppTintedButton *backButton() const { return m_back; }

Q_SIGNALS:
    void configuredRead();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> readConfigured();
    void applyWidth();

    bool m_configured = false;
    bool m_wide = false;
    AppTintedButton *m_back;
    SetupIntro *m_intro;
    ServerSetupForm *m_form;
    QWidget *m_content;
    QBoxLayout *m_contentLayout;
    QScrollArea *m_scroll;
};

// The introduction beside or above the form: the logo, "Tavro Vorda" and "Configuração
// inicial"; the full form adds what the operator needs and where to find it.
class SetupIntro : public QWidget {
    Q_OBJECT
public:
    explicit SetupIntro(QWidget *parent = nullptr);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

private:
    bool m_compact = false;
    QWidget *m_details;
};

} // namespace vorda
