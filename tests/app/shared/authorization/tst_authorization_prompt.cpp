/*
 * Opens the authorization prompt in a window with its own navigator, drives it with keys and
 * clicks, and checks what its coroutine gives back: an identification with a reason, or nothing
 * when the prompt is dismissed or has no screen. A test starts the prompt through ask, which hands
 * back a shared record at once, so the test can work the dialog while the coroutine waits. When
 * the prompt finishes, track fills that record and the test reads the outcome from it. The window
 * and navigator are rebuilt for each test, and the dialog is looked up through the navigator's top
 * route at each use.
 */
#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/shared/authorization/authorization_prompt.h"
#include "design/molecules/app_dialog_buttons.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/theme/tavro_theme.h"
#include "support/real_look.h"
#include "support/navigator_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace vorda;

namespace {

// An empty value alone is ambiguous, as it holds both while the prompt is open and after a
// dismissal; done tells the two apart.
struct PendingAnswer {
    std::optional<AuthorizationAnswer> value;
    bool done = false;
};

// Both parameters are taken by value so that the coroutine frame owns them: ask has returned long
// before the prompt is answered, and references to its locals would dangle.
QCoro::Task<void> track(QCoro::Task<std::optional<AuthorizationAnswer>> task,
                        std::shared_ptr<PendingAnswer> out)
{
    out->value = co_await std::move(task);
    // Set last, so a test that sees done also sees the final value.
    out->done = true;
}

std::shared_ptr<PendingAnswer> ask(const QString &subtitle, std::optional<QString> informed = {})
{
    auto out = std::make_shared<PendingAnswer>();
    // A QCoro task starts running when called and carries on after its Task object is dropped, so
    // the prompt stays open once runner goes out of scope.
    [[maybe_unused]] auto runner = track(showAuthorizationPrompt(subtitle, std::move(informed)), out);
    return out;
}

} // namespace

class TestAuthorizationPrompt : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    // Not owned here; set to null whenever m_window is reset, after which dialog() and fields()
    // must not be called.
    NavigatorState *m_nav = nullptr;

    // Null when the top route holds something other than a dialog shell, such as the home page
    // before the prompt opens or after it closes.
    AppDialogShell *dialog() const
    {
        Route *top = m_nav->topRoute();
        return top ? qobject_cast<AppDialogShell *>(top->content()) : nullptr;
    }
    // Null until the prompt is on top, so tests wait on it before touching the form.
    PermissionFields *fields() const
    {
        return dialog() ? dialog()->findChild<PermissionFields *>() : nullptr;
    }
    // Needs an open prompt, since dialog() is dereferenced unchecked.
    void clickAuthorize()
    {
        auto *button = dialog()->findChild<AppDialogPrimaryButton *>(QStringLiteral("authorizeButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

private Q_SLOTS:
    void init()
    {
        // The theme is one instance shared by all tests, so a test that stopped while dark would
        // otherwise affect the next one.
        TavroTheme::instance().setDarkMode(false);
        auto opened = test::openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}});
        m_window = std::move(opened.window);
        m_nav = opened.navigator;
        QVERIFY(test::activateWindow(m_window.get(), m_nav));
    }

    void cleanup()
    {
        m_window.reset();
        m_nav = nullptr;
    }

    // The prompt's frame and fields: title, the description as subtitle, the hidden
    // identification that takes the focus and starts with the pre-filled text.
    void showsTheFormWithHiddenFocusedIdentification()
    {
        auto answer = ask(QStringLiteral("Cancelar item"), QStringLiteral("4321"));
        QTRY_VERIFY(fields());
        QCOMPARE(dialog()->findChild<AppDialogPrimaryButton *>(QStringLiteral("authorizeButton"))->label(),
                 QStringLiteral("Autorizar"));
        const QStringList texts = [this] {
            QStringList all;
            for (QLabel *label : dialog()->findChildren<QLabel *>())
                all << label->text();
            return all;
        }();
        QVERIFY(texts.contains(QStringLiteral("Identificação do autorizador")));
        QVERIFY(texts.contains(QStringLiteral("Motivo da liberação")));
        QLineEdit *identification = fields()->identificationEdit();
        QCOMPARE(identification->echoMode(), QLineEdit::Password);
        QCOMPARE(identification->text(), QStringLiteral("4321"));
        QCOMPARE(fields()->reasonEdit()->maxLength(), PermissionFields::kReasonMaxLength);
        QTRY_VERIFY(identification->hasFocus());
        // Pictures in both themes, as an operator sees the prompt.
        for (const bool dark : {false, true}) {
            TavroTheme::instance().setDarkMode(dark);
            // Lets the pending theme changes and repaints run before the picture is taken.
            QCoreApplication::processEvents();
            QVERIFY(test::saveGrab(m_window.get(), dark ? QStringLiteral("authorization_prompt_dark.png")
                                                        : QStringLiteral("authorization_prompt_light.png")));
        }
        TavroTheme::instance().setDarkMode(false);
        QTest::keyClick(identification, Qt::Key_Escape);
        QTRY_VERIFY(answer->done);
        QVERIFY(!answer->value);
    }

    // "Autorizar" checks the form: what it shows and whether the dialog stays open.
    void authorizeValidates_data()
    {
        // The last two columns are the expected error texts; a row with both empty expects the
        // prompt to close with an answer.
        QTest::addColumn<QString>("identification");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("identificationError");
        QTest::addColumn<QString>("reasonError");
        QTest::newRow("both empty") << "" << "" << "Informe a identificação" << "Descreva o motivo";
        QTest::newRow("two characters") << "9876" << "ok" << "" << "Descreva o motivo";
        // Six characters as typed but two once trimmed, and still refused: spaces do not count
        // towards the reason's length.
        QTest::newRow("two characters between spaces") << "9876" << "  ok  " << "" << "Descreva o motivo";
        QTest::newRow("no identification") << "" << "cliente desistiu" << "Informe a identificação" << "";
        QTest::newRow("valid") << " 9876 " << "  cliente desistiu  " << "" << "";
    }
    void authorizeValidates()
    {
        QFETCH(QString, identification);
        QFETCH(QString, reason);
        QFETCH(QString, identificationError);
        QFETCH(QString, reasonError);

        auto answer = ask(QStringLiteral("FATVENDA"));
        QTRY_VERIFY(fields());
        QTest::keyClicks(fields()->identificationEdit(), identification);
        QTest::keyClicks(fields()->reasonEdit(), reason);
        // Enter is not bound: only the button confirms.
        QTest::keyClick(fields()->reasonEdit(), Qt::Key_Return);
        // Gives anything queued by Enter the chance to run, so that the check below would catch a
        // prompt that closed.
        QCoreApplication::processEvents();
        QVERIFY(!answer->done);
        clickAuthorize();
        QCoreApplication::processEvents();

        const bool valid = identificationError.isEmpty() && reasonError.isEmpty();
        if (!valid) {
            QVERIFY(!answer->done);
            QCOMPARE(fields()->identificationError(), identificationError);
            QCOMPARE(fields()->reasonError(), reasonError);
            // The refused form is still open; Escape ends it without an answer, so the coroutine
            // finishes before cleanup destroys the window.
            QTest::keyClick(fields()->reasonEdit(), Qt::Key_Escape);
            QTRY_VERIFY(answer->done);
            QVERIFY(!answer->value);
            return;
        }
        QTRY_VERIFY(answer->done);
        QVERIFY(answer->value);
        // The identification exactly as typed, the reason trimmed.
        QCOMPARE(answer->value->identification, identification);
        // In the valid row " 9876 " comes back with its spaces, while "  cliente desistiu  " comes
        // back as "cliente desistiu".
        QCOMPARE(answer->value->reason, reason.trimmed());
        QVERIFY(!dialog());
    }

    void cancelButtonGivesNone()
    {
        auto answer = ask(QStringLiteral("Desconto"));
        QTRY_VERIFY(fields());
        // Typed first to show that cancelling discards what was already entered.
        QTest::keyClicks(fields()->identificationEdit(), QStringLiteral("9876"));
        auto *cancel = dialog()->findChild<AppDialogSecondaryButton *>();
        QVERIFY(cancel);
        QCOMPARE(cancel->label(), QStringLiteral("Cancelar"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(answer->done);
        QVERIFY(!answer->value);
    }

    void noScreenGivesNone()
    {
        // With the window gone before the prompt is asked for, the task must still finish, with no
        // value, rather than leave its caller waiting.
        m_window.reset();
        m_nav = nullptr;
        auto answer = ask(QStringLiteral("FATVENDA"));
        QTRY_VERIFY(answer->done);
        QVERIFY(!answer->value);
    }
};

QTEST_MAIN(TestAuthorizationPrompt)
#include "tst_authorization_prompt.moc"
