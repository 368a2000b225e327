#pragma once

#include "records/empresa.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace vorda {

class ThemedText;

// One company of the choice: its initial, display name and details; selected shows the
// primary border and a check. A change of selection moves its colours over the animation.
class CompanyRow : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAnimation{200};

    CompanyRow(Empresa company, std::function<void()> onTap, QWidget *parent = nullptr);

    const Empresa &company() const { return m_company; }
    bool isSelected() const { return m_selected; }
    // Animated unless told otherwise (a row that first appears shows its state at once).
    void setSelected(bool selected, bool animate = true);
    void setAnimationDuration(std::chrono::milliseconds duration);
    QString name() const;
    std::optional<QString> details() const;

    // The look as drawn now, part way between the two states while the animation runs.
    QColor fillColor() const;
    QColor borderColor() const;
    qreal borderWidth() const;
    QColor tileColor() const;
    QColor initialColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Empresa m_company;
    std::function<void()> m_onTap;
    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false;
    // 0 drawn as not selected, 1 as selected.
    qreal m_selection = 0;
    QVariantAnimation *m_animation;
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
    // How long the rows take to show a change of selection (tests shorten or lengthen it).
    void setRowAnimationDuration(std::chrono::milliseconds duration);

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
    std::chrono::milliseconds m_rowAnimation = CompanyRow::kAnimation;
};

} // namespace vorda
