/*
 * Puts image tiles in front of a fake back office and checks two things: the state and colour each
 * tile ends up with, and the exact requests the server received. Before each test a new data
 * folder, store and server are set up, and the server's address and account are written to the
 * store. Most tests then get an address from ImageRepository, hand it to a widget and let the
 * event loop run until the tile has left its loading state. The memory cache, the remembered
 * misses and the local-images flag belong to the process rather than to a tile, so they are reset
 * around tests, and within a test wherever a second tile must load afresh.
 */
#include "app/core/state/global_notifier.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "app/data/images/image_repository.h"
#include "app/data/images/product_image_fallback.h"
#include "app/shared/images/app_image_widget.h"
#include "app/shared/images/legacy_product_image.h"
#include "app/shared/images/network_image_loader.h"
#include "app/shared/images/product_image_placeholder.h"
#include "fakes/fake_back_office.h"
#include "support/async_wait.h"
#include "support/image_fixtures.h"
#include "support/real_look.h"
#include "support/scoped_app_data.h"

#include <QBuffer>
#include <QGridLayout>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace vorda;
using fakes::FakeBackOffice;
using records::Json;

namespace {

using namespace test::image_fixtures;

// Colour expected when the picture came from the v2 image service. Green stands for the Base64
// request or a local file and blue for the static folder, so a tile's centre tells which source
// answered.
const QColor kOrange(0xff, 0xa5, 0x00);

} // namespace

// Qt Test calls init and cleanup around each test function and around each data row of it, so no
// row sees the requests or caches of the one before. A slot ending in _data fills the table for
// the slot of the same name.
class TestAppImageWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void noAddressShowsPlaceholder();
    void localFile();
    void localFileReadOffTheUiThread();
    void pageThatIsNoPictureIsNotKept();
    void pathClimbingIdShowsPlaceholder_data();
    void pathClimbingIdShowsPlaceholder();
    void sourcesInOrder_data();
    void sourcesInOrder();
    void failedV2RememberedPerProduct();
    void twoTilesShareOneFallbackRequest();
    void remoteWithoutAccountShowsPlaceholder();
    void decodedAtDecodeWidth();
    void legacyProviderIdentity();
    void grabTiles();

private:
    QString urlOf(const QString &guid) const;
    QStringList paths() const;

    // Declared before the server, so if cleanup has not emptied them the folder is still destroyed
    // last.
    std::unique_ptr<test::ScopedAppData> m_appData;
    std::unique_ptr<FakeBackOffice> m_office;
};

void TestAppImageWidget::initTestCase()
{
    // A failure here makes Qt Test skip the test functions altogether.
    QVERIFY(test::installRealLook());
}

void TestAppImageWidget::init()
{
    // The folder has to exist first, because the store is opened on its path.
    m_appData = std::make_unique<test::ScopedAppData>();
    Store::initialize(m_appData->appDataPath());
    m_office = std::make_unique<FakeBackOffice>();
    fakes::registerDefaultRoutes(*m_office);
    // The server listens before its base URL is written below as both image route and client
    // address.
    QVERIFY(m_office->listen() != 0);
    test::waitFor(Memory1::write(Keys::imageRoute, Json(m_office->baseUrl().toStdString())));
    test::waitFor(ClientMemory::write(ClientKeys::baseUrl, m_office->baseUrl()));
    // This account name becomes a segment of the image-service path, as in
    // /v2/imagens/conta1/produto/ followed by the id.
    test::waitFor(ClientMemory::write(ClientKeys::conta, QStringLiteral("conta1")));
    test::waitFor(ClientMemory::write(ClientKeys::token, QStringLiteral("tok-1")));
    // Done after the writes, so that the repository builds its source from the values of this test
    // and not from ones it kept earlier.
    ImageRepository::resetCache();
    NetworkImageLoader::clearMemoryCache();
    globalNotifier().updateIsLocalImages(false);
}

void TestAppImageWidget::cleanup()
{
    // Undoes the shortened miss lifetime that one test sets, since the options are shared by the
    // whole process.
    ProductImageFallback::setOptions({});
    ImageRepository::resetCache();
    NetworkImageLoader::clearMemoryCache();
    // Teardown runs in the reverse order of init: the server stops, the store closes its files,
    // and only then does the folder go.
    m_office.reset();
    Store::closeAll();
    m_appData.reset();
}

QString TestAppImageWidget::urlOf(const QString &guid) const
{
    // The address is made by the same repository the application uses. value() throws if the id
    // yields no address, so this is meant for well-formed ids only.
    const auto source = test::waitFor(ImageRepository::source());
    return source->productUrl(guid).value();
}

QStringList TestAppImageWidget::paths() const
{
    // Paths are listed as the server holds its requests, and tests compare the whole list, so a
    // skipped, repeated or reordered request shows up.
    QStringList paths;
    for (const auto &request : m_office->requests())
        paths << request.path;
    return paths;
}

void TestAppImageWidget::noAddressShowsPlaceholder()
{
    AppImageWidget absent(std::nullopt, AppImageWidget::Fit::cover, 320);
    // Compared without waiting: with no address the widget must settle on the placeholder while it
    // is being constructed.
    QCOMPARE(absent.shown(), AppImageWidget::Shown::placeholder);
    AppImageWidget empty(QString(), AppImageWidget::Fit::cover, 320);
    QCOMPARE(empty.shown(), AppImageWidget::Shown::placeholder);
    QVERIFY(m_office->requests().isEmpty());

    ProductImagePlaceholder placeholder;
    QVERIFY(!placeholder.isLoading());
    // The alpha is stored in limited precision, so it is compared as a whole percentage: about 0.2
    // becomes 20.
    QCOMPARE(qRound(ProductImagePlaceholder::contentColor(true, &placeholder).alphaF() * 100), 20);
    QCOMPARE(qRound(ProductImagePlaceholder::contentColor(false, &placeholder).alphaF() * 100), 35);
}

void TestAppImageWidget::localFile()
{
    QTemporaryDir folder;
    QDir().mkpath(folder.filePath(QStringLiteral("Imagens/Produto")));
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(kGreen);
    const QString file = folder.filePath(QStringLiteral("Imagens/Produto/") + kV2Guid + QStringLiteral(".jpg"));
    QVERIFY(picture.save(file));

    globalNotifier().updateIsLocalImages(true);
    AppImageWidget tile(file, AppImageWidget::Fit::cover, 40);
    QTRY_COMPARE(tile.shown(), AppImageWidget::Shown::picture);
    // JPEG is lossy, so the colour is compared with a tolerance and at the centre of the picture.
    QVERIFY(near(centreOf(tile.picture()), kGreen));
    QCOMPARE(tile.picture().width(), 40);
    // Once read, the same picture at the same width is at hand at once.
    AppImageWidget again(file, AppImageWidget::Fit::cover, 40);
    // A plain compare with no event loop in between, so only a picture taken from memory during
    // construction can pass.
    QCOMPARE(again.shown(), AppImageWidget::Shown::picture);

    AppImageWidget missing(folder.filePath(QStringLiteral("nada.jpg")), AppImageWidget::Fit::cover, 40);
    QTRY_COMPARE(missing.shown(), AppImageWidget::Shown::placeholder);

    // An absolute folder of this machine is a local path even with the flag off.
    globalNotifier().updateIsLocalImages(false);
    // Without this the tile below would be served from memory and would not prove that the path is
    // still read as a local one.
    NetworkImageLoader::clearMemoryCache();
    QVERIFY(QDir::isAbsolutePath(file));
    AppImageWidget absolute(file, AppImageWidget::Fit::cover, 40);
    QTRY_COMPARE(absolute.shown(), AppImageWidget::Shown::picture);
    QVERIFY(near(centreOf(absolute.picture()), kGreen));
    // Covers the whole test: neither the tiles that found their file nor the one that did not
    // turned to the server.
    QVERIFY(m_office->requests().isEmpty());
}

// A picture on a share that is slow to answer: here a pipe that sends the file only once
// the test says so, after the widget was made. Read on the UI thread, making the widget
// would wait for the share (until the writer gives up waiting and sends anyway).
void TestAppImageWidget::localFileReadOffTheUiThread()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(kV2Guid + QStringLiteral(".jpg"));
    const QByteArray path = QFile::encodeName(file);
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    QImage picture(100, 50, QImage::Format_RGB32);
    picture.fill(kGreen);
    // The JPEG is encoded in memory because the path is now a pipe, and the writer thread needs
    // the bytes to send later.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&buffer, "JPG"));

    std::promise<void> go;
    // The path and bytes are copied and the future is moved in, so the thread shares no data with
    // the test; waiting on the captured future is why the lambda is mutable.
    std::thread share([path, bytes, told = go.get_future()]() mutable {
        // The limit turns a blocked UI thread into a failed compare instead of a hang: after five
        // seconds the writer goes ahead even though go was not set.
        told.wait_for(std::chrono::seconds(5));
        // A pipe opens for writing once somebody reads it; without a reader, give up.
        int fd = -1;
        // A blocking open would wait for a reader without end and join would never return. With
        // O_NONBLOCK the open fails while nobody reads, so it is tried 500 times, 10 ms apart, for
        // about five seconds.
        for (int i = 0; i < 500 && fd < 0; ++i) {
            fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // The pipe is back in blocking mode here, so a full pipe makes write wait for the reader
        // rather than fail. A write may take only part of the bytes, hence the running offset.
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + sent, size_t(bytes.size() - sent));
            if (n <= 0)
                break;
            sent += n;
        }
        ::close(fd);
    });

    globalNotifier().updateIsLocalImages(true);
    auto tile = std::make_unique<AppImageWidget>(file, AppImageWidget::Fit::cover, 40);
    // Sampled before the writer is released, so loadingPlaceholder here means that the constructor
    // returned without waiting for the file.
    const AppImageWidget::Shown whileReading = tile->shown();
    go.set_value();
    QTRY_VERIFY(tile->shown() != AppImageWidget::Shown::loadingPlaceholder);
    share.join();
    QCOMPARE(whileReading, AppImageWidget::Shown::loadingPlaceholder);
    QCOMPARE(tile->shown(), AppImageWidget::Shown::picture);
    QVERIFY(near(centreOf(tile->picture()), kGreen));
}

// A maintenance page answered with 200 by the image service is a miss like any failure:
// it is not kept on disk, and once the miss has had its time the service is asked again.
void TestAppImageWidget::pageThatIsNoPictureIsNotKept()
{
    ProductImageFallback::Options options = ProductImageFallback::options();
    // With a lifetime of zero a miss expires at once, so the second tile may ask the service again
    // without the test having to wait.
    options.missLifetime = std::chrono::milliseconds(0);
    ProductImageFallback::setOptions(options);
    const QString url = urlOf(kV2Guid);
    const QString v2 = QStringLiteral("/v2/imagens/conta1/produto/") + kV2Guid;
    // The scripted page answers the first request; the second tile's request gets the ordinary
    // picture again, as the orange check below shows.
    m_office->script("GET", v2, {.reply = fakes::FakeReply{200, "<html>Manutencao</html>", "text/html"}});
    {
        AppImageWidget first(url, AppImageWidget::Fit::cover, 360);
        QTRY_COMPARE(first.shown(), AppImageWidget::Shown::placeholder);
    }
    QVERIFY(QDir(NetworkImageLoader::diskCacheFolder()).entryList(QDir::Files).isEmpty());
    NetworkImageLoader::clearMemoryCache();
    AppImageWidget second(url, AppImageWidget::Fit::cover, 360);
    QTRY_COMPARE(second.shown(), AppImageWidget::Shown::picture);
    QVERIFY(near(centreOf(second.picture()), kOrange));
    // Two requests but one stored file: the page was fetched and dropped, and only the real
    // picture was kept.
    QCOMPARE(m_office->requestsTo("GET", v2).size(), 2);
    QCOMPARE(QDir(NetworkImageLoader::diskCacheFolder()).entryList(QDir::Files).size(), 1);
}

void TestAppImageWidget::pathClimbingIdShowsPlaceholder_data()
{
    QTest::addColumn<bool>("localSource");
    QTest::newRow("local folder") << true;
    QTest::newRow("back office") << false;
}

// A picture id from the server that is no GUID never becomes a file path or an address.
void TestAppImageWidget::pathClimbingIdShowsPlaceholder()
{
    QFETCH(bool, localSource);
    QTemporaryDir folder;
    // A file where the climbing id would lead from the image folder.
    QDir().mkpath(folder.filePath(QStringLiteral("a/Imagens/Produto")));
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(kGreen);
    // From a/Imagens/Produto, the id ../../segredo with .jpg added resolves to a/segredo.jpg.
    // Because a real picture lies there, an id that got through would find something to show.
    QVERIFY(picture.save(folder.filePath(QStringLiteral("a/segredo.jpg"))));
    if (localSource) {
        test::waitFor(Memory1::write(Keys::imageRoute, Json(folder.filePath(QStringLiteral("a")).toStdString())));
        globalNotifier().updateIsLocalImages(true);
    }
    // The route and the flag may have changed since init, so a source the repository already holds
    // must not be used.
    ImageRepository::resetCache();

    const Produto product = Produto::fromJson(Json{{"id", 1}, {"imagemGuid", "../../segredo"}});
    const std::optional<QString> address = test::waitFor(ImageRepository::getImageRouteByProduct(product));
    // The id is refused when the address is made, so the widget below receives nothing at all to
    // load.
    QVERIFY(!address);
    AppImageWidget tile(address, AppImageWidget::Fit::cover, 320);
    QCOMPARE(tile.shown(), AppImageWidget::Shown::placeholder);

    // An image-service address whose id is only hyphens fails and goes no further.
    AppImageWidget odd(m_office->baseUrl() + QStringLiteral("/v2/imagens/conta1/produto/") + QString(36, u'-'),
                       AppImageWidget::Fit::cover, 320);
    QTRY_COMPARE(odd.shown(), AppImageWidget::Shown::placeholder);
    // 36 characters is the length of a GUID in text form, but hyphens alone hold no digits. One
    // path in the list means that neither the Base64 request nor the static folder was tried for
    // it.
    QCOMPARE(paths(), QStringList{QStringLiteral("/v2/imagens/conta1/produto/") + QString(36, u'-')});
}

void TestAppImageWidget::sourcesInOrder_data()
{
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QStringList>("expectedPaths");
    QTest::addColumn<QColor>("colour");   // invalid: placeholder

    // Each row's picture sits one source further along, so the expected paths grow from one to
    // three. The last row walks all three, finds nothing and ends with the placeholder.
    const QString v2 = QStringLiteral("/v2/imagens/conta1/produto/");
    QTest::newRow("image service") << kV2Guid << QStringList{v2 + kV2Guid} << kOrange;
    QTest::newRow("Base64 request") << kBase64Guid << QStringList{v2 + kBase64Guid, kApiPath} << kGreen;
    QTest::newRow("static folder")
        << kStaticGuid << QStringList{v2 + kStaticGuid, kApiPath, "/Imagens/Produto/" + kStaticGuid + ".jpg"} << kBlue;
    QTest::newRow("nowhere")
        << kMissingGuid << QStringList{v2 + kMissingGuid, kApiPath, "/Imagens/Produto/" + kMissingGuid + ".jpg"}
        << QColor();
}

void TestAppImageWidget::sourcesInOrder()
{
    QFETCH(QString, guid);
    QFETCH(QStringList, expectedPaths);
    QFETCH(QColor, colour);

    AppImageWidget tile(urlOf(guid), AppImageWidget::Fit::cover, 360);
    // The reply cannot be handled before the event loop runs, and init emptied the caches, so a
    // new tile must be loading at this point.
    QCOMPARE(tile.shown(), AppImageWidget::Shown::loadingPlaceholder);
    if (colour.isValid()) {
        QTRY_COMPARE(tile.shown(), AppImageWidget::Shown::picture);
        QVERIFY(near(centreOf(tile.picture()), colour));
    } else {
        QTRY_COMPARE(tile.shown(), AppImageWidget::Shown::placeholder);
    }
    // An exact match also proves that the search stops at the first source that has the picture.
    QCOMPARE(paths(), expectedPaths);
}

void TestAppImageWidget::failedV2RememberedPerProduct()
{
    const QString url = urlOf(kBase64Guid);
    {
        AppImageWidget first(url, AppImageWidget::Fit::cover, 360);
        QTRY_COMPARE(first.shown(), AppImageWidget::Shown::picture);
    }
    // The miss is remembered by product id, not by tile, so it outlives the first widget.
    QVERIFY(ProductImageFallback::isV2Missing(kBase64Guid));
    // Emptying the memory cache forces the second tile to load, and clearing the log leaves only
    // that tile's requests to compare.
    NetworkImageLoader::clearMemoryCache();
    m_office->clearRequests();

    // The same product within the miss's lifetime: straight to the older sources.
    AppImageWidget second(url, AppImageWidget::Fit::cover, 360);
    QTRY_COMPARE(second.shown(), AppImageWidget::Shown::picture);
    QCOMPARE(paths(), QStringList{kApiPath});

    // After the session's end the image service is asked again.
    ImageRepository::resetCache();
    NetworkImageLoader::clearMemoryCache();
    m_office->clearRequests();
    AppImageWidget third(url, AppImageWidget::Fit::cover, 360);
    QTRY_COMPARE(third.shown(), AppImageWidget::Shown::picture);
    // Only the first path matters here: it shows that the reset also dropped the remembered miss.
    QCOMPARE(paths().first(), QStringLiteral("/v2/imagens/conta1/produto/") + kBase64Guid);
}

void TestAppImageWidget::twoTilesShareOneFallbackRequest()
{
    const QString url = urlOf(kBase64Guid);
    AppImageWidget a(url, AppImageWidget::Fit::cover, 360);
    // Made before the event loop has run, so the first tile's load is still under way when this
    // one asks for the same address.
    AppImageWidget b(url, AppImageWidget::Fit::cover, 360);
    QTRY_COMPARE(a.shown(), AppImageWidget::Shown::picture);
    QTRY_COMPARE(b.shown(), AppImageWidget::Shown::picture);
    // Both the failed image-service request and the fallback after it are shared: one of each for
    // two tiles.
    QCOMPARE(m_office->requestsTo("GET", kApiPath).size(), 1);
    QCOMPARE(m_office->requestsTo("GET", QStringLiteral("/v2/imagens/conta1/produto/") + kBase64Guid).size(), 1);
}

void TestAppImageWidget::remoteWithoutAccountShowsPlaceholder()
{
    test::waitFor(ClientMemory::remove(ClientKeys::conta));
    // Drops any source built while the account was still stored. The id used below is well formed,
    // so the absent address can only come from the absent account.
    ImageRepository::resetCache();
    const Produto product = Produto::fromJson(Json{{"id", 1}, {"imagemGuid", kV2Guid.toStdString()}});
    const std::optional<QString> address = test::waitFor(ImageRepository::getImageRouteByProduct(product));
    QVERIFY(!address);
    AppImageWidget tile(address, AppImageWidget::Fit::cover, 320);
    QCOMPARE(tile.shown(), AppImageWidget::Shown::placeholder);
    QVERIFY(m_office->requests().isEmpty());
}

void TestAppImageWidget::decodedAtDecodeWidth()
{
    AppImageWidget tile(urlOf(kV2Guid), AppImageWidget::Fit::cover, 32);
    QTRY_COMPARE(tile.shown(), AppImageWidget::Shown::picture);
    QCOMPARE(tile.picture().width(), 32);
    // The disk cache answers the next time: no second request.
    NetworkImageLoader::clearMemoryCache();
    AppImageWidget again(urlOf(kV2Guid), AppImageWidget::Fit::cover, 320);
    QTRY_COMPARE(again.shown(), AppImageWidget::Shown::picture);
    // The decode width only ever shrinks: 320 was asked for, but the picture stays at its own 64.
    // It also shows that the disk holds the full picture and not the 32 wide one decoded first.
    QCOMPARE(again.picture().width(), 64);
    QCOMPARE(m_office->requests().size(), 1);
}

void TestAppImageWidget::legacyProviderIdentity()
{
    // Two providers are equal when their ids are, and the hash is that of the id alone, so
    // separately made ones find the same entry in a hash.
    const LegacyProductImage a(kV2Guid);
    QCOMPARE(a, LegacyProductImage(kV2Guid));
    QVERIFY(!(a == LegacyProductImage(kBase64Guid)));
    QCOMPARE(qHash(a), qHash(kV2Guid));
    QCOMPARE(a.toString(), QStringLiteral("LegacyProductImage(") + kV2Guid + QStringLiteral(")"));
    try {
        // waitFor passes the load's failure on as an exception. If nothing is thrown, QFAIL on the
        // next line records the failure and leaves the function.
        test::waitFor(LegacyProductImage(kMissingGuid).load(100));
        QFAIL("a missing picture must fail its load");
    } catch (const ProductImageUnavailable &failure) {
        QCOMPARE(QString::fromUtf8(failure.what()),
                 QStringLiteral("Imagem do produto indisponível (") + kMissingGuid + QStringLiteral(")"));
    }
}

void TestAppImageWidget::grabTiles()
{
    QWidget window;
    auto *grid = new QGridLayout(&window);
    // The order matters to the checks below: the first three have pictures, the fourth finds none,
    // and the last has no address.
    const QList<std::optional<QString>> addresses{urlOf(kV2Guid), urlOf(kBase64Guid), urlOf(kStaticGuid),
                                                  urlOf(kMissingGuid), std::nullopt};
    QList<AppImageWidget *> tiles;
    for (int i = 0; i < addresses.size(); ++i) {
        // The window owns its tiles and the grid, so the raw pointers stay valid until it goes out
        // of scope.
        auto *tile = new AppImageWidget(addresses[i], AppImageWidget::Fit::cover, 160, &window);
        tile->setFixedSize(140, 140);
        grid->addWidget(tile, 0, i);
        tiles << tile;
    }
    window.show();
    for (int i = 0; i < 3; ++i)
        QTRY_COMPARE(tiles[i]->shown(), AppImageWidget::Shown::picture);
    QTRY_COMPARE(tiles[3]->shown(), AppImageWidget::Shown::placeholder);
    // qWait keeps the event loop running, unlike a plain sleep, so timers and repaints go on
    // before the window is grabbed.
    QTest::qWait(1100);
    // Only the saving is checked, not the pixels; the image is written to the build folder to be
    // looked at.
    QVERIFY(window.grab().save(QStringLiteral(VORDA_TEST_BUILD_DIR "/product_image_tiles.png")));
}

// Supplies main and the application object the widgets need. The moc include after it is required
// because a class with Q_OBJECT is declared in this .cpp.
QTEST_MAIN(TestAppImageWidget)
#include "tst_app_image_widget.moc"
