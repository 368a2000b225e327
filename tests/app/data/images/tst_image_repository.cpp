/*
 * Runs the image lookup against a fake back office on a local port and judges it by the requests
 * that server recorded and by the colour of the picture returned. Before each test, init() builds
 * a fresh data folder, store and server, clears the static caches and writes the settings through
 * configure(). The tests then cover three layers: resolving the ImageSource from stored settings,
 * turning a GUID into an address, and fetching the picture through ProductImageFallback. Settings,
 * options and caches are shared by the whole process, so a test that changes settings after a
 * lookup must call resetCache() to see them.
 */
#include "app/core/access/text_failure.h"
#include "app/core/services/service_registry.h"
#include "app/core/session/vorda_session.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "app/data/images/image_repository.h"
#include "app/data/images/product_image_fallback.h"
#include "fakes/fake_back_office.h"
#include "support/async_wait.h"
#include "support/image_fixtures.h"
#include "support/scoped_app_data.h"
#include "../../core/session/session_test_fixture.h"

#include <QFile>
#include <QImage>
#include <QtTest>

#include <memory>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeBackOffice;
using fakes::FakeReply;
using fakes::FakeScript;
using records::Json;

namespace {

using namespace test::image_fixtures;

// Reads from the Qt resources linked into the test binary, so the result does not depend on the
// working directory.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(":/fakes/data/imagens/") + name);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Pictures are told apart by colour instead of by bytes. Callers compare the result with near(),
// since JPEG compression does not keep exact colours.
QColor colourOf(const QByteArray &bytes)
{
    return centreOf(QImage::fromData(bytes));
}

} // namespace

class TestImageRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void source_data();
    void source();
    void sourceKeptUntilReset();
    void badGuidRefused_data();
    void badGuidRefused();
    void oddAccountGivesNoAddress();
    void legacySourceOrder_data();
    void legacySourceOrder();
    void base64ReplyForms_data();
    void base64ReplyForms();
    void withoutTokenGoesStraightToStatic();
    void oneFetchPerGuid();
    void atMostFourFetchesAtOnce();
    void failureFreesItsPlace();
    void missesRememberedUntilReset();
    void missesExpire();
    void imageRouteOfProductId_data();
    void imageRouteOfProductId();
    void imageRouteOfProduct();

private:
    // For each setting nullopt removes the stored key, while an empty string is stored as it is;
    // the two are different cases for the account.
    void configure(const std::optional<QString> &route, const std::optional<QString> &base,
                   const std::optional<QString> &account, const std::optional<QString> &token);
    QStringList paths() const;

    // Owns the data folder the store is opened in, so it must outlive the open store.
    std::unique_ptr<test::ScopedAppData> m_appData;
    std::unique_ptr<FakeBackOffice> m_office;
};

// Qt Test calls this before each test function and again before each data row, so no row sees the
// settings or requests of the one before. The order matters: the store needs the folder, and the
// server must be listening before its base address can be written into the settings.
void TestImageRepository::init()
{
    m_appData = std::make_unique<test::ScopedAppData>();
    Store::initialize(m_appData->appDataPath());
    m_office = std::make_unique<FakeBackOffice>();
    fakes::registerDefaultRoutes(*m_office);
    QVERIFY(m_office->listen() != 0);
    // Options are static and outlive a test; without this, a short timeout or a limit of one fetch
    // set by one test would carry over into the next.
    ProductImageFallback::setOptions({});
    ImageRepository::resetCache();
    configure(m_office->baseUrl(), m_office->baseUrl(), QStringLiteral("conta1"), QStringLiteral("tok-1"));
}

// Undoes init() in reverse: the store is closed before the folder object it was opened on is
// destroyed.
void TestImageRepository::cleanup()
{
    ImageRepository::resetCache();
    m_office.reset();
    Store::closeAll();
    m_appData.reset();
}

// Stores the four settings and waits for each write, so a lookup started afterwards reads the new
// values. It does not clear the cached source, which is why tests that have already resolved one
// call resetCache() themselves.
void TestImageRepository::configure(const std::optional<QString> &route, const std::optional<QString> &base,
                                    const std::optional<QString> &account, const std::optional<QString> &token)
{
    // The image route is kept in Memory1, unlike the other three settings, which are kept in
    // ClientMemory.
    if (route)
        test::waitFor(Memory1::write(Keys::imageRoute, Json(route->toStdString())));
    else
        test::waitFor(Memory1::remove(Keys::imageRoute));
    const std::pair<ClientKeys, std::optional<QString>> values[] = {
        {ClientKeys::baseUrl, base}, {ClientKeys::conta, account}, {ClientKeys::token, token}};
    for (const auto &[key, value] : values) {
        if (value)
            test::waitFor(ClientMemory::write(key, *value));
        else
            test::waitFor(ClientMemory::remove(key));
    }
}

// Lists the requests in the order they arrived. The paths carry no query, so GUIDs sent as query
// values have to be checked on the request itself.
QStringList TestImageRepository::paths() const
{
    QStringList paths;
    for (const auto &request : m_office->requests())
        paths << request.path;
    return paths;
}

void TestImageRepository::source_data()
{
    QTest::addColumn<QString>("route");     // "-" = unset
    QTest::addColumn<QString>("base");      // "-" = unset
    QTest::addColumn<QString>("account");   // "-" = unset
    QTest::addColumn<QString>("text");      // "-" = no source
    QTest::addColumn<QString>("productUrl");// "-" = none
    QTest::addColumn<QString>("legacyUrl"); // "-" = none

    const QString g = QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9");
    // Blanks and trailing separators go, but the leading pair of backslashes stays: the route
    // becomes \\servidor\imagens, and the picture path is then appended with forward slashes. A
    // local route wins over the base address and account, which are both set here.
    QTest::newRow("network share") << "  \\\\servidor\\imagens\\\\ " << "http://bo:5000" << "c1"
        << "ImageSource(root: \\\\servidor\\imagens, account: null, isLocal: true)"
        << "\\\\servidor\\imagens/Imagens/Produto/" + g + ".jpg" << "-";
    // A local route needs neither base address nor account, and a trailing forward slash is
    // dropped even when the rest uses backslashes.
    QTest::newRow("drive with backslash") << "C:\\Vorda\\Imagens/" << "-" << "-"
        << "ImageSource(root: C:\\Vorda\\Imagens, account: null, isLocal: true)"
        << "C:\\Vorda\\Imagens/Imagens/Produto/" + g + ".jpg" << "-";
    QTest::newRow("lower-case drive with slash") << "d:/fotos" << "http://bo:5000" << "c1"
        << "ImageSource(root: d:/fotos, account: null, isLocal: true)"
        << "d:/fotos/Imagens/Produto/" + g + ".jpg" << "-";
    QTest::newRow("absolute folder of this machine") << " /srv/imagens/ " << "http://bo:5000" << "c1"
        << "ImageSource(root: /srv/imagens, account: null, isLocal: true)"
        << "/srv/imagens/Imagens/Produto/" + g + ".jpg" << "-";
    // Only a share, a drive or an absolute folder counts as local. A relative one falls through to
    // the base address, and because it does not start with http it gives no static address either.
    QTest::newRow("relative folder is no local path") << "imagens/produtos" << "http://bo:5000" << "c1"
        << "ImageSource(root: http://bo:5000, account: c1, isLocal: false)"
        << "http://bo:5000/v2/imagens/c1/produto/" + g << "-";
    // The one row with both addresses: the base address and account form the GUID address, while
    // the web route forms the static one. Blanks around each value and repeated trailing slashes
    // are removed first.
    QTest::newRow("remote with web route") << "https://cdn.exemplo.com.br/loja/" << " http://bo:5000// " << " c1 "
        << "ImageSource(root: http://bo:5000, account: c1, isLocal: false)"
        << "http://bo:5000/v2/imagens/c1/produto/" + g
        << "https://cdn.exemplo.com.br/loja/Imagens/Produto/" + g + ".jpg";
    QTest::newRow("route not starting with http leaves no static folder") << "ftp://x/" << "http://bo:5000" << "c1"
        << "ImageSource(root: http://bo:5000, account: c1, isLocal: false)"
        << "http://bo:5000/v2/imagens/c1/produto/" + g << "-";
    // A missing account still gives a source, but one that can build no product address.
    QTest::newRow("remote without account") << "-" << "http://bo:5000" << "-"
        << "ImageSource(root: http://bo:5000, account: null, isLocal: false)" << "-" << "-";
    // An empty account is kept apart from a missing one in the text form ("account: " against
    // "account: null"), yet it gives no address either.
    QTest::newRow("remote with empty account") << "-" << "http://bo:5000" << ""
        << "ImageSource(root: http://bo:5000, account: , isLocal: false)" << "-" << "-";
    // Without a base address there is no source at all, even though the web route alone could have
    // formed a static address.
    QTest::newRow("no base address") << "http://cdn" << "-" << "c1" << "-" << "-" << "-";
    QTest::newRow("blank base address") << "http://cdn" << "  " << "c1" << "-" << "-" << "-";
}

void TestImageRepository::source()
{
    QFETCH(QString, route);
    QFETCH(QString, base);
    QFETCH(QString, account);
    QFETCH(QString, text);
    QFETCH(QString, productUrl);
    QFETCH(QString, legacyUrl);
    // Turns the "-" marker of the rows into nullopt, which leaves the empty string free to mean an
    // empty stored value.
    auto value = [](const QString &v) { return v == QLatin1String("-") ? std::nullopt : std::optional(v); };
    configure(value(route), value(base), value(account), std::nullopt);
    // Must come after configure(): a source resolved earlier would otherwise be returned in place
    // of one built from this row's settings.
    ImageRepository::resetCache();

    const std::optional<ImageSource> source = test::waitFor(ImageRepository::source());
    QCOMPARE(source ? source->toString() : QStringLiteral("-"), text);
    if (!source)
        return;
    const QString g = QStringLiteral("0a1b2c3d4e5f60718293a4b5c6d7e8f9");
    QCOMPARE(source->productUrl(g).value_or(QStringLiteral("-")), productUrl);
    QCOMPARE(source->legacyStaticUrl(g).value_or(QStringLiteral("-")), legacyUrl);
    // An empty GUID and an absent one give no address, for local and remote sources alike.
    QVERIFY(!source->productUrl(QString()));
    QVERIFY(!source->productUrl(std::nullopt));
    // For remote sources the way back is checked too: the GUID taken out of the address must be
    // the one put in. Local paths are left out, as are rows that have no address.
    if (!productUrl.startsWith(QLatin1Char('-')) && !source->isLocal)
        QCOMPARE(ImageSource::guidFromUrl(productUrl), std::optional(g));
}

void TestImageRepository::sourceKeptUntilReset()
{
    configure(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // Callers arriving together share one resolution; none is kept until the reset.
    auto first = ImageRepository::source();
    // Asked for before the first answer is awaited, so the two calls can overlap.
    auto second = ImageRepository::source();
    QVERIFY(!test::waitFor(std::move(first)));
    QVERIFY(!test::waitFor(std::move(second)));
    // The settings are now complete, yet the answer is still none: a failed resolution is held
    // just like a successful one.
    configure(QStringLiteral("http://cdn"), QStringLiteral("http://bo"), QStringLiteral("c1"), std::nullopt);
    QVERIFY(!test::waitFor(ImageRepository::source()));

    ImageRepository::resetCache();
    const auto resolved = test::waitFor(ImageRepository::source());
    QVERIFY(resolved);
    QCOMPARE(resolved->root, QStringLiteral("http://bo"));
    // This route would make the source local with root D:/imgs, so the unchanged root below shows
    // that the held source is used and the settings are not read again.
    configure(QStringLiteral("D:/imgs"), QStringLiteral("http://outro"), QStringLiteral("c2"), std::nullopt);
    QCOMPARE(test::waitFor(ImageRepository::source())->root, QStringLiteral("http://bo"));
    ImageRepository::resetCache();
    QCOMPARE(test::waitFor(ImageRepository::source())->root, QStringLiteral("D:/imgs"));
}

// The refused ids cover path steps, separators, query and percent signs, and near misses that are
// wrong in length, digits or hyphen positions.
void TestImageRepository::badGuidRefused_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("guid");
    QTest::newRow("hyphenated") << kV2Guid << true;
    QTest::newRow("upper-case hyphenated") << kV2Guid.toUpper() << true;
    // The form without hyphens is accepted as well; 32 hexadecimal digits are enough.
    QTest::newRow("bare 32 digits") << "0a1b2c3d4e5f60718293a4b5c6d7e8f9" << true;
    QTest::newRow("path climbing out") << "../../etc/passwd" << false;
    QTest::newRow("two segments") << "a/b" << false;
    QTest::newRow("dot-dot") << ".." << false;
    QTest::newRow("blank inside") << "a b" << false;
    QTest::newRow("query") << "x?y=1" << false;
    QTest::newRow("encoded dots") << "%2e%2e" << false;
    QTest::newRow("plain word") << "produto" << false;
    // Has the 36 characters of a hyphenated GUID but no digit, so a check on length and permitted
    // characters alone would let it through.
    QTest::newRow("only hyphens") << QString(36, u'-') << false;
    QTest::newRow("31 digits") << "0a1b2c3d4e5f60718293a4b5c6d7e8f" << false;
    QTest::newRow("not hexadecimal") << "6f1c2a9e-0b7d-4e51-9a3c-5d2e8b7f1agg" << false;
    // Still 32 digits and four hyphens, but grouped 9-3-4-4-12 instead of 8-4-4-4-12, so the
    // position of each hyphen has to be checked.
    QTest::newRow("hyphens out of place") << "6f1c2a9e0-b7d-4e51-9a3c-5d2e8b7f1a01" << false;
    QTest::newRow("braces") << "{6f1c2a9e-0b7d-4e51-9a3c-5d2e8b7f1a01}" << false;
    QTest::newRow("guid and more") << kV2Guid + "/../x" << false;
    // In many regular expression engines a pattern ending in $ also matches before a final line
    // break, so this row demands a match on the whole string.
    QTest::newRow("line break after") << kV2Guid + "\n" << false;
}

// An id from the server goes into a file path and into addresses: only one shaped like a
// GUID gets an address or a request.
void TestImageRepository::badGuidRefused()
{
    QFETCH(QString, id);
    QFETCH(bool, guid);
    // Both sources are complete, so whether an address comes back depends on the id alone.
    const ImageSource remote{QStringLiteral("http://bo"), QStringLiteral("c1"), false, QStringLiteral("http://cdn")};
    const ImageSource local{QStringLiteral("C:\\img"), std::nullopt, true, std::nullopt};
    QCOMPARE(ImageSource::isGuid(id), guid);
    QCOMPARE(bool(remote.productUrl(id)), guid);
    QCOMPARE(bool(local.productUrl(id)), guid);
    QCOMPARE(bool(remote.legacyStaticUrl(id)), guid);
    // Good ids stop here; what follows checks that a refused id causes no traffic.
    if (guid)
        return;
    QVERIFY(!test::waitFor(ProductImageFallback::fetchLegacy(id)));
    const Produto product = Produto::fromJson(Json{{"id", 7}, {"imagemGuid", id.toStdString()}});
    QVERIFY(!test::waitFor(ImageRepository::getImageRouteByProduct(product)));
    // An empty result alone could also come from a server that answered "not found". An empty
    // request list shows the id was refused before anything was sent.
    QVERIFY(m_office->requests().isEmpty());
}

// The GUID is a good one, so the refusal can only come from the account.
void TestImageRepository::oddAccountGivesNoAddress()
{
    // An account that would change the path gives no address either.
    const ImageSource oddAccount{QStringLiteral("http://bo"), QStringLiteral("c1/../admin"), false, std::nullopt};
    QVERIFY(!oddAccount.productUrl(kV2Guid));
    // Reading an address back is just as strict: it has the expected prefix, but what follows is
    // not a GUID.
    QVERIFY(!ImageSource::guidFromUrl(QStringLiteral("http://bo/v2/imagens/c1/produto/../../x")));
}

// Each row lists the exact requests in order: the Base64 request comes first, and the static
// folder is tried only when that gave no picture.
void TestImageRepository::legacySourceOrder_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QStringList>("expectedPaths");
    QTest::addColumn<QColor>("colour");   // invalid: no picture

    QTest::newRow("Base64 request has it")
        << kBase64Guid << QStringList{kApiPath} << kGreen;
    QTest::newRow("only the static folder has it")
        << kStaticGuid << QStringList{kApiPath, "/Imagens/Produto/" + kStaticGuid + ".jpg"} << kBlue;
    QTest::newRow("nobody has it")
        << kMissingGuid << QStringList{kApiPath, "/Imagens/Produto/" + kMissingGuid + ".jpg"} << QColor();
}

void TestImageRepository::legacySourceOrder()
{
    QFETCH(QString, guid);
    QFETCH(QStringList, expectedPaths);
    QFETCH(QColor, colour);

    const std::optional<QByteArray> bytes = test::waitFor(ProductImageFallback::fetchLegacy(guid));
    QCOMPARE(paths(), expectedPaths);
    const auto &api = m_office->requests().first();
    // The GUID travels as a query value, and the stored token is sent as a bearer token.
    QCOMPARE(api.queryValues(QStringLiteral("Guid")), QStringList{guid});
    QCOMPARE(api.header("Authorization"), QByteArray("Bearer tok-1"));
    if (colour.isValid()) {
        QVERIFY(bytes);
        QVERIFY(near(colourOf(*bytes), colour));
    } else {
        QVERIFY(!bytes);
    }
}

// The Base64 reply carries a green picture and the static folder a blue one, so the colour tells
// which of the two was used. A reply that yields no picture must lead to the static folder, not to
// an error.
void TestImageRepository::base64ReplyForms_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("staticTried");
    QTest::addColumn<QColor>("colour");

    const std::string green = fixture(QStringLiteral("verde.jpg")).toBase64().toStdString();
    QTest::newRow("data") << QByteArray::fromStdString(Json{{"data", green}}.dump()) << false << kGreen;
    QTest::newRow("Data with capital D") << QByteArray::fromStdString(Json{{"Data", green}}.dump()) << false << kGreen;
    QTest::newRow("empty data") << QByteArray(R"({"data": ""})") << true << kBlue;
    // The presence of "data" decides, not its value: a null there is not replaced by "Data", even
    // though that holds a good picture.
    QTest::newRow("null data, Data ignored") << QByteArray::fromStdString(Json{{"data", nullptr}, {"Data", green}}.dump())
                                             << true << kBlue;
    QTest::newRow("not Base64") << QByteArray(R"({"data": "@@@ não é base64 @@@"})") << true << kBlue;
    QTest::newRow("not JSON") << QByteArray("<html>erro</html>") << true << kBlue;
    QTest::newRow("a list") << QByteArray("[1, 2]") << true << kBlue;
}

// The static folder does have a picture for this GUID, so a fetch succeeds in each row and only
// its colour and the number of requests differ: one for Base64 alone, two when the folder was
// tried as well.
void TestImageRepository::base64ReplyForms()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, staticTried);
    QFETCH(QColor, colour);
    m_office->script("GET", kApiPath, FakeScript{.reply = FakeReply{200, body}});
    const auto bytes = test::waitFor(ProductImageFallback::fetchLegacy(kStaticGuid));
    QVERIFY(bytes);
    QVERIFY(near(colourOf(*bytes), colour));
    QCOMPARE(m_office->requests().size(), staticTried ? 2 : 1);
}

// Without a token the Base64 request is not even attempted, so the static folder's path is the
// only one recorded.
void TestImageRepository::withoutTokenGoesStraightToStatic()
{
    configure(m_office->baseUrl(), m_office->baseUrl(), QStringLiteral("conta1"), std::nullopt);
    const auto bytes = test::waitFor(ProductImageFallback::fetchLegacy(kStaticGuid));
    QVERIFY(bytes);
    QCOMPARE(paths(), QStringList{"/Imagens/Produto/" + kStaticGuid + ".jpg"});
}

void TestImageRepository::oneFetchPerGuid()
{
    // The delay keeps the first request open while the other two callers arrive. The reply is
    // scripted without a limit on its uses so that the later call at the end gets it too.
    m_office->script("GET", kApiPath,
                     FakeScript{.reply = FakeReply::data(Json(fixture(QStringLiteral("verde.jpg")).toBase64().toStdString())),
                                .delay = 150ms, .times = std::nullopt});
    int done = 0;
    QList<std::optional<QByteArray>> results;
    // The coroutine uses the captured locals through the lambda object, so that object and the
    // returned tasks stay in scope until done reaches 3.
    auto ask = [&]() -> QCoro::Task<void> {
        results.append(co_await ProductImageFallback::fetchLegacy(kBase64Guid));
        ++done;
    };
    auto a = ask();
    auto b = ask();
    auto c = ask();
    QTRY_COMPARE(done, 3);
    // Three callers, one request: those arriving while it is open wait for the same result, and
    // each must receive the picture.
    QCOMPARE(m_office->requests().size(), 1);
    for (const auto &bytes : results) {
        QVERIFY(bytes);
        QVERIFY(near(colourOf(*bytes), kGreen));
    }
    // A later caller with the picture found asks again: only misses are remembered.
    test::waitFor(ProductImageFallback::fetchLegacy(kBase64Guid));
    QCOMPARE(m_office->requests().size(), 2);
}

// The fake holds every Base64 request without an answer until the client gives up on it,
// so the requests it has received and not yet seen followed by their static-folder request
// are exactly the fetches running at once.
void TestImageRepository::atMostFourFetchesAtOnce()
{
    // No Base64 request is answered, so this timeout is what ends each one and lets the waiting
    // fetch start.
    ProductImageFallback::setOptions({.receiveTimeout = 300ms});
    m_office->script("GET", kApiPath, FakeScript{.mode = FakeScript::Mode::neverReply, .times = std::nullopt});
    int done = 0;
    // The GUID is taken by value because the coroutine outlives the call; a reference to the
    // temporary passed in would dangle once the coroutine is suspended.
    auto ask = [&](QString guid) -> QCoro::Task<void> {
        co_await ProductImageFallback::fetchLegacy(guid);
        ++done;
    };
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 1; i <= 5; ++i)
        tasks.push_back(ask(QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(i)));
    // Five fetches were started but four requests arrive; the fifth is held back until a place is
    // free.
    QTRY_COMPARE(m_office->requestsTo("GET", kApiPath).size(), 4);
    QCOMPARE(ProductImageFallback::running(), 4);
    QTRY_COMPARE(done, 5);
    QCOMPARE(ProductImageFallback::running(), 0);

    // Replays the log in order of arrival, adding one for a Base64 request and taking one away for
    // a static one. Four starts give 4; the first static request gives 3, and the fifth start
    // brings it back to 4. A fifth start ahead of any static request would give 5 and fail the
    // check.
    int open = 0;
    int most = 0;
    QStringList log;
    for (const auto &request : m_office->requests()) {
        open += request.path == kApiPath ? 1 : -1;
        most = std::max(most, open);
        log << request.path + QLatin1Char(' ') + request.rawQuery;
    }
    QVERIFY2(most == 4, qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(m_office->requestsTo("GET", kApiPath).size(), 5);
    // Five fetches with two requests each: the Base64 one and the static one that follows it.
    QCOMPARE(m_office->requests().size(), 10);
}

// A fetch that fails still gives its place to the next one waiting.
void TestImageRepository::failureFreesItsPlace()
{
    // With a single place, the second fetch cannot begin before the failing one has ended.
    ProductImageFallback::setOptions({.maxConcurrent = 1});
    // Each script serves one request. The failing fetch uses up both, so the next fetch gets the
    // default Base64 route and its green picture.
    m_office->script("GET", kApiPath, FakeScript{.mode = FakeScript::Mode::dropAfterRead});
    m_office->script("GET", "/Imagens/Produto/" + kMissingGuid + ".jpg", FakeScript{.mode = FakeScript::Mode::dropAfterRead});
    // Both are started before either is awaited, and the failing one goes first so that it takes
    // the only place.
    auto failing = ProductImageFallback::fetchLegacy(kMissingGuid);
    auto next = ProductImageFallback::fetchLegacy(kBase64Guid);
    QVERIFY(!test::waitFor(std::move(failing)));
    const auto bytes = test::waitFor(std::move(next));
    QVERIFY(bytes);
    QVERIFY(near(colourOf(*bytes), kGreen));
    QCOMPARE(ProductImageFallback::running(), 0);
}

void TestImageRepository::missesRememberedUntilReset()
{
    QVERIFY(!test::waitFor(ProductImageFallback::fetchLegacy(kMissingGuid)));
    // One Base64 and one static request. The repeated call below must leave the count at 2, as the
    // miss is answered from memory.
    QCOMPARE(m_office->requests().size(), 2);
    QVERIFY(!test::waitFor(ProductImageFallback::fetchLegacy(kMissingGuid)));
    QCOMPARE(m_office->requests().size(), 2);

    QVERIFY(!ProductImageFallback::isV2Missing(kV2Guid));
    // Misses of the GUID address are kept through these calls, which send no request, and
    // resetCache() clears them along with the others.
    ProductImageFallback::markV2Missing(kV2Guid);
    QVERIFY(ProductImageFallback::isV2Missing(kV2Guid));

    // The end of a session forgets every miss.
    ImageRepository::resetCache();
    QVERIFY(!ProductImageFallback::isV2Missing(kV2Guid));
    QVERIFY(!test::waitFor(ProductImageFallback::fetchLegacy(kMissingGuid)));
    QCOMPARE(m_office->requests().size(), 4);

    // Failures count as misses too: a bad status, a reply that never comes.
    ProductImageFallback::setOptions({.receiveTimeout = 300ms});
    m_office->script("GET", kApiPath, FakeScript{.reply = FakeReply{500, "x"}});
    m_office->script("GET", "/Imagens/Produto/" + kStaticGuid + ".jpg", FakeScript{.mode = FakeScript::Mode::neverReply});
    QVERIFY(!test::waitFor(ProductImageFallback::fetchLegacy(kStaticGuid)));
    QVERIFY(!test::waitFor(ProductImageFallback::fetchLegacy(kStaticGuid)));
    // The count was 4: the first call adds a failed Base64 request and a static one that times
    // out, and the second call adds none.
    QCOMPARE(m_office->requests().size(), 6);
}

void TestImageRepository::missesExpire()
{
    // Both kinds of miss share this lifetime. The wait of 150 ms below is longer than the 100 ms
    // set here, so both have expired by then and the fetch sends its two requests again, from 2 to
    // 4.
    ProductImageFallback::setOptions({.missLifetime = 100ms});
    ProductImageFallback::markV2Missing(kV2Guid);
    QVERIFY(!test::waitFor(ProductImageFallback::fetchLegacy(kMissingGuid)));
    QCOMPARE(m_office->requests().size(), 2);
    QVERIFY(ProductImageFallback::isV2Missing(kV2Guid));
    QTest::qWait(150);
    QVERIFY(!ProductImageFallback::isV2Missing(kV2Guid));
    QVERIFY(!test::waitFor(ProductImageFallback::fetchLegacy(kMissingGuid)));
    QCOMPARE(m_office->requests().size(), 4);
}

// The account in the address is the one init() stored. An empty GUID in the record counts as no
// picture and gives no address.
void TestImageRepository::imageRouteOfProduct()
{
    const Produto withGuid = Produto::fromJson(Json{{"id", 7}, {"imagemGuid", kV2Guid.toStdString()}});
    const Produto without = Produto::fromJson(Json{{"id", 8}, {"imagemGuid", ""}});
    QCOMPARE(test::waitFor(ImageRepository::getImageRouteByProduct(withGuid)),
             std::optional(m_office->baseUrl() + "/v2/imagens/conta1/produto/" + kV2Guid));
    QVERIFY(!test::waitFor(ImageRepository::getImageRouteByProduct(without)));
}

void TestImageRepository::imageRouteOfProductId_data()
{
    QTest::addColumn<QByteArray>("products");
    QTest::addColumn<bool>("found");
    const QByteArray guid = kV2Guid.toUtf8();
    QTest::newRow("product for sale")
        << QByteArray(R"([{"id":7,"tipoMercadoria":1,"imagemGuid":")" + guid + R"("}])") << true;
    QTest::newRow("goods type 10")
        << QByteArray(R"([{"id":7,"tipoMercadoria":10,"imagemGuid":")" + guid + R"("}])") << true;
    // Only the first product of the reply is considered: the second would qualify, but the first
    // has another goods type, so there is no address.
    QTest::newRow("first answer of another goods type")
        << QByteArray(R"([{"id":7,"tipoMercadoria":2,"imagemGuid":")" + guid + R"("},)"
                      R"({"id":7,"tipoMercadoria":1,"imagemGuid":")" + guid + R"("}])")
        << false;
    QTest::newRow("hidden from outside apps")
        << QByteArray(R"([{"id":7,"tipoMercadoria":1,"naoExibirAplicativosExternos":true,"imagemGuid":")" + guid
                      + R"("}])")
        << false;
    QTest::newRow("no such product") << QByteArray("[]") << false;
}

// The product is read from the back office for the company chosen at sign-in.
void TestImageRepository::imageRouteOfProductId()
{
    QFETCH(QByteArray, products);
    QFETCH(bool, found);
    const QString path = QStringLiteral("/v2/estoque/produto");

    test::bindAccessLayer(m_office->baseUrl());
    // Replaces the account stored by init(), which is why the expected address below contains
    // "demo".
    test::waitFor(ClientMemory::write(ClientKeys::conta, QStringLiteral("demo")));
    test::waitFor(VordaSession::signIn(QStringLiteral("1234")));
    // Without a company nothing is asked.
    try {
        // A missing company is reported by an exception, not by an empty result, and its text is
        // part of what is checked.
        test::waitFor(ImageRepository::getImageRouteByProductId(7));
        QFAIL("a product was read without a company");
    } catch (const TextFailure &failure) {
        QCOMPARE(failure.text(), QStringLiteral("show-Selecione uma empresa autorizada para operar."));
    }
    QVERIFY(m_office->requestsTo("GET", path).isEmpty());

    globalNotifier().selectCompany(Empresa::fromJson(Json{{"id", 1}}));
    m_office->script("GET", path, {.reply = FakeReply::data(Json::parse(products.toStdString()))});
    const std::optional<QString> address = test::waitFor(ImageRepository::getImageRouteByProductId(7));
    const QList<fakes::FakeRequest> sent = m_office->requestsTo("GET", path);
    QCOMPARE(sent.size(), 1);
    // Id is the argument of the call and EmpresaId comes from the company selected above. The
    // comparison is on the raw query, so the order of the values matters too.
    QCOMPARE(sent.first().rawQuery, QByteArray("inativo=false&Id=7&EmpresaId=1"));
    QCOMPARE(address, found ? std::optional(m_office->baseUrl() + "/v2/imagens/demo/produto/" + kV2Guid)
                            : std::nullopt);

    // Session, selected company and services are global and not covered by cleanup(). A company
    // left selected would break the next row, which starts by expecting none.
    test::waitFor(VordaSession::clear());
    globalNotifier().selectCompany(std::nullopt);
    ServiceRegistry::instance().reset();
}

// Provides an event loop without a graphical application, which is enough for the network and for
// decoding a QImage.
QTEST_GUILESS_MAIN(TestImageRepository)
#include "tst_image_repository.moc"
