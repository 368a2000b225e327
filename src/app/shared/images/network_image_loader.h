#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QString>

#include <chrono>

namespace vorda {

// Pictures from the network and from files, decoded at the width they are shown at.
//
// Network pictures are kept in a disk cache under the cache folder (file names are a hash
// of the address, so no address reaches the file system) and decoded pictures in a memory
// cache shared by every tile that shows the same picture at the same width. Callers of the
// same address share one request. Only bodies that decode as a picture are stored: a
// maintenance page answered with 200 must not stand for the picture for days. Files are
// read and pictures decoded off the UI thread.
class NetworkImageLoader {
public:
    struct Options {
        std::chrono::milliseconds connectTimeout = std::chrono::seconds(10);
        std::chrono::milliseconds receiveTimeout = std::chrono::seconds(30);
        // Disk entries older than this are fetched again.
        std::chrono::hours diskLifetime = std::chrono::hours(24 * 7);
    };
    static void setOptions(Options options);

    // The picture's bytes, from the disk cache or the network. Throws when the address
    // answers with a failure, no reply, or a body that is no picture.
    static QCoro::Task<QByteArray> fetch(QString url);
    // fetch, decoded at decodeWidth off the UI thread; a null image when the bytes are no
    // picture after all.
    static QCoro::Task<QImage> fetchDecoded(QString url, int decodeWidth);
    // A picture file read and decoded off the UI thread; a null image when it cannot be
    // read or is no picture.
    static QCoro::Task<QImage> loadFile(QString path, int decodeWidth);
    // decode, off the UI thread.
    static QCoro::Task<QImage> decodeInBackground(QByteArray bytes, int decodeWidth);

    // A decoded picture from the memory cache; a null image when it is not there.
    static QImage cached(const QString &key, int decodeWidth);
    static void remember(const QString &key, int decodeWidth, const QImage &image);
    // Empties the memory cache (the disk cache stays).
    static void clearMemoryCache();
    // The folder of the disk cache.
    static QString diskCacheFolder();

    // Decodes at most decodeWidth wide, keeping the aspect; a null image when the bytes
    // are no picture.
    static QImage decode(const QByteArray &bytes, int decodeWidth);
    // Whether the bytes decode as a picture.
    static bool isPicture(const QByteArray &bytes);
};

} // namespace vorda
