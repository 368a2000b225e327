#include "app/shared/images/network_image_loader.h"

#include "app/core/http/http_client.h"
#include "app/data/images/shared_result.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>
#include <stdexcept>

namespace vorda {

namespace {

struct State {
    NetworkImageLoader::Options options;
    std::unique_ptr<HttpClient> client;
    QHash<QString, SharedResult<QByteArray>> inFlight;
    // Decoded pictures, weighed by their size in kilobytes: about 64 MB.
    QCache<QString, QImage> memory{64 * 1024};
};

State &state()
{
    static State s;
    return s;
}

const HttpClient &client()
{
    if (!state().client) {
        state().client = std::make_unique<HttpClient>(HttpClientOptions{
            .baseUrl = {},
            .connectTimeout = state().options.connectTimeout,
            .receiveTimeout = state().options.receiveTimeout,
        });
    }
    return *state().client;
}

QString diskPath(const QString &url)
{
    const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
    return NetworkImageLoader::diskCacheFolder() + QLatin1Char('/') + QString::fromLatin1(hash);
}

QString memoryKey(const QString &key, int decodeWidth)
{
    return key + QLatin1Char('@') + QString::number(decodeWidth);
}

QImage decodeFrom(QImageReader &reader, int decodeWidth)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (decodeWidth > 0 && size.isValid() && size.width() > decodeWidth)
        reader.setScaledSize(QSize(decodeWidth, qMax(1, size.height() * decodeWidth / size.width())));
    return reader.read();
}

QCoro::Task<QByteArray> download(QString url)
{
    const QString path = diskPath(url);
    const QFileInfo info(path);
    if (info.exists()
        && info.lastModified().secsTo(QDateTime::currentDateTime())
            < std::chrono::duration_cast<std::chrono::seconds>(state().options.diskLifetime).count()) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            if (!bytes.isEmpty())
                co_return bytes;
        }
    }
    HttpRequest request;
    request.path = url;
    const HttpReply reply = co_await client().send(request);
    if (reply.body.isEmpty())
        throw std::runtime_error("empty picture");
    QDir().mkpath(NetworkImageLoader::diskCacheFolder());
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(reply.body);
        file.commit();
    }
    co_return reply.body;
}

QCoro::Task<QByteArray> downloadOnce(QString url)
{
    QByteArray bytes;
    std::exception_ptr failure;
    try {
        bytes = co_await download(url);
    } catch (...) {
        failure = std::current_exception();
    }
    state().inFlight.remove(url);
    if (failure)
        std::rethrow_exception(failure);
    co_return bytes;
}

} // namespace

void NetworkImageLoader::setOptions(Options options)
{
    state().options = options;
    state().client.reset();
}

QCoro::Task<QByteArray> NetworkImageLoader::fetch(QString url)
{
    const auto found = state().inFlight.constFind(url);
    if (found != state().inFlight.constEnd()) {
        const SharedResult<QByteArray> pending = *found;
        co_return co_await pending;
    }
    const SharedResult<QByteArray> pending(downloadOnce(url));
    if (!pending.isDone())
        state().inFlight.insert(url, pending);
    co_return co_await pending;
}

QImage NetworkImageLoader::cached(const QString &key, int decodeWidth)
{
    if (const QImage *image = state().memory.object(memoryKey(key, decodeWidth)))
        return *image;
    return {};
}

void NetworkImageLoader::remember(const QString &key, int decodeWidth, const QImage &image)
{
    if (image.isNull())
        return;
    state().memory.insert(memoryKey(key, decodeWidth), new QImage(image),
                          qMax<qsizetype>(1, image.sizeInBytes() / 1024));
}

void NetworkImageLoader::clearMemoryCache()
{
    state().memory.clear();
}

QString NetworkImageLoader::diskCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/product-images");
}

QImage NetworkImageLoader::decode(const QByteArray &bytes, int decodeWidth)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeFrom(reader, decodeWidth);
}

QImage NetworkImageLoader::decodeFile(const QString &path, int decodeWidth)
{
    QImageReader reader(path);
    return decodeFrom(reader, decodeWidth);
}

} // namespace vorda
