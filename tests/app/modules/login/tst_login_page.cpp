/*
 * Exercises the login screen end to end with real widgets, simulated mouse and key input, and an
 * office held by the harness that answers the page's requests. Most tests call open(), which
 * builds a harness, saves a server address, pushes the login route and hands back the page once
 * its company list has settled. They then check widget state, drawn pixels, the route on top and
 * the requests the office recorded. The harness sits in one member that cleanup() drops, so a page
 * pointer is good for a single test run.
 */
#include "app/data/access/login_controller.h"
#include "app/modules/login/company_select.h"
#include "app/modules/login/login_page.h"
#include "app/shared/theme_switch/tavro_vorda_logo.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_keyboard.h"
#include "design/molecules/themed_text.h"
#include "design/theme/tavro_theme_context.h"
#include "../screen_harness.h"

#include <QDate>
#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;

// Lets the optional host travel through QVariant, which the data table of serverBadge needs for
// its column and its QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestLoginPage : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScreenHarness> m_h;

    // Returns a login page ready for input: server address read and companies no longer loading.
    // Without a baseUrl the page talks to the harness's own office; serverBadge passes another
    // text to see how it is displayed. Calling it replaces the previous harness.
    LoginPage *open(QSize size = QSize(1280, 1000), std::optional<QString> baseUrl = std::nullopt)
    {
        m_h = std::make_unique<test::ScreenHarness>(
            RouteTable{{QStringLiteral("/login/"), [] { return new LoginPage; }}}, size);
        // The address has to be stored before the push, because the new page reads the saved
        // server on its own and isHostLoaded() reports the end of that read.
        m_h->saveServer(baseUrl.value_or(m_h->office->baseUrl()), QStringLiteral("demo"));
        auto *page = qobject_cast<LoginPage *>(m_h->push(QStringLiteral("/login/")));
        // QVERIFY expands to a bare return, which a function returning a pointer cannot contain,
        // so the failure is recorded through qFail.
        if (!QTest::qWaitFor([page] { return page->isHostLoaded(); }, 2000))
            QTest::qFail("the saved server was never read", __FILE__, __LINE__);
        // The spy is attached before the view is examined, so a load that ends in between is still
        // recorded. Waiting is limited to the loading view: if the list had already settled, no
        // further signal need come and the wait would use up its 5 seconds.
        QSignalSpy loaded(page->companySelect(), &CompanySelect::loadFinished);
        if (page->companySelect()->view() == CompanySelect::View::loading)
            loaded.wait(5000);
        return page;
    }

    // Gives the widget's top-left corner in page coordinates, so widgets with different parents
    // can be compared.
    static QPoint at(QWidget *widget, QWidget *page) { return widget->mapTo(page, QPoint()); }

    // The bounding box of the pixels drawn in (about) the given colour.
    static QRect inkOf(const QImage &image, const QColor &colour)
    {
        // Starts as a null rectangle; uniting it with the first matching pixel gives that pixel,
        // and an image with no match returns it still null, which callers test with isEmpty().
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Sums the differences of the three channels. Offsets of 15, 15 and 9 give 39 and
                // count as ink; one more step gives 40 and does not. The slack admits edge pixels
                // that smoothing has blended slightly.
                const int distance = std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue());
                if (distance < 40)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    }

private Q_SLOTS:
    // Qt Test runs this after every test function and after every data row, so no window or
    // recorded request carries over to the next run.
    void cleanup() { m_h.reset(); }

    void layoutFollowsWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two rows sit on either side of the switch: 1040 is the first wide width and 1039 the
        // last narrow one.
        QTest::newRow("1040 wide") << 1040 << true;
        QTest::newRow("1039 narrow") << 1039 << false;
    }

    void layoutFollowsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        LoginPage *page = open(QSize(width, 1000));
        QTRY_COMPARE(page->isWide(), wide);
        const QPoint header = at(page->headerColumn(), page);
        const QPoint card = at(page->loginCard(), page);
        if (wide) {
            QCOMPARE(page->headerColumn()->width(), 420);
            QCOMPARE(page->loginCard()->width(), 540);
            // Side by side, the card starts at least 452 px right of the header's left edge: the
            // 420 px column plus a gap of 32.
            QVERIFY(card.x() >= header.x() + 420 + 32);
        } else {
            QVERIFY(page->loginCard()->width() <= 540);
            QCOMPARE(card.x(), header.x());
            // Stacked, the card must start at or below the header's bottom edge. With a header at
            // y 40 and 100 high, the bound is 139, so 140 passes.
            QVERIFY(card.y() > header.y() + page->headerColumn()->height() - 1);
        }
    }

    void keypadTypesHiddenText()
    {
        LoginPage *page = open();
        QLineEdit *editor = page->passwordField()->editor();
        // The page focuses the field by itself, possibly after open() returns, so the test waits
        // for it before pressing keys.
        QTRY_COMPARE(page->window()->focusWidget(), editor);
        for (const char *key : {"1", "2", "3"})
            QTest::mouseClick(page->keyboard()->key(QString::fromLatin1(key)), Qt::LeftButton);
        QCOMPARE(editor->text(), QStringLiteral("123"));
        QCOMPARE(page->loginController()->identificationController().text(), QStringLiteral("123"));
        QVERIFY(page->passwordField()->isObscured());
        QCOMPARE(page->passwordField()->eyeButton()->toolTip(), QStringLiteral("Mostrar"));
        // The keys leave the focus on the field.
        QCOMPARE(page->window()->focusWidget(), editor);
        QCOMPARE(page->passwordField()->border().first, 2.0);

        // A physical key appends to what the keypad typed: 123 becomes 1234, in the controller as
        // well as in the editor.
        QTest::keyClicks(editor, QStringLiteral("4"));
        QCOMPARE(page->loginController()->identificationController().text(), QStringLiteral("1234"));
        // C empties the whole field rather than removing the last digit.
        QTest::mouseClick(page->keyboard()->key(QStringLiteral("C")), Qt::LeftButton);
        QCOMPARE(editor->text(), QString());

        QTest::mouseClick(page->passwordField()->eyeButton(), Qt::LeftButton);
        QVERIFY(!page->passwordField()->isObscured());
        QCOMPARE(page->passwordField()->eyeButton()->toolTip(), QStringLiteral("Ocultar"));
    }

    // Drawn with the program's own look installed: the app-wide style sheet gives every line
    // edit a small font, and Qt hides the hint of a centred line edit while it has the focus,
    // which this field always has.
    void identificationFieldDrawsItsStyles()
    {
        LoginPage *page = open();
        PasswordField *field = page->passwordField();
        QLineEdit *editor = field->editor();
        // With no animation, the images grabbed below show final colours and not a step between
        // two states.
        field->setAnimationDuration(0ms);
        const TavroThemeContext t = TavroThemeContext::of(field);
        QTRY_COMPARE(page->window()->focusWidget(), editor);
        QVERIFY(editor->text().isEmpty());

        const QString hint = QStringLiteral("Senha ou identificação");
        // Grabbing the field over the editor's area catches the hint whichever of the two widgets
        // paints it.
        const QRect hintInk = inkOf(field->grab(editor->geometry()).toImage(), t.textMuted());
        QVERIFY2(!hintInk.isEmpty(), "no hint on the focused, empty field");
        const QFontMetrics hintMetrics(t.textStyles().bodyLarge.withWeight(400).font());
        const int hintWidth = hintMetrics.horizontalAdvance(hint);
        // Allows a tenth of the expected width, since drawn ink and text advance differ a little:
        // for an advance of 200, anything from 180 to 220 passes. A hint drawn in a much smaller
        // font falls outside.
        QVERIFY2(std::abs(hintInk.width() - hintWidth) <= hintWidth / 10,
                 qPrintable(QStringLiteral("hint drawn %1 wide, %2 expected").arg(hintInk.width()).arg(hintWidth)));
        // Staying within one line height shows the hint is not wrapped.
        QVERIFY(hintInk.height() <= hintMetrics.height());

        // Typed text: 28 px, weight 600, letter spacing 8, in the drawn glyphs too.
        QTest::mouseClick(field->eyeButton(), Qt::LeftButton);
        // The eye button was pressed first so the digits themselves are drawn; mask characters
        // would have a different height.
        QTest::keyClicks(editor, QStringLiteral("88"));
        // QFontInfo describes the font really in use, so a substitute for a missing Inter would
        // show here. It has no letter spacing, which is why that is read from the QFont.
        const QFontInfo used(editor->font());
        QCOMPARE(used.family(), QStringLiteral("Inter"));
        QCOMPARE(used.pixelSize(), 28);
        QCOMPARE(used.weight(), 600);
        QCOMPARE(editor->font().letterSpacing(), 8.0);
        // Moving the focus away removes the text cursor, whose height could otherwise be measured
        // as ink.
        page->enterButton()->setFocus();
        const QFont typedFont = t.textStyles().headlineMedium.withSize(28).withWeight(600).withLetterSpacing(8).font();
        const QRect glyphs = QFontMetrics(typedFont).tightBoundingRect(QStringLiteral("88"));
        const QRect typedInk = inkOf(field->grab(editor->geometry()).toImage(), t.colors().onSurface);
        QVERIFY(!typedInk.isEmpty());
        QVERIFY2(std::abs(typedInk.height() - glyphs.height()) <= 2,
                 qPrintable(QStringLiteral("text drawn %1 high, %2 expected").arg(typedInk.height()).arg(glyphs.height())));
    }

    void emptyIdentificationShowsError()
    {
        LoginPage *page = open();
        QVERIFY(!page->errorCallout()->isVisibleTo(page));
        QTest::keyClick(page->passwordField()->editor(), Qt::Key_Return);
        QTRY_VERIFY(page->errorCallout()->isVisibleTo(page));
        QCOMPARE(page->errorCallout()->textLabel()->text(), QStringLiteral("Preencha o campo"));
        // Checked after the error is visible, so the press has been handled and the refusal is
        // known to come from the page without asking the server.
        QVERIFY(m_h->office->requestsTo("POST", QStringLiteral("/autenticar/identificacao")).isEmpty());
    }

    void refusedIdentificationShowsServerText()
    {
        LoginPage *page = open();
        QTest::keyClicks(page->passwordField()->editor(), QStringLiteral("0000"));
        QTest::mouseClick(page->enterButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->errorCallout()->isVisibleTo(page), 10000);
        QVERIFY(!page->errorCallout()->textLabel()->text().isEmpty());
        QVERIFY(!page->enterButton()->isLoading());
        // The typed text stays.
        QCOMPARE(page->passwordField()->editor()->text(), QStringLiteral("0000"));
        QCOMPARE(m_h->topName(), QStringLiteral("/login/"));
    }

    void runningAttemptShowsSpinnerAndIgnoresPresses()
    {
        LoginPage *page = open();
        const QString route = QStringLiteral("/autenticar/identificacao");
        // A slow refusal: the attempt is seen running, then ends.
        m_h->office->script("POST", route,
                            {.reply = fakes::FakeReply::json(401, {{"message", "Identificação inválida"}}),
                             .delay = 600ms});
        QTest::keyClicks(page->passwordField()->editor(), QStringLiteral("9999"));
        QVERIFY(!page->enterButton()->isLoading());
        QTest::mouseClick(page->enterButton(), Qt::LeftButton);
        // Read straight after the click without waiting: the loading state must be set within the
        // click itself, or a quick second press could slip through.
        QVERIFY(page->enterButton()->isLoading());
        QTest::keyClick(page->passwordField()->editor(), Qt::Key_Return);
        QTest::mouseClick(page->enterButton(), Qt::LeftButton);
        // 150 ms is well inside the scripted delay of 600 ms, so the spinner must still be on, and
        // a second request would have time to arrive.
        QTest::qWait(150);
        QVERIFY(page->enterButton()->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!page->enterButton()->isLoading(), 10000);
        QTRY_VERIFY(page->errorCallout()->isVisibleTo(page));
        // One click, one Return and another click were sent, yet a single request may be recorded.
        QCOMPARE(m_h->office->requestsTo("POST", route).size(), 1);
    }

    void signInReachesHome()
    {
        // Reaching home can destroy the login page during the waits, so it is held by a QPointer
        // and tested for null before use.
        QPointer<LoginPage> page = open();
        QTRY_COMPARE(page->companySelect()->rows().size(), 2);
        QTest::keyClicks(page->passwordField()->editor(), QStringLiteral("1234"));
        QTest::keyClick(page->passwordField()->editor(), Qt::Key_Return);
        QVERIFY(page->enterButton()->isLoading());
        // A second Enter during the attempt starts nothing.
        QTest::keyClick(page->passwordField()->editor(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!page || !page->enterButton()->isLoading(), 15000);
        // Reports the text shown on the page as the failure reason; otherwise a refused sign-in
        // would appear as a plain timeout on the route below.
        if (page && page->errorCallout()->isVisibleTo(page))
            QFAIL(qPrintable(page->errorCallout()->textLabel()->text()));
        QTRY_COMPARE_WITH_TIMEOUT(m_h->topName(), QStringLiteral("/home/"), 15000);
        QCOMPARE(m_h->office->requestsTo("POST", QStringLiteral("/autenticar/identificacao")).size(), 1);
    }

    void serverBadge_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<std::optional<QString>>("host");
        QTest::newRow("scheme, port, trailing slash")
            << "https://loja.local:8443//" << std::optional<QString>("loja.local:8443");
        // A text of blanks counts as no server, so the badge stays hidden.
        QTest::newRow("blanks") << "   " << std::optional<QString>();
        QTest::newRow("upper-case scheme kept") << "HTTP://x" << std::optional<QString>("HTTP://x");
    }

    void serverBadge()
    {
        QFETCH(QString, saved);
        QFETCH(std::optional<QString>, host);
        // hostOf() is checked alone first, then through the page. For the first row it drops the
        // scheme and both trailing slashes but keeps the port, giving loja.local:8443.
        QCOMPARE(LoginPage::hostOf(saved), host);
        QCOMPARE(LoginPage::hostOf(std::nullopt), std::nullopt);
        LoginPage *page = open(QSize(1280, 1000), saved);
        QTRY_COMPARE(page->hostText(), host);
        QCOMPARE(page->serverBadge()->isVisibleTo(page), host.has_value());
        if (host)
            QCOMPARE(page->serverBadge()->accessibleName(), QStringLiteral("Servidor conectado · ") + *host);
    }

    void fiveLogoTapsOpenSetup()
    {
        LoginPage *page = open();
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(page->logo(), Qt::LeftButton);
        QCOMPARE(page->logoTapCount(), 4);
        // The press scale is set at once, then returns to 1.0 by itself; four taps leave the route
        // unchanged and the fifth opens setup.
        QCOMPARE(page->logo()->scale(), 0.92);
        QTRY_COMPARE(page->logo()->scale(), 1.0);
        QCOMPARE(m_h->topName(), QStringLiteral("/login/"));
        QTest::mouseClick(page->logo(), Qt::LeftButton);
        QTRY_COMPARE(m_h->topName(), QStringLiteral("/initial/"));
    }

    void operatingCompanyFollowsSelection()
    {
        LoginPage *page = open();
        QTRY_COMPARE(page->operatingCompanyLabel()->text(), QStringLiteral("Operando em Cantina Bella Vista"));
        // Clears the selection in the shared notifier, not on the page; the label must follow at
        // once, as the next check does not wait.
        globalNotifier().selectCompany(std::nullopt);
        QCOMPARE(page->operatingCompanyLabel()->text(), QStringLiteral("Identifique-se para escolher sua empresa"));
        // Picking a company gives the focus back to the identification.
        page->enterButton()->setFocus();
        QTest::mouseClick(page->companySelect()->rows().at(1), Qt::LeftButton);
        QCOMPARE(page->operatingCompanyLabel()->text(),
                 QStringLiteral("Operando em Bella Vista Alimentos Ltda - Filial Pinheiros"));
        QCOMPARE(page->window()->focusWidget(), page->passwordField()->editor());
    }

    void errorFadesInAndOut()
    {
        m_h = std::make_unique<test::ScreenHarness>();
        auto *error = new LoginErrorMessage(m_h->window.get());
        // A long fade leaves time to observe the states between hidden and fully shown.
        error->setDuration(800ms);
        error->resize(400, 0);
        error->show();
        QCOMPARE(error->height(), 0);
        QVERIFY(!error->callout()->isVisibleTo(error));
        // An empty text shows nothing.
        error->setMessage(QString());
        QVERIFY(!error->callout()->isVisibleTo(error));
        QCOMPARE(error->opacity(), 0.0);

        error->setMessage(QStringLiteral("Identificação inválida"));
        QVERIFY(error->callout()->isVisibleTo(error));
        QTRY_VERIFY(error->opacity() > 0);
        QVERIFY(error->opacity() < 1);
        const int full = error->callout()->height();
        QVERIFY(full > 0);
        // Height grows together with opacity, so part way through the widget is still shorter than
        // its callout.
        QVERIFY(error->height() < full);
        QTRY_COMPARE(error->opacity(), 1.0);
        QTRY_COMPARE(error->height(), full);

        // Going away, the callout keeps its text while it fades and the space closes.
        error->setMessage(std::nullopt);
        QTRY_VERIFY(error->opacity() < 1);
        QVERIFY(error->opacity() > 0);
        QVERIFY(error->callout()->isVisibleTo(error));
        QCOMPARE(error->callout()->textLabel()->text(), QStringLiteral("Identificação inválida"));
        // Back before the fade ends: it turns around from where it is.
        const qreal midway = error->opacity();
        error->setMessage(QStringLiteral("Outra"));
        // Restarting the fade from zero would drop below midway and fail here.
        QVERIFY(error->opacity() >= midway);
        QTRY_COMPARE(error->opacity(), 1.0);
        QCOMPARE(error->callout()->textLabel()->text(), QStringLiteral("Outra"));

        error->setMessage(std::nullopt);
        // The callout is hidden when the fade has ended, and by then opacity and height must both
        // be back to 0.
        QTRY_VERIFY(!error->callout()->isVisibleTo(error));
        QCOMPARE(error->opacity(), 0.0);
        QCOMPARE(error->height(), 0);
    }

    void fieldBorderFollowsFocus()
    {
        LoginPage *page = open();
        PasswordField *field = page->passwordField();
        const TavroThemeContext t = TavroThemeContext::of(field);
        QTRY_COMPARE(page->window()->focusWidget(), field->editor());
        QTRY_COMPARE(field->shownBorder(), std::make_pair(2.0, t.colors().primary));
        // Slowed down after the first border has settled, so just the two changes below are
        // stretched. border() gives the target at once, while shownBorder() passes through the
        // widths between 1 and 2.
        field->setAnimationDuration(800ms);

        page->enterButton()->setFocus();
        QCOMPARE(field->border().first, 1.0);
        QTRY_VERIFY(field->shownBorder().first < 2.0);
        QVERIFY(field->shownBorder().first > 1.0);
        QTRY_COMPARE(field->shownBorder(), std::make_pair(1.0, t.strongLine()));

        page->focusPassword();
        QTRY_VERIFY(field->shownBorder().first > 1.0);
        QVERIFY(field->shownBorder().first < 2.0);
        QTRY_COMPARE(field->shownBorder(), std::make_pair(2.0, t.colors().primary));
    }

    // While focused the box is ringed by the primary glow, drawn in room kept around it.
    void focusedFieldGlows()
    {
        LoginPage *page = open();
        PasswordField *field = page->passwordField();
        field->setAnimationDuration(0ms);
        const TavroThemeContext t = TavroThemeContext::of(field);
        QCOMPARE(field->boxRect().height(), PasswordField::kBoxHeight);
        QVERIFY(field->boxRect().top() > 0);
        QVERIFY(field->boxRect().left() > 0);
        // Just above the box, half way along it.
        const QPoint ring(field->boxRect().center().x(), field->boxRect().top() - 1);
        // Grabs the card and not the field, so the glow is seen blended over the card's
        // background. Each call takes a fresh picture.
        auto ringColour = [&] { return QColor(page->loginCard()->grab().toImage().pixel(field->mapTo(page->loginCard(), ring))); };

        QTRY_COMPARE(page->window()->focusWidget(), field->editor());
        QCOMPARE(field->glowStrength(), 1.0);
        const QColor glowing = ringColour();
        page->enterButton()->setFocus();
        QCOMPARE(field->glowStrength(), 0.0);
        const QColor plain = ringColour();
        QCOMPARE(plain, t.colors().surface);
        QVERIFY(glowing != plain);
        // The glow leans to the primary colour.
        const QColor primary = t.colors().primary;
        auto distance = [&](const QColor &c) {
            return std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green())
                + std::abs(c.blue() - primary.blue());
        };
        QVERIFY(distance(glowing) < distance(plain));
    }

    void logoPressEases()
    {
        LoginPage *page = open();
        page->setLogoScaleDuration(400ms);
        QTest::mouseClick(page->logo(), Qt::LeftButton);
        // scale() jumps to its target while shownScale() eases towards it, so the two differ
        // during the animation.
        QCOMPARE(page->logo()->scale(), 0.92);
        QTRY_VERIFY(page->logo()->shownScale() < 1.0);
        QVERIFY(page->logo()->shownScale() > 0.92);
        QTRY_COMPARE(page->logo()->scale(), 1.0);
        QTRY_COMPARE(page->logo()->shownScale(), 1.0);
    }

    void todayInPortuguese()
    {
        QCOMPARE(LoginPage::formatToday(QDate(2025, 12, 17)), QStringLiteral("Quarta-feira, 17 de dezembro de 2025"));
    }
};

// Supplies a main() with the application object widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestLoginPage)
#include "tst_login_page.moc"
