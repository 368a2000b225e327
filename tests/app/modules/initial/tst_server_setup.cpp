/*
 * Tests the server setup form, its page and the connection test behind them, using a scripted
 * office server and the real store. A typical case opens the page, types into the fields, submits,
 * waits for testFinished and then compares three things: what the form shows, what the store holds
 * and how many status requests arrived. Together the cases fix when a submit keeps the typed
 * values, when it puts the earlier ones back and when it writes nothing. Stored values must be in
 * place before the page opens if the form is meant to show them.
 */
#include "app/core/store/client_memory.h"
#include "app/core/store/box_names.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "app/modules/initial/initial_page.h"
#include "app/modules/initial/initial_repository.h"
#include "app/modules/initial/server_setup_form.h"
#include "app/modules/configuration/config_switch_tile.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/atoms/badges.h"
#include "design/theme/app_palette.h"
#include "../screen_harness.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace vorda;
using namespace std::chrono_literals;
using vorda::fakes::FakeReply;
using vorda::fakes::FakeScript;

namespace {

// Path that the connection test requests. Counting the GETs to it shows how many tests really ran.
const QString kStatus = QStringLiteral("/autenticar/identificacao/status");

// Selects all, deletes and types key by key, so the field's filters and handlers run. An empty
// text just clears the field.
void type(AppTextfieldAtom *field, const QString &text)
{
    QWidget *editor = field->editor();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
}

// Waits for the read to finish. A key with no stored value gives nullopt, which the tests tell
// apart from an empty string.
std::optional<QString> clientKey(ClientKeys key)
{
    return test::waitFor(ClientMemory::read(key));
}

// Waits for the read in the same way, but here a key with no stored value gives a JSON null, so
// callers test is_null().
records::Json key(Keys key)
{
    return test::waitFor(Memory1::read(key));
}

} // namespace

// Every test builds its own harness, and cleanup() drops it afterwards, even when the test failed.
// m_page is set by open() alone; tests that build the harness themselves keep their own page
// pointer.
class TestServerSetup : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ScreenHarness> m_h;
    // A QPointer, so it turns null when the page is destroyed and does not dangle into the next
    // test.
    QPointer<InitialPage> m_page;

    // Opens setup and waits until the saved setup is in the form.
    ServerSetupForm *open(QSize size = QSize(1280, 900))
    {
        m_h = std::make_unique<test::ScreenHarness>(
            RouteTable{{QStringLiteral("/initial/"), [] { return new InitialPage; }}}, size);
        m_page = qobject_cast<InitialPage *>(m_h->push(QStringLiteral("/initial/")));
        ServerSetupForm *form = m_page->form();
        // The saved setup is read after the first frame; the address field then has the focus.
        if (!QTest::qWaitFor([form] { return form->window()->focusWidget() == form->addressField()->editor(); },
                             5000))
            QTest::qFail("the address field never got the focus", __FILE__, __LINE__);
        // qFail records the failure but does not leave the function, so the form is returned in
        // that case as well.
        return form;
    }

    // Host and port as an operator would type them. The port belongs to the current harness, so
    // m_h must exist before this is called.
    QString localAddress() const { return QStringLiteral("127.0.0.1:%1").arg(m_h->office->port()); }

private Q_SLOTS:
    void cleanup() { m_h.reset(); }

    void acceptedSetupSavesAndOpensSignIn()
    {
        ServerSetupForm *form = open();
        QCOMPARE(form->window()->focusWidget(), form->addressField()->editor());
        QCOMPARE(form->previewText(), QStringLiteral("Preencha o endereço do servidor"));
        type(form->addressField(), QStringLiteral("http://") + localAddress() + QStringLiteral("/api"));
        type(form->accountField(), QStringLiteral(" demo "));
        type(form->imageField(), QStringLiteral("servidor/imagens"));
        QCOMPARE(form->previewText(), QStringLiteral("http://%1  ·  conta demo").arg(localAddress()));

        // Return in the account field submits just as the button does.
        QTest::keyClick(form->accountField()->editor(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_h->topName(), QStringLiteral("/login/"), 10000);

        QCOMPARE(clientKey(ClientKeys::baseUrl), QStringLiteral("http://") + localAddress());
        QCOMPARE(clientKey(ClientKeys::conta), QStringLiteral("demo"));
        QVERIFY(key(Keys::imageRoute) == records::Json("http://servidor/imagens"));
        QVERIFY(key(Keys::configured) == records::Json(true));
        QCOMPARE(m_h->office->requestsTo("GET", kStatus).size(), 1);
    }

    void doubleEnterRunsOneTest()
    {
        ServerSetupForm *form = open();
        // The 300 ms delay keeps the first test running while the second Return and the click
        // arrive; with an instant answer they might count as new submits.
        m_h->office->script("GET", kStatus,
                            {.reply = FakeReply::data({{"identificacaoVorda", 0}}), .delay = 300ms});
        type(form->addressField(), localAddress());
        type(form->accountField(), QStringLiteral("demo"));
        // The spy is created before the submit, so no signal can slip past it.
        QSignalSpy finished(form, &ServerSetupForm::testFinished);
        QTest::keyClick(form->accountField()->editor(), Qt::Key_Return);
        // No waiting here: the form must already be testing when the key event returns, since that
        // state is what holds off the next submit.
        QVERIFY(form->isTesting());
        QCOMPARE(form->submitButton()->label(), QStringLiteral("Testando conexão..."));
        QVERIFY(form->submitButton()->isLoading());
        QTest::keyClick(form->accountField()->editor(), Qt::Key_Return);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(finished.wait(10000));
        // Leaves time for a wrongly started second run to show up before the signals and requests
        // are counted.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(m_h->office->requestsTo("GET", kStatus).size(), 1);
        QVERIFY(!form->isTesting());
    }

    void refusalRestoresEarlierSetup()
    {
        ServerSetupForm *form = open();
        // An earlier setup, and a session token of it.
        m_h->saveServer(QStringLiteral("http://") + localAddress(), QStringLiteral("demo"));
        // These values are written after the form has loaded. What must come back after the
        // refusal is therefore the content of the store, not what the form read on opening.
        test::waitFor(Memory1::write(Keys::imageRoute, records::Json("D:/Ledrano")));
        test::waitFor(Memory1::write(Keys::configured, records::Json(true)));
        test::waitFor(ClientMemory::write(ClientKeys::token, QStringLiteral("old-token")));

        type(form->addressField(), QStringLiteral("HTTPS://127.0.0.1:1/x"));
        type(form->accountField(), QStringLiteral("outra"));
        QSignalSpy finished(form, &ServerSetupForm::testFinished);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QVERIFY(finished.wait(15000));
        // The signal's first argument is the result; false means the setup was not accepted.
        QCOMPARE(finished.first().first().toBool(), false);

        // The typed address was split up before the test.
        QCOMPARE(form->addressField()->controller()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(form->portField()->controller()->text(), QStringLiteral("1"));
        QVERIFY(form->isHttps());
        QVERIFY(form->httpsTile()->value());

        const QString expected = QStringLiteral(
            "Não foi possível conectar em https://127.0.0.1:1 com a conta \"outra\". Verifique o endereço, a "
            "porta, a conta e se o Tavro Ledrano está em execução e atualizado para o acesso seguro do Vorda. "
            "A conta será validada ao entrar.");
        QCOMPARE(form->errorText(), expected);
        QVERIFY(form->errorNotice()->isVisibleTo(form));
        QCOMPARE(form->errorNotice()->textLabel()->text(), expected);
        QVERIFY(!form->isTesting());
        QCOMPARE(form->submitButton()->label(), QStringLiteral("Testar conexão e salvar"));

        // The attempt with "outra" on port 1 has left no trace: address, account, image route and
        // configured flag are the earlier ones again.
        QCOMPARE(clientKey(ClientKeys::baseUrl), QStringLiteral("http://") + localAddress());
        QCOMPARE(clientKey(ClientKeys::conta), QStringLiteral("demo"));
        QVERIFY(key(Keys::imageRoute) == records::Json("D:/Ledrano"));
        QVERIFY(key(Keys::configured) == records::Json(true));
        // The signed-out token does not come back.
        QCOMPARE(clientKey(ClientKeys::token), std::nullopt);
        QCOMPARE(m_h->topName(), QStringLiteral("/initial/"));

        // Typing clears the notice.
        QTest::keyClicks(form->accountField()->editor(), QStringLiteral("x"));
        QCOMPARE(form->errorText(), std::nullopt);
    }

    // A store write that fails half way puts every value back as it was, and the operator
    // is told; the fault comes from the store itself (a trigger in its database file
    // refusing one value).
    void storeFailureSavesNothing_data()
    {
        // Qt Test runs this function before the test of the same name. The column names and types
        // here must match the QFETCH lines there.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("failingKey");
        QTest::addColumn<QString>("failingValue");
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("tested");
        // The failing value is the stored JSON text, so a string carries its quotes. Only "outra"
        // is refused, which lets the form write the earlier "demo" back while the trigger is still
        // in place.
        QTest::newRow("account, over an earlier setup")
            << kClientBox << keyText(ClientKeys::conta) << R"("outra")" << true << false;
        QTest::newRow("account, first setup")
            << kClientBox << keyText(ClientKeys::conta) << R"("outra")" << false << false;
        // Here the address and account are saved and the connection test passes; only the last
        // step, storing true for the flag, fails. This is the one row where a status request is
        // expected.
        QTest::newRow("configured flag after an accepted test")
            << kDefaultBox << keyText(Keys::configured) << "true" << false << true;
    }

    void storeFailureSavesNothing()
    {
        QFETCH(QString, box);
        QFETCH(QString, failingKey);
        QFETCH(QString, failingValue);
        QFETCH(bool, earlier);
        QFETCH(bool, tested);
        ServerSetupForm *form = open();
        const QString earlierUrl = QStringLiteral("http://servidor-antigo:5000");
        if (earlier) {
            // The configured flag is left out of the earlier setup on purpose of the final check:
            // it must be null in all the rows.
            test::waitFor(ClientMemory::write(ClientKeys::baseUrl, earlierUrl));
            test::waitFor(ClientMemory::write(ClientKeys::conta, QStringLiteral("demo")));
            test::waitFor(Memory1::write(Keys::imageRoute, records::Json("D:/Ledrano")));
            test::waitFor(ClientMemory::write(ClientKeys::token, QStringLiteral("old-token")));
        }
        {
            // A named connection leaves other database connections alone. The inner block matters:
            // the query and the database object must be destroyed before removeDatabase(), or Qt
            // warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("saboteur"));
            db.setDatabaseName(Store::boxFilePath(box));
            QVERIFY(db.open());
            QSqlQuery trigger(db);
            // SQLite accepts the trigger only if the entries table already exists, so this has to
            // come after open(). RAISE(ABORT) makes just the matching insert fail; other keys and
            // values are still written.
            QVERIFY2(trigger.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON entries "
                                                 "WHEN NEW.key = '%1' AND NEW.value = '%2' "
                                                 "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
                                      .arg(failingKey, failingValue)),
                     qPrintable(trigger.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("saboteur"));

        type(form->addressField(), localAddress());
        type(form->accountField(), QStringLiteral("outra"));
        type(form->imageField(), QStringLiteral("E:/Fotos"));
        QSignalSpy finished(form, &ServerSetupForm::testFinished);
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // A failure before the connection test ends the submit without a wait.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(finished.first().first().toBool(), false);

        const QString notice = QStringLiteral(
            "Não foi possível gravar a configuração neste computador; nada foi alterado. Tente novamente.");
        QCOMPARE(form->errorText(), notice);
        QVERIFY(form->errorNotice()->isVisibleTo(form));
        QCOMPARE(form->errorNotice()->textLabel()->text(), notice);
        // The expected colour is read from a throwaway callout built with the danger palette, so
        // the check survives a change of the palette's colours.
        QCOMPARE(form->errorNotice()->foreground(), AppCallout(AppPalette::danger(), AppIcon{}, QString()).foreground());
        QVERIFY(!form->isTesting());
        QCOMPARE(m_h->topName(), QStringLiteral("/initial/"));
        // Tells the two moments of failure apart: an account that cannot be stored stops the
        // submit before any request, while the flag is written only after the test has passed.
        QCOMPARE(m_h->office->requestsTo("GET", kStatus).size(), tested ? 1 : 0);

        if (earlier) {
            QCOMPARE(clientKey(ClientKeys::baseUrl), earlierUrl);
            QCOMPARE(clientKey(ClientKeys::conta), QStringLiteral("demo"));
            QVERIFY(key(Keys::imageRoute) == records::Json("D:/Ledrano"));
        } else {
            // With no earlier setup, putting things back means the keys hold no value at all, not
            // empty strings.
            QCOMPARE(clientKey(ClientKeys::baseUrl), std::nullopt);
            QCOMPARE(clientKey(ClientKeys::conta), std::nullopt);
            QVERIFY(key(Keys::imageRoute).is_null());
        }
        // The session ended with the rebuilt access layer, as on any setup.
        QCOMPARE(clientKey(ClientKeys::token), std::nullopt);
        QVERIFY(key(Keys::configured).is_null());
    }

    // Three answers that must all count as a refusal although the HTTP status is 200: the field is
    // 0, the field sits outside "data", or the body is not JSON.
    void refusedFirstSetupStaysSaved_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("identificacaoVorda 0") << R"({"data":{"identificacaoVorda":0}})";
        QTest::newRow("no data") << R"({"identificacaoVorda":1})";
        QTest::newRow("not json") << "ok";
    }

    // The counterpart of refusalRestoresEarlierSetup(): with no earlier setup to return to, the
    // typed address and account stay stored, and only the configured flag is withheld.
    void refusedFirstSetupStaysSaved()
    {
        QFETCH(QString, body);
        ServerSetupForm *form = open();
        m_h->office->script("GET", kStatus, {.reply = {.status = 200, .body = body.toUtf8()}});
        type(form->addressField(), localAddress());
        type(form->accountField(), QStringLiteral("demo"));
        QSignalSpy finished(form, &ServerSetupForm::testFinished);
        // Key_Enter is the keypad key, distinct from Key_Return, and this time it is pressed in
        // the address field; both must submit.
        QTest::keyClick(form->addressField()->editor(), Qt::Key_Enter);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(form->errorText(),
                 QStringLiteral("Não foi possível conectar em http://%1 com a conta \"demo\". Verifique o endereço, a "
                                "porta, a conta e se o Tavro Ledrano está em execução e atualizado para o acesso "
                                "seguro do Vorda. A conta será validada ao entrar.")
                     .arg(localAddress()));
        QCOMPARE(clientKey(ClientKeys::baseUrl), QStringLiteral("http://") + localAddress());
        QCOMPARE(clientKey(ClientKeys::conta), QStringLiteral("demo"));
        QVERIFY(key(Keys::configured).is_null());

        // The next start opens setup again, not configured, with what was typed.
        auto *again = qobject_cast<InitialPage *>(m_h->push(QStringLiteral("/initial/")));
        // The second page reads the same store, where the address is one URL, and splits it again
        // into host and port for the fields.
        QTRY_COMPARE(again->form()->addressField()->controller()->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(again->form()->portField()->controller()->text(), QString::number(m_h->office->port()));
        QCOMPARE(again->form()->accountField()->controller()->text(), QStringLiteral("demo"));
        // Both reads have had their turn by now; configured must not have turned true.
        QTest::qWait(100);
        QVERIFY(!again->isConfigured());
        QVERIFY(!again->backButton()->isVisibleTo(again));
    }

    void invalidFieldsSaveNothing()
    {
        ServerSetupForm *form = open();
        // Address and account are still empty on a first setup, so clearing the port leaves the
        // whole form blank.
        type(form->portField(), QStringLiteral(""));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // A short wait, so that a request started by mistake would be seen by the checks below.
        QTest::qWait(50);
        QCOMPARE(form->addressField()->errorText(), QStringLiteral("Informe o endereço do servidor"));
        QCOMPARE(form->accountField()->errorText(), QStringLiteral("Informe a conta"));
        // An empty port field means 5000: it was filled in before checking.
        QCOMPARE(form->portField()->controller()->text(), QStringLiteral("5000"));
        QVERIFY(!form->isTesting());
        QVERIFY(m_h->office->requests().isEmpty());
        QCOMPARE(clientKey(ClientKeys::baseUrl), std::nullopt);

        type(form->addressField(), QStringLiteral("meu servidor"));
        type(form->accountField(), QStringLiteral("demo"));
        // The letter is dropped, leaving 8065536, and the first five digits of that are 80655.
        type(form->portField(), QStringLiteral("80a65536"));
        // The digit filter keeps at most five digits.
        QCOMPARE(form->portField()->controller()->text(), QStringLiteral("80655"));
        // Zero passes the digit filter, so it takes the check at submit to reject it as a port.
        type(form->portField(), QStringLiteral("0"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(form->addressField()->errorText(), QStringLiteral("O endereço não pode ter espaços"));
        QCOMPARE(form->portField()->errorText(), QStringLiteral("Porta inválida"));
        QVERIFY(m_h->office->requests().isEmpty());
    }

    void savedSetupFillsTheFormAndBackButton()
    {
        // The harness is built here instead of through open(), because the setup has to be stored
        // before the page is pushed and reads it.
        m_h = std::make_unique<test::ScreenHarness>(
            RouteTable{{QStringLiteral("/initial/"), [] { return new InitialPage; }}});
        m_h->saveServer(QStringLiteral("https://10.0.0.5:8443"), QStringLiteral("loja"));
        test::waitFor(Memory1::write(Keys::imageRoute, records::Json("\\\\srv\\img")));
        test::waitFor(Memory1::write(Keys::configured, records::Json(true)));
        auto *page = qobject_cast<InitialPage *>(m_h->push(QStringLiteral("/initial/")));
        ServerSetupForm *form = page->form();
        QTRY_COMPARE(form->addressField()->controller()->text(), QStringLiteral("10.0.0.5"));
        QCOMPARE(form->portField()->controller()->text(), QStringLiteral("8443"));
        QVERIFY(form->isHttps());
        QCOMPARE(form->accountField()->controller()->text(), QStringLiteral("loja"));
        QCOMPARE(form->imageField()->controller()->text(), QStringLiteral("\\\\srv\\img"));
        // The configured flag gets its own wait, as filled fields do not prove that it has been
        // read too.
        QTRY_VERIFY(page->isConfigured());
        QVERIFY(page->backButton()->isVisibleTo(page));
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        QTRY_COMPARE(m_h->topName(), QStringLiteral("/login/"));
    }

    void noBackButtonBeforeSetup()
    {
        open();
        QSignalSpy read(m_page.data(), &InitialPage::configuredRead);
        // The result of wait() is ignored on purpose: the flag may have been read before the spy
        // existed, in which case no signal comes and the 500 ms simply run out.
        if (!m_page->isConfigured())
            read.wait(500);
        QVERIFY(!m_page->isConfigured());
        QVERIFY(!m_page->backButton()->isVisibleTo(m_page));
    }

    void layoutFollowsWidth()
    {
        // 1028 is the narrowest width with the wide layout; one pixel less, further down, switches
        // to the narrow one. Both sides of the limit are tested.
        open(QSize(1028, 800));
        QVERIFY(m_page->isWide());
        QVERIFY(!m_page->intro()->isCompact());
        QCOMPARE(m_page->form()->width(), 560);
        // Both positions are mapped to the page, so they can be compared whatever the widgets'
        // parents are. Wide puts the intro to the left of the form, narrow puts it above.
        QVERIFY(m_page->intro()->mapTo(m_page, QPoint()).x() < m_page->form()->mapTo(m_page, QPoint()).x());
        m_h->window->resize(1027, 800);
        QTRY_VERIFY(!m_page->isWide());
        QVERIFY(m_page->intro()->isCompact());
        QTRY_VERIFY(m_page->intro()->mapTo(m_page, QPoint()).y() < m_page->form()->mapTo(m_page, QPoint()).y());
        // In the narrow layout 560 is just an upper limit, since the form may shrink with the
        // window.
        QVERIFY(m_page->form()->width() <= 560);
    }

    // Calls the repository directly, without any page, so the harness needs no routes.
    void testConnectionAnswers()
    {
        m_h = std::make_unique<test::ScreenHarness>();
        // No address saved: refused without a request.
        QCOMPARE(test::waitFor(InitialRepository::testConnection()), false);
        m_h->saveServer(m_h->office->baseUrl(), QStringLiteral("demo"));
        QCOMPARE(test::waitFor(InitialRepository::testConnection()), true);
        // The body alone would be accepted; the status 500 has to be enough for a refusal.
        m_h->office->script("GET", kStatus, {.reply = FakeReply::json(500, {{"data", {{"identificacaoVorda", 1}}}})});
        QCOMPARE(test::waitFor(InitialRepository::testConnection()), false);
        // The server accepts the request and stays silent. The two 200 ms limits passed in make
        // the call give up quickly and report false instead of hanging.
        m_h->office->script("GET", kStatus, {.mode = FakeScript::Mode::neverReply});
        QCOMPARE(test::waitFor(InitialRepository::testConnection(200ms, 200ms)), false);
        const auto requests = m_h->office->requestsTo("GET", kStatus);
        // Four calls but three requests: the first call had no address to ask, and the failed ones
        // were not repeated.
        QCOMPARE(requests.size(), 3);
        // The test runs without the session: no bearer token.
        QVERIFY(requests.first().header("Authorization").isEmpty());
    }
};

QTEST_MAIN(TestServerSetup)
#include "tst_server_setup.moc"
