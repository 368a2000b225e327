#pragma once

#include "records/empresa.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace vorda {

class ThemedText;

// One company of the choice: its initial, display name and details; selected shows the
// primary border and a check.
class CompanyRow : public QWidget {
    Q_OBJECT
public:
    CompanyRow(Empresa company, std::function<void()> onTap, QWidget *parent = nullptr);

    const Empresa &company() const { return m_company; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QString name() const;
    std::optional<QString> details() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Empresa m_company;
    std::function<void()> m_onTap;
    bool m_selected = false;
    bool m_hovered = false;
};

// The company choice of the sign-in screen: the account's public list while nobody is
// signed in, the operator's authorised list once somebody is; it reloads on every change
// of the session epoch. A pick becomes the global notifier's selected company. Below the
// list, the version and the terminal's name.
class CompanySelect : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, list, callout };

    explicit CompanySelect(std::function<void()> afterPick = {}, QWidget *parent = nullptr);
    ~CompanySelect() override;

    View view() const { return m_view; }
    QString calloutText() const;
    QList<CompanyRow *> rows() const;
    // "v <version> · Terminal <name>", or empty when hidden.
    QString versionText() const;

    // Starts a new load (the retry button and every change of the session epoch).
    void retry();

    // "?" for an empty name, else its first character upper-cased.
    static QString initialOf(const QString &displayName);
    // The formatted document and the upper-cased uf, joined by " · "; none without either.
    static std::optional<QString> detailsOf(const Empresa &company);
    // "CNPJ 00.000.000/0000-00" for 14 digits, "CPF 000.000.000-00" for 11, else the text
    // trimmed (none when empty).
    static std::optional<QString> formatDocument(const std::optional<QString> &cnpjCpf);
    // The machine's host name upper-cased, worked out once; none when it cannot be read.
    static std::optional<QString> terminalName();
    // The version label's text for a version ("" hides it).
    static QString versionLabel(const std::optional<QString> &version, const std::optional<QString> &terminal);

Q_SIGNALS:
    // A load ended (and the card shows what it brought).
    void loadFinished();

private:
    QCoro::Task<void> loadCompanies();
    void ensureSelection(const std::optional<std::vector<Empresa>> &companies);
    void select(const Empresa &company);
    void render();
    void refreshSelection();

    std::function<void()> m_afterPick;
    int m_loadCounter = 0;
    std::optional<std::vector<Empresa>> m_lastLoaded;
    // The newest load: whether it ended, failed, and what it brought.
    bool m_currentDone = false;
    bool m_currentFailed = false;
    std::optional<std::vector<Empresa>> m_currentResult;

    View m_view = View::loading;
    QVBoxLayout *m_body;
    QWidget *m_bodyContent = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<CompanyRow *> m_rows;
    QString m_calloutText;
    ThemedText *m_version;
};

} // namespace vorda
