/*
 * Puts the company question on a navigator window and checks the answer its coroutine gives. A
 * test starts the question through ask(), polls until the rows are on the top route, acts by mouse
 * or key, and waits for the done flag before it reads the value. The answer arrives through a
 * shared PendingChoice, because the test slots are plain functions and cannot await it.
 */
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/modules/login/company_choice_dialog.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/theme/tavro_theme.h"
#include "records/json_record.h"
#include "support/navigator_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace vorda;
using records::Json;

namespace {

// An empty value is both the starting state and the answer of a dismissed question, so done tells
// the two apart.
struct PendingChoice {
    std::optional<Empresa> value;
    bool done = false;
};

// Holding the shared pointer by value keeps the target alive even if a failed check ends the test
// slot first. The value is written before done, so a test that has seen done reads the final
// answer.
QCoro::Task<void> track(QCoro::Task<std::optional<Empresa>> task, std::shared_ptr<PendingChoice> out)
{
    out->value = co_await std::move(task);
    out->done = true;
}

std::vector<Empresa> companies()
{
    return {Empresa::fromJson(Json{{"id", 1}, {"nomeFantasia", "Cantina Bella Vista"}, {"razaoSocial", "Bella"}}),
            Empresa::fromJson(Json{{"id", 2}, {"nomeFantasia", ""}, {"razaoSocial", "Filial Pinheiros"}}),
            Empresa::fromJson(Json{{"id", 3}})};
}

} // namespace

class TestCompanyChoiceDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    NavigatorState *m_nav = nullptr;

    // Looks the rows up afresh through the top route. Once the question closes, the top content is
    // the plain login widget, the cast fails and the list is empty.
    QList<QPushButton *> rows() const
    {
        Route *top = m_nav->topRoute();
        auto *shell = top ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
        return shell ? shell->findChildren<QPushButton *>(QStringLiteral("companyRow")) : QList<QPushButton *>{};
    }

    std::shared_ptr<PendingChoice> ask()
    {
        auto out = std::make_shared<PendingChoice>();
        [[maybe_unused]] auto runner = track(showCompanyChoice(companies()), out);
        return out;
    }

private Q_SLOTS:
    void init()
    {
        TavroTheme::instance().setDarkMode(false);
        auto opened = test::openNavigatorWindow({{QStringLiteral("/login/"), [] { return new QWidget; }}});
        m_window = std::move(opened.window);
        m_nav = opened.navigator;
        // The Esc test sends its key to the focus widget, which depends on this window being
        // active.
        QApplication::setActiveWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        [[maybe_unused]] auto page = m_nav->pushNamed(QStringLiteral("/login/"));
    }
    void cleanup()
    {
        m_window.reset();
        m_nav = nullptr;
    }

    // One row per company in list order, named by trade name, legal name or id; a tap
    // chooses that company.
    void tapChoosesTheRowsCompany()
    {
        auto choice = ask();
        QTRY_COMPARE(rows().size(), 3);
        QStringList titles;
        for (QPushButton *row : rows())
            titles << row->text();
        QCOMPARE(titles, (QStringList{QStringLiteral("Cantina Bella Vista"), QStringLiteral("Filial Pinheiros"),
                                      QStringLiteral("Empresa 3")}));
        // Row index 1 holds id 2, so an answer that mixed up index and id would fail here.
        QTest::mouseClick(rows().at(1), Qt::LeftButton);
        QTRY_VERIFY(choice->done);
        QVERIFY(choice->value);
        QCOMPARE(choice->value->id, std::optional<qint64>(2));
        QVERIFY(rows().isEmpty());
    }

    // Esc closes the question without a company; there is no confirm button.
    void escapeGivesNone()
    {
        auto choice = ask();
        QTRY_COMPARE(rows().size(), 3);
        // focusWidget() may be null, and the window then takes the key.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : m_window.get();
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_VERIFY(choice->done);
        QVERIFY(!choice->value);
    }
};

QTEST_MAIN(TestCompanyChoiceDialog)
#include "tst_company_choice_dialog.moc"
