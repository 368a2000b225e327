/*
 * Gets picture bytes from a disk cache or the network and keeps decoded images in memory. fetch
 * joins a download already running for the address or starts downloadOnce, which wraps download
 * and takes the entry out of the in-flight table at the end. The memory cache is separate: fetch
 * and fetchDecoded neither read nor fill it, so callers use cached before and remember after. Disk
 * work and picture checks run through inBackground, but the shared State has no lock and is kept
 * out of those lambdas, so calls must come from one thread.
 */
#include "app/shared/images/network_image_loader.h"

#include "app/core/http/http_client.h"
#include "app/core/utils/in_background.h"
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
#include <optional>
#include <stdexcept>

namespace vorda {

namespace {

struct State {
    NetworkImageLoader::Options options;
    std::unique_ptr<HttpClient> client;
    // Keyed by address. An entry lasts until its downloadOnce ends, whether with bytes or with a
    // failure.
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
    // The timeouts are handed over only here, which is why setOptions drops the client: the next
    // request builds one with the new values.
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
    // The width is part of the key, so the same picture at 360 and at 120 takes two entries,
    // "a@360" and "a@120" for a key "a".
    return key + QLatin1Char('@') + QString::number(decodeWidth);
}

QImage decodeFrom(QImageReader &reader, int decodeWidth)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Only shrinks: 1000x500 at width 360 is read as 360x180, while a picture 300 wide keeps its
    // size. A width of zero or less turns scaling off. For a very flat picture such as 4000x5 the
    // integer division gives height 0, which qMax lifts to 1.
    if (decodeWidth > 0 && size.isValid() && size.width() > decodeWidth)
        reader.setScaledSize(QSize(decodeWidth, qMax(1, size.height() * decodeWidth / size.width())));
    return reader.read();
}

// A fresh disk copy that still decodes; a copy that does not is removed (an older
// station stored whatever came back).
std::optional<QByteArray> readDiskCopy(const QString &path, std::chrono::seconds lifetime)
{
    const QFileInfo info(path);
    // The age counts from the last write. With the default of 7 days a copy is stale from 604800
    // seconds on, and it stays on the disk until a new download replaces it.
    if (!info.exists() || info.lastModified().secsTo(QDateTime::currentDateTime()) >= lifetime.count())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    file.close();
    if (!NetworkImageLoader::isPicture(bytes)) {
        QFile::remove(path);
        return std::nullopt;
    }
    return bytes;
}

bool writeDiskCopy(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or
    // interrupted write leaves the earlier copy as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

QCoro::Task<QByteArray> download(QString url)
{
    const QString path = diskPath(url);
    const auto lifetime = std::chrono::duration_cast<std::chrono::seconds>(state().options.diskLifetime);
    // Path and lifetime are worked out beforehand and captured by value, so the background work
    // does not read the shared options.
    std::optional<QByteArray> stored = co_await inBackground([path, lifetime] { return readDiskCopy(path, lifetime); });
    if (stored)
        co_return *stored;

    HttpRequest request;
    request.path = url;
    const HttpReply reply = co_await client().send(request);
    const QByteArray body = reply.body;
    // Only a picture goes to the disk: anything else is a miss like a failed request.
    const bool picture = co_await inBackground([body] { return NetworkImageLoader::isPicture(body); });
    if (!picture)
        throw std::runtime_error("the image service answered with no picture");
    // The result is ignored on purpose of the caller's picture: when the write fails the bytes are
    // still returned, and a later fetch goes to the network again.
    co_await inBackground([path, body] { return writeDiskCopy(path, body); });
    co_return body;
}

QCoro::Task<QByteArray> downloadOnce(QString url)
{
    QByteArray bytes;
    std::exception_ptr failure;
    try {
        bytes = co_await download(url);
    } catch (...) {
        // Held back until the table entry is gone. Leaving at once would keep the failed request
        // in the table, and later fetches of this address would join it instead of trying again.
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
        // A copy, because downloadOnce removes the entry during the wait and the iterator would
        // then point at nothing.
        const SharedResult<QByteArray> pending = *found;
        co_return co_await pending;
    }
    const SharedResult<QByteArray> pending(downloadOnce(url));
    // The task may already be done here, and then its remove has run before this insert. Adding it
    // now would leave a finished entry that nothing takes out.
    if (!pending.isDone())
        state().inFlight.insert(url, pending);
    co_return co_await pending;
}

QImage NetworkImageLoader::cached(const QString &key, int decodeWidth)
{
    // Returns a copy rather than the pointer, since the cache owns the image and may delete it on
    // a later insert. QImage shares its pixels, so the copy is cheap.
    if (const QImage *image = state().memory.object(memoryKey(key, decodeWidth)))
        return *image;
    return {};
}

void NetworkImageLoader::remember(const QString &key, int decodeWidth, const QImage &image)
{
    if (image.isNull())
        return;
    // The cache takes ownership of the new image. A 360x360 picture at 4 bytes a pixel weighs
    // 518400 / 1024 = 506, so about 129 of them fit; one under a kilobyte still counts as 1, not
    // as free.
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

bool NetworkImageLoader::isPicture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // canRead only looks at how the data begins, so a body that passes is still decoded below to
    // catch one that is cut off or damaged.
    if (!reader.canRead())
        return false;
    // A small decode is enough to tell, and cheap where the format scales while decoding.
    const QSize size = reader.size();
    // A 1600x900 picture is tried at 16x9. Narrower ones, and those whose size is not known up
    // front, are decoded as they are.
    if (size.isValid() && size.width() > 16)
        reader.setScaledSize(QSize(16, qMax(1, size.height() * 16 / size.width())));
    return !reader.read().isNull();
}

QCoro::Task<QImage> NetworkImageLoader::decodeInBackground(QByteArray bytes, int decodeWidth)
{
    co_return co_await inBackground([bytes, decodeWidth] { return decode(bytes, decodeWidth); });
}

QCoro::Task<QImage> NetworkImageLoader::fetchDecoded(QString url, int decodeWidth)
{
    const QByteArray bytes = co_await fetch(url);
    co_return co_await decodeInBackground(bytes, decodeWidth);
}

QCoro::Task<QImage> NetworkImageLoader::loadFile(QString path, int decodeWidth)
{
    // Read whole first: the folder may be a network share, and a reader that seeks would
    // go back to it for every block.
    co_return co_await inBackground([path, decodeWidth] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QImage();
        return decode(file.readAll(), decodeWidth);
    });
}

} // namespace vorda
