/*
 * Runs the VordaSession functions against a fake back office and a station store, both rebuilt for
 * each test, while the session itself is reached through static calls and so carries over from one
 * test to the next. The tests sign in, clear or check the session, then look at three places: the
 * values the session holds, the stored keys, and the requests the server received. The epoch ties
 * these together: a clear moves it by one, and work begun under an older number is refused.
 * Failures are compared by their full text, so the helpers turn a thrown TextFailure into a
 * string.
 */
#include "app/core/access/end_point.h"
#include "app/core/access/text_failure.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/data/images/image_repository.h"
#include "app/data/invoice/finish_invoice_notifier.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/invoice/invoice_repository.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/data/products/product_list_notifier.h"
#include "app/data/products/product_pricing.h"
#include "app/data/products/product_repository.h"
#include "session_test_fixture.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace vorda;
using fakes::FakeBackOffice;
using fakes::FakeReply;
using fakes::FakeScript;
using fakes::Json;

namespace {

// Runs a synchronous action and returns the text of the TextFailure it throws. An action that
// succeeds gives "<no failure>", so a comparison with an expected message fails with a readable
// value. An exception of another type is not caught here and reaches Qt Test.
QString failureText(std::function<void()> action)
{
    try {
        action();
    } catch (const TextFailure &failure) {
        return failure.text();
    }
    return QStringLiteral("<no failure>");
}

// The counterpart of failureText for coroutines. The failure of a task comes out where its result
// is awaited, so waitFor has to stand inside the try block. The task is taken by value and moved
// on because QCoro tasks cannot be copied.
template <typename T>
QString taskFailure(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const TextFailure &failure) {
        return failure.text();
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class TestVordaSession : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeBackOffice> m_office;
    // Built from the office, so it is declared after it: members are destroyed in reverse order,
    // which matches the order that cleanup uses.
    std::unique_ptr<test::StationStore> m_store;

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a data-driven one. The
    // order matters: the office has to be listening before the store is built from it, and the
    // clear at the end needs the store, because it removes stored keys.
    void init()
    {
        m_office = std::make_unique<FakeBackOffice>();
        QVERIFY(m_office->listen() != 0);
        test::addSignInRoute(*m_office);
        m_store = std::make_unique<test::StationStore>(*m_office);
        // The session outlives a test object, so a person or token left by the test before would
        // still be there. This clear also moves the epoch, which is why the tests read their
        // starting epoch themselves instead of assuming a number.
        test::waitFor(VordaSession::clear());
    }
    void cleanup()
    {
        // Replaces the fixed clock that tokenExpired installs with an empty function, so the
        // frozen time does not reach the next test.
        VordaSession::setClock({});
        m_store.reset();
        m_office.reset();
    }

    void signInStoresTokenAndPerson()
    {
        // Spy and starting epoch are taken after the clear in init, so that the counts below hold
        // the moves of this one sign-in and nothing earlier.
        QSignalSpy epochMoves(&VordaSession::changed(), &ValueNotifierBase::changed);
        const qint64 before = VordaSession::epoch();
        const Pessoa person = test::waitFor(VordaSession::signIn(QStringLiteral("1234")));
        // The id and the login come from the route that addSignInRoute installs: the code 1234
        // answers with person 7, and laterSignInWins relies on 9876 answering with person 8.
        QCOMPARE(person.id, std::optional<qint64>(7));
        QCOMPARE(person.usuario, std::optional<QString>(QStringLiteral("mariana")));
        // A sign-in starts with a clear: the epoch moves twice.
        QCOMPARE(VordaSession::epoch(), before + 2);
        QCOMPARE(epochMoves.count(), 2);
        // Checked first because the next line dereferences the optional; a failed QVERIFY leaves
        // the test function before that happens.
        QVERIFY(VordaSession::token());
        QVERIFY(!VordaSession::tokenExpired(*VordaSession::token()));
        QCOMPARE(VordaSession::person()->id, std::optional<qint64>(7));
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::token)), VordaSession::token());

        const auto sent = m_office->requestsTo("POST", QStringLiteral("/autenticar/identificacao"));
        QCOMPARE(sent.size(), 1);
        // The account "demo" is not passed to signIn. It belongs to the prepared station, and
        // signInNeedsServerSetup shows what happens once the stored conta is removed. Comparing
        // parsed JSON keeps whitespace in the body out of the check.
        QVERIFY(sent.first().json() == Json::parse(R"({"conta":"demo","identificacao":"1234"})"));
        // The sign-in call carries no bearer token of an older session.
        QVERIFY(sent.first().header("Authorization").isEmpty());
    }

    // The issued token is kept only in protected form on disk, and every later request of
    // the main client carries exactly it.
    void signedInTokenStoredProtectedAndCarried()
    {
        const QString jwt = test::liveJwt(QStringLiteral("7"));
        // Installs the sign-in route again, this time with a token the test knows, so that the
        // exact text can be searched for on disk and in the headers.
        test::addSignInRoute(*m_office, jwt);
        m_office->addRoute("GET", QStringLiteral("/vendas/venda"),
                           [](const fakes::FakeRequest &) { return FakeReply::data(Json::array()); });
        // EndPoint is used directly further down, so the access layer has to be pointed at this
        // test's server before the requests are made.
        test::bindAccessLayer(m_office->baseUrl());
        test::waitFor(VordaSession::signIn(QStringLiteral("1234")));
        QCOMPARE(VordaSession::token(), std::optional<QString>(jwt));
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::token)), std::optional<QString>(jwt));

        // No file of the application's folder holds the token or its payload in the clear
        // (the SQLite journal included).
        const QByteArray payload = jwt.section(QLatin1Char('.'), 1, 1).toLatin1();
        // An empty byte array counts as contained in any other, and a very short one could turn up
        // by chance. The length check keeps the search below meaningful.
        QVERIFY(payload.size() > 16);
        // The server address, stored in the clear, shows that the scan reads the store.
        bool addressSeen = false;
        // Hidden files and subfolders are included, so that a journal or a nested database file is
        // not passed over.
        QDirIterator it(m_store->appData.appDataPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            // Gathered over the whole loop, since one file holding the address is enough, whereas
            // the two checks that follow have to hold for each file.
            addressSeen = addressSeen || content.contains(m_office->baseUrl().toLatin1());
            QVERIFY2(!content.contains(payload), qPrintable(file.fileName()));
            // Looks for the payload encoded once more as base64, because a value that is merely
            // encoded would slip past the plain search above.
            QVERIFY2(!content.contains(payload.toBase64()), qPrintable(file.fileName()));
        }
        QVERIFY(addressSeen);

        m_office->clearRequests();
        test::waitFor(EndPoint(QStringLiteral("/vendas/venda")).get<Json>());
        test::waitFor(EndPoint(QStringLiteral("/vendas/venda")).get<Json>());
        const auto sent = m_office->requestsTo("GET", QStringLiteral("/vendas/venda"));
        // Two calls must give two requests. With a smaller number the loop below could pass
        // without having looked at the header of the second one.
        QCOMPARE(sent.size(), 2);
        for (const fakes::FakeRequest &request : sent)
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer ") + jwt.toLatin1());
        ServiceRegistry::instance().reset();
    }

    // Each row gives a reply of the sign-in route and the failure text it must lead to. Bodies are
    // put together so that one thing is wrong at a time. An empty debugLine means that no
    // particular debug message is demanded. The "show-" at the front is part of the failure text
    // and is compared with the rest.
    void signInFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // What the debug line tells the developer, for failures the operator sees in general terms.
        QTest::addColumn<QString>("debugLine");
        // A complete person, shared by the rows whose fault lies in the token, so that those rows
        // cannot fail on account of the user.
        const QByteArray person = R"({"id":7,"usuario":"mariana","grupoUsuarioId":3})";
        QTest::newRow("404") << 404 << QByteArray() << "show-Atualize a API do Ledrano para habilitar o acesso seguro do Vorda." << QString();
        QTest::newRow("400 with error") << 400 << QByteArray(R"({"error":"Identificação inválida"})")
                                        << "show-Identificação inválida" << QString();
        QTest::newRow("400 with Error") << 400 << QByteArray(R"({"Error":"Bloqueado"})") << "show-Bloqueado" << QString();
        QTest::newRow("500 without body") << 500 << QByteArray()
                                          << "show-Não foi possível autenticar. Verifique a conexão e tente novamente." << QString();
        // The error value is an object here, so it cannot serve as a message, and the expected
        // text is the same general one as for a reply without a body.
        QTest::newRow("error not a text") << 400 << QByteArray(R"({"error":{"a":1}})")
                                          << "show-Não foi possível autenticar. Verifique a conexão e tente novamente." << QString();
        QTest::newRow("no token") << 200 << QByteArray(R"({"data":{"usuario":)" + person + "}}")
                                  << "show-Resposta de autenticação inválida." << QString();
        QTest::newRow("empty token") << 200 << QByteArray(R"({"data":{"accessToken":"","usuario":)" + person + "}}")
                                     << "show-Resposta de autenticação inválida." << QString();
        // The token stands at the top level instead of under "data", which counts the same as
        // having no token at all.
        QTest::newRow("no data") << 200 << QByteArray(R"({"accessToken":"x"})")
                                 << "show-Resposta de autenticação inválida." << QString();
        // Token and id are fine, but grupoUsuarioId is absent. The next row has the group and an
        // empty login instead. Both must give the same text, so an empty login counts as a missing
        // one.
        QTest::newRow("user without group")
            << 200 << QByteArray(R"({"data":{"accessToken":")" + test::liveJwt().toUtf8()
                                 + R"(","usuario":{"id":7,"usuario":"mariana"}}})")
            << "show-Funcionário sem usuário e grupo de acesso configurados." << QString();
        QTest::newRow("user with empty login")
            << 200 << QByteArray(R"({"data":{"accessToken":")" + test::liveJwt().toUtf8()
                                 + R"(","usuario":{"id":7,"usuario":"","grupoUsuarioId":3}}})")
            << "show-Funcionário sem usuário e grupo de acesso configurados." << QString();
        // The expiry is second 1000 of Unix time, about seventeen minutes into 1970, so the token
        // has run out by the real clock and no fixed clock is needed.
        QTest::newRow("expired token")
            << 200 << QByteArray(R"({"data":{"accessToken":")" + test::makeJwt(1000).toUtf8()
                                 + R"(","usuario":)" + person + "}}")
            << "show-A autenticação retornou uma sessão expirada." << QString();
        // A reply that cannot be read as a person is an unreadable reply, never a developer's text.
        QTest::newRow("person id as text")
            << 200 << QByteArray(R"({"data":{"accessToken":")" + test::liveJwt().toUtf8()
                                 + R"(","usuario":{"id":"7","usuario":"mariana","grupoUsuarioId":3}}})")
            << "show-Resposta de autenticação inválida."
            << R"(^\[signIn\]>> .*type error at Pessoa\.id: expected integer, found string)";
        QTest::newRow("login as a number")
            << 200 << QByteArray(R"({"data":{"accessToken":")" + test::liveJwt().toUtf8()
                                 + R"(","usuario":{"id":7,"usuario":12,"grupoUsuarioId":3}}})")
            << "show-Resposta de autenticação inválida."
            << R"(^\[signIn\]>> .*type error at Pessoa\.usuario)";
    }

    // Runs one sign-in per row and checks both the text and what is left behind. A reply that
    // arrives but is refused must leave neither a person nor a token, in memory or in the store,
    // even where the body held a readable token.
    void signInFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(QString, debugLine);
        // Scripts the answer for the path that init has already given a working route; the
        // scripted reply is the one this sign-in has to meet.
        m_office->script("POST", QStringLiteral("/autenticar/identificacao"),
                         {.reply = {.status = status, .body = body}});
        // The expectation has to be set before the sign-in that logs the line. Qt Test fails a
        // test whose expected message does not arrive, so rows without a pattern must not register
        // one.
        if (!debugLine.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(debugLine));
        const qint64 before = VordaSession::epoch();
        QCOMPARE(taskFailure(VordaSession::signIn(QStringLiteral("1234"))), expected);
        // Only the clear moved the epoch; nothing was stored or kept.
        QCOMPARE(VordaSession::epoch(), before + 1);
        QVERIFY(!VordaSession::token());
        QVERIFY(!VordaSession::person());
        QVERIFY(!test::waitFor(ClientMemory::read(ClientKeys::token)));
    }

    // Taking away the account alone is enough to refuse a sign-in, although the server address is
    // still stored. The empty request list shows that the refusal comes before anything is sent.
    void signInNeedsServerSetup()
    {
        test::waitFor(ClientMemory::remove(ClientKeys::conta));
        QCOMPARE(taskFailure(VordaSession::signIn(QStringLiteral("1234"))),
                 QStringLiteral("show-Configure o servidor antes de entrar."));
        QVERIFY(m_office->requests().isEmpty());
    }

    // Both sign-ins are started before either is awaited. The second one begins with its own
    // clear, which moves the epoch under the first, so the first ends with the same text that
    // requireCurrent gives for an outdated epoch. Person 8 belongs to the code 9876, which proves
    // that the late answer of the first did not replace the second.
    void laterSignInWins()
    {
        auto first = VordaSession::signIn(QStringLiteral("1234"));
        auto second = VordaSession::signIn(QStringLiteral("9876"));
        QCOMPARE(taskFailure(std::move(first)), QStringLiteral("show-A sessão mudou. Entre novamente."));
        const Pessoa person = test::waitFor(std::move(second));
        QCOMPARE(person.id, std::optional<qint64>(8));
        QCOMPARE(VordaSession::person()->id, std::optional<qint64>(8));
    }

    // Fills the session, the stores and the caches, then starts a clear and checks in two stages:
    // first what must be gone before the first wait, then what must be gone from the stores after
    // it. A new cache that belongs to a session should be filled and checked here too.
    void clearEndsEverythingAtOnce()
    {
        test::waitFor(VordaSession::signIn(QStringLiteral("1234")));
        // The value 1 is written to each of these keys so that the null read at the end shows a
        // removal and not a key that was never set.
        for (Keys key : {Keys::employeeId, Keys::employeeName, Keys::employeeIdAccountId,
                         Keys::companyId, Keys::currentFastCashId})
            test::waitFor(Memory1::write(key, Json(1)));
        // A setting that is no part of the session. It must still read 30 afterwards, which would
        // reveal a clear that empties the whole store.
        test::waitFor(Memory1::write(Keys::updateDelay, Json(30)));
        test::waitFor(ClientMemory::write(ClientKeys::usuario, QStringLiteral("mariana")));
        test::waitFor(ClientMemory::write(ClientKeys::senha, QStringLiteral("segredo")));

        InvoiceRepository::cacheAdditionals(5, {Adicional{}});
        ImageRepository::setResolvedSource(QStringLiteral("http://imagens"));
        const Empresa company = ProductPricing::companyFromJson(Json{{"id", 1}, {"tipoPrecoPadrao", 1}});
        ProductPricing::configure(Json{{"desabilitarPrecoAtacado", true}}, company);
        localProducts().addProduct(Produto{}, 2);
        productNotifier().updateGroup(4);
        productNotifier().updateSearch(QStringLiteral("coca"));
        invoiceProductNotifier().changeProductListTab(true);
        // The notifier is handed the address of this local, so currentField() has to be empty
        // again before the function ends. The clear below sees to that.
        TextController paymentField;
        finishInvoiceNotifier().updateCurrentField(&paymentField);
        finishInvoiceNotifier().updateCurrentTitle(Titulo{});
        finishInvoiceNotifier().updatePaymentValue(10.0);
        finishInvoiceNotifier().updatePaymentTitles(std::vector<Titulo>{Titulo{}});
        generalInvoiceNotifier().updateCachedObs(QStringLiteral("sem gelo"));
        generalInvoiceNotifier().updateCachedNoRegistredCustomer(true);
        generalInvoiceNotifier().updateTable(TableModel{});
        globalNotifier().selectCompany(company);
        // A product list read in this session, kept for the grid.
        test::bindAccessLayer(m_office->baseUrl());
        QVERIFY(!test::waitFor(ProductRepository::getProductList(-1)).empty());
        // Makes sure that the list really was cached. Without this, finding no list after the
        // clear would prove nothing.
        QVERIFY(ProductRepository::cachedProductList(-1));
        globalNotifier().setKeyboardKeys({{Keyboard::exit, QStringLiteral("escape")}});
        globalNotifier().setLastHomeBody(2);
        globalNotifier().setIsSyncing(true);

        // The spies are created after the setup, whose updates would otherwise be counted. One
        // signal each is expected although several values change: the product notifier loses its
        // group and its search, the finish notifier four values.
        QSignalSpy products(&productNotifier(), &ProductListNotifier::changed);
        QSignalSpy finish(&finishInvoiceNotifier(), &FinishInvoiceNotifier::changed);
        const qint64 before = VordaSession::epoch();
        // A QCoro task runs at once up to its first suspension. Holding it without waiting lets
        // the checks below see the state at that point, before the event loop turns again.
        auto clearing = VordaSession::clear();
        // Before the first wait: the session has ended for everybody.
        QCOMPARE(VordaSession::epoch(), before + 1);
        QVERIFY(!VordaSession::token());
        QVERIFY(!VordaSession::person());
        QVERIFY(!ProductRepository::cachedProductList(-1));
        QVERIFY(!InvoiceRepository::cachedAdditionals(5));
        QVERIFY(!ImageRepository::resolvedSource());
        QVERIFY(!ProductPricing::wholesaleDisabled());
        QVERIFY(!ProductPricing::wholesaleByDefault());
        QVERIFY(localProducts().items().empty());
        QCOMPARE(productNotifier().groupId(), -1);
        QVERIFY(!productNotifier().search());
        QCOMPARE(products.count(), 1);
        QVERIFY(!invoiceProductNotifier().isPendingTab());
        QVERIFY(!finishInvoiceNotifier().currentField());
        QVERIFY(!finishInvoiceNotifier().currentTitle());
        QVERIFY(!finishInvoiceNotifier().paymentValue());
        QVERIFY(!finishInvoiceNotifier().paymentTitles());
        QCOMPARE(finish.count(), 1);
        QVERIFY(!generalInvoiceNotifier().cachedObs());
        QVERIFY(!generalInvoiceNotifier().cachedNoRegistredCustomer());
        QVERIFY(!generalInvoiceNotifier().table());
        QVERIFY(!globalNotifier().selectedCompany());
        QVERIFY(globalNotifier().keyboardKeys().isEmpty());
        QVERIFY(!globalNotifier().lastHomeBody());
        QVERIFY(!globalNotifier().isSyncing());

        // From here on the stored keys are checked. They may be read only after the wait, since
        // their removal is the asynchronous part of the clear.
        test::waitFor(std::move(clearing));
        QVERIFY(!test::waitFor(ClientMemory::read(ClientKeys::token)));
        QVERIFY(!test::waitFor(ClientMemory::read(ClientKeys::usuario)));
        QVERIFY(!test::waitFor(ClientMemory::read(ClientKeys::senha)));
        for (Keys key : {Keys::employeeId, Keys::employeeName, Keys::employeeIdAccountId,
                         Keys::companyId, Keys::currentFastCashId})
            QVERIFY(test::waitFor(Memory1::read(key)).is_null());
        // Settings and the connection stay.
        QVERIFY(test::waitFor(Memory1::read(Keys::updateDelay)) == Json(30));
        QCOMPARE(test::waitFor(ClientMemory::read(ClientKeys::baseUrl)), std::optional<QString>(m_office->baseUrl()));
        // A second clear finds nothing to remove and does not fail.
        test::waitFor(VordaSession::clear());
    }

    // The session knows none of the caches: they register their resets. Those run once
    // the token is gone and the epoch has moved, before the global state is emptied, in
    // the order given, equal orders as registered.
    void registeredResetsRunInTheirOrder()
    {
        test::waitFor(VordaSession::signIn(QStringLiteral("1234")));
        globalNotifier().selectCompany(Empresa::fromJson(Json{{"id", 3}}));
        // Read after the sign-in, which moves the epoch itself, so that the reset with order 1000
        // reports exactly +1 for the clear.
        const qint64 signedIn = VordaSession::epoch();
        // Shared ownership matters here: the registered functions can still run in a later clear,
        // when a local list captured by reference would no longer exist.
        auto seen = std::make_shared<QStringList>();
        // Registered on purpose as 2000, 1000, 2000. The expected list starts with 1000, which
        // shows the sorting, and keeps the two 2000 entries as registered, which shows that equal
        // orders are not swapped.
        VordaSession::registerReset(2000, [seen] { *seen << QStringLiteral("2000 first"); });
        VordaSession::registerReset(1000, [seen, signedIn] {
            *seen << QStringLiteral("1000 token %1, epoch +%2, company %3")
                         .arg(VordaSession::token() ? QStringLiteral("present") : QStringLiteral("gone"))
                         .arg(VordaSession::epoch() - signedIn)
                         .arg(globalNotifier().selectedCompany() ? QStringLiteral("kept") : QStringLiteral("gone"));
        });
        VordaSession::registerReset(2000, [seen] { *seen << QStringLiteral("2000 second"); });

        auto clearing = VordaSession::clear();
        // Compared before the task is awaited, so the resets must have run in the part of the
        // clear that precedes its first wait.
        QCOMPARE(*seen, (QStringList{QStringLiteral("1000 token gone, epoch +1, company kept"),
                                     QStringLiteral("2000 first"), QStringLiteral("2000 second")}));
        QVERIFY(!globalNotifier().selectedCompany());
        test::waitFor(std::move(clearing));
    }

    // The first call uses the live epoch and must return quietly, since an exception would end the
    // test. After a clear the same number is outdated and must be refused.
    void requireCurrent()
    {
        const qint64 epoch = VordaSession::epoch();
        VordaSession::requireCurrent(epoch);
        test::waitFor(VordaSession::clear());
        QCOMPARE(failureText([&] { VordaSession::requireCurrent(epoch); }),
                 QStringLiteral("show-A sessão mudou. Entre novamente."));
    }

    // Absent, zero and negative ids are refused alike, so only a positive id counts as a company.
    // That leaves 0 free to mean "fails" in the expected column.
    void requireCompanyId_data()
    {
        QTest::addColumn<QByteArray>("company"); // "" none
        QTest::addColumn<qint64>("expected");    // 0: fails
        QTest::newRow("none") << QByteArray() << qint64(0);
        QTest::newRow("id absent") << QByteArray(R"({"nomeFantasia":"Bella"})") << qint64(0);
        QTest::newRow("id 0") << QByteArray(R"({"id":0})") << qint64(0);
        QTest::newRow("id -3") << QByteArray(R"({"id":-3})") << qint64(0);
        QTest::newRow("id 5") << QByteArray(R"({"id":5})") << qint64(5);
    }
    void requireCompanyId()
    {
        QFETCH(QByteArray, company);
        QFETCH(qint64, expected);
        // Empty bytes select no company. They cannot go through the parser, because an empty text
        // is not valid JSON.
        globalNotifier().selectCompany(company.isEmpty() ? std::nullopt
                                                         : std::optional<Empresa>(Empresa::fromJson(Json::parse(company.toStdString()))));
        if (expected == 0) {
            QCOMPARE(failureText([] { VordaSession::requireCompanyId(); }),
                     QStringLiteral("show-Selecione uma empresa autorizada para operar."));
        } else {
            QCOMPARE(VordaSession::requireCompanyId(), expected);
        }
    }

    // Times are in seconds, and now has to equal the fixed clock in tokenExpired. With now at
    // 2000000000, an expiry of exactly that second still holds and 1999999999 has expired. A token
    // whose expiry cannot be read counts as expired, so a damaged one is treated as no longer
    // valid.
    void tokenExpired_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("expired");
        const qint64 now = 2'000'000'000;
        QTest::newRow("future") << test::makeJwt(now + 60) << false;
        QTest::newRow("this second") << test::makeJwt(now) << false;
        QTest::newRow("past") << test::makeJwt(now - 1) << true;
        QTest::newRow("no exp") << test::makeJwt(std::nullopt) << true;
        QTest::newRow("not a JWT") << QStringLiteral("abc") << true;
        QTest::newRow("payload not base64") << QStringLiteral("a.@@@.c") << true;
        QTest::newRow("payload not JSON") << QStringLiteral("a.bm90IGpzb24.c") << true;
        QTest::newRow("empty") << QString() << true;
    }
    void tokenExpired()
    {
        QFETCH(QString, token);
        QFETCH(bool, expired);
        // Freezes the time at the value the rows were built from; with the real clock the boundary
        // rows would depend on when the test runs. The clock is taken out again in cleanup.
        VordaSession::setClock([] { return qint64(2'000'000'000); });
        QCOMPARE(VordaSession::tokenExpired(token), expired);
    }
};

// Supplies main() with an application object, which the waits in these tests need for their event
// loop. The .moc file is included below because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestVordaSession)
#include "tst_vorda_session.moc"
