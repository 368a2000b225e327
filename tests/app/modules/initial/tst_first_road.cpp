/*
 * Runs one end-to-end test through the setup and sign-in screens, talking to the office server
 * that the screen harness owns. Each stage needs the one before it: setup stores the address and
 * account, the sign-in page uses them to list companies, and the chosen company must be set before
 * the identification is sent. Besides the visible route, the test checks what reached the store
 * and which requests the office received. The theme is process-wide state, so it is put back to
 * light around the test.
 */
#include "app/core/state/global_notifier.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/memory1.h"
#include "app/modules/initial/initial_page.h"
#include "app/modules/initial/server_setup_form.h"
#include "app/modules/login/company_select.h"
#include "app/modules/login/login_page.h"
#include "app/shared/theme_switch/theme_provider.h"
#include "app/shared/theme_switch/theme_toggle_button.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/molecules/app_keyboard.h"
#include "design/theme/tavro_theme.h"
#include "../screen_harness.h"

#include <QDir>
#include <QTest>

using namespace vorda;

// The station's first road on the real screens: setup pointed at the fake back office,
// sign-in with a company chosen, home. Each screen is saved as a picture in both themes.
class TestFirstRoad : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScreenHarness> m_h;

    // Replaces the field's text through key events: Ctrl+A selects the old content, Backspace
    // removes it, then the new text is typed key by key. Input filters and change handlers
    // therefore run as they would for an operator.
    static void type(AppTextfieldAtom *field, const QString &text)
    {
        QWidget *editor = field->editor();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClicks(editor, text);
    }

    // The type check comes first because get<bool>() throws on a value that is not a boolean. A
    // theme that was never stored therefore counts as light.
    static bool storedDark()
    {
        const records::Json value = test::waitFor(Memory1::read(Keys::isDarkThemeMode));
        return value.is_boolean() && value.get<bool>();
    }

    // Saves `screen` in the light theme, switches with the screen's own toggle, saves it
    // dark and switches back. The two pictures must differ: the screen follows the theme.
    void grabBothThemes(QWidget *page, QWidget *screen, const QString &name)
    {
        // The toggle is looked up in the page, not in the screen, because the screen may be just a
        // part of the page, such as the company choice.
        auto *toggle = page->findChild<ThemeToggleButton *>();
        QVERIFY(toggle);
        QVERIFY(!ThemeProvider::isDarkMode());
        QApplication::processEvents();
        const QImage light = screen->grab().toImage();
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(ThemeProvider::isDarkMode());
        // The stored value is awaited as well as the live one, so the next click does not overtake
        // a write still under way.
        QTRY_VERIFY(storedDark());
        QApplication::processEvents();
        const QImage dark = screen->grab().toImage();
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_VERIFY(!ThemeProvider::isDarkMode());
        QTRY_VERIFY(!storedDark());

        QVERIFY(!light.isNull());
        // Images of different sizes also compare as unequal, so the sizes are checked first; the
        // next check then speaks for the colours alone.
        QCOMPARE(dark.size(), light.size());
        QVERIFY2(light != dark, qPrintable(name + QStringLiteral(" looks the same in both themes")));
        const QString folder = QStringLiteral(VORDA_TEST_BUILD_DIR);
        QVERIFY(light.save(QDir(folder).filePath(QStringLiteral("first_road_%1_light.png").arg(name))));
        QVERIFY(dark.save(QDir(folder).filePath(QStringLiteral("first_road_%1_dark.png").arg(name))));
    }

private Q_SLOTS:
    void cleanup()
    {
        // Runs after a failed test too, so the screens are gone before the theme singleton changes
        // back.
        m_h.reset();
        TavroTheme::instance().setDarkMode(false);
    }

    void setupSignInAndCompanyToHome()
    {
        TavroTheme::instance().setDarkMode(false);
        m_h = std::make_unique<test::ScreenHarness>(
            RouteTable{{QStringLiteral("/initial/"), [] { return new InitialPage; }},
                       {QStringLiteral("/login/"), [] { return new LoginPage; }}},
            QSize(1280, 900));

        // Setup, as on a station never configured.
        auto *setup = qobject_cast<InitialPage *>(m_h->push(QStringLiteral("/initial/")));
        QVERIFY(setup);
        ServerSetupForm *form = setup->form();
        // Focus in the address field marks the end of loading; text typed earlier could be
        // overwritten by the saved setup.
        QTRY_COMPARE_WITH_TIMEOUT(form->window()->focusWidget(), form->addressField()->editor(), 5000);
        type(form->addressField(), QStringLiteral("127.0.0.1:%1").arg(m_h->office->port()));
        type(form->accountField(), QStringLiteral("demo"));
        grabBothThemes(setup, setup, QStringLiteral("setup"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_h->topName(), QStringLiteral("/login/"), 10000);
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::baseUrl)), m_h->office->baseUrl());
        QVERIFY(test::waitFor(Memory1::read(Keys::configured)) == records::Json(true));

        // Sign-in with the public list of companies.
        QPointer<LoginPage> login = qobject_cast<LoginPage *>(m_h->navigator->topRoute()->content());
        // The QPointer turns null when the page is destroyed, which is how the end of the test
        // sees that sign-in has gone.
        QVERIFY(login);
        QTRY_COMPARE_WITH_TIMEOUT(login->companySelect()->rows().size(), 2, 10000);
        QTRY_COMPARE(login->hostText(), QStringLiteral("127.0.0.1:%1").arg(m_h->office->port()));
        grabBothThemes(login, login, QStringLiteral("sign_in"));
        grabBothThemes(login, login->companySelect(), QStringLiteral("company_choice"));

        // The operator picks the branch, then types his identification on the keypad.
        CompanyRow *branch = login->companySelect()->rows().at(1);
        // The second row is taken, whose company id is 2, as the check after sign-in confirms.
        QTest::mouseClick(branch, Qt::LeftButton);
        QCOMPARE(globalNotifier().selectedCompany()->id, branch->company().id);
        // Choosing a company moves the focus to the password field without a further click.
        QCOMPARE(login->window()->focusWidget(), login->passwordField()->editor());
        for (const char *key : {"1", "2", "3", "4"})
            QTest::mouseClick(login->keyboard()->key(QString::fromLatin1(key)), Qt::LeftButton);
        QTest::mouseClick(login->enterButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_h->topName(), QStringLiteral("/home/"), 15000);

        // The single status request is the one setup made to test the connection; sign-in adds
        // only its own POST.
        QCOMPARE(m_h->office->requestsTo("GET", QStringLiteral("/autenticar/identificacao/status")).size(), 1);
        QCOMPARE(m_h->office->requestsTo("POST", QStringLiteral("/autenticar/identificacao")).size(), 1);
        QVERIFY(globalNotifier().selectedCompany());
        QCOMPARE(globalNotifier().selectedCompany()->id, 2);
        QVERIFY(test::waitFor(ClientMemory::read(ClientKeys::token)).has_value());
        // The sign-in screen is gone: only home is left.
        QTRY_VERIFY(!login);
        // QCOMPARE needs the same type on both sides, hence the explicit std::size_t.
        QCOMPARE(m_h->navigator->routes().size(), std::size_t(1));
    }
};

QTEST_MAIN(TestFirstRoad)
#include "tst_first_road.moc"
