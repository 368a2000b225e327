#pragma once

#include "app/data/images/shared_result.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <chrono>
#include <coroutine>
#include <deque>
#include <optional>

namespace vorda {

class HttpClient;

// The older sources of product pictures, tried when the image service has none: the
// back office's Base64 image request, then its static folder of JPEG files.
//
// - A GUID the older sources gave nothing for is not asked again while its miss is recent
//   (300 s); the same holds for a GUID whose image-service address failed.
// - Callers of the same GUID share one pending fetch.
// - At most four fetches run at once; the others wait in arrival order.
// Nothing here fails: a missing picture is none.
class ProductImageFallback {
public:
    struct Options {
        std::chrono::milliseconds missLifetime = std::chrono::seconds(300);
        int maxConcurrent = 4;
        std::chrono::milliseconds connectTimeout = std::chrono::seconds(5);
        std::chrono::milliseconds receiveTimeout = std::chrono::seconds(15);
    };
    static const Options &options();
    // Replaces the options (tests shorten the times); the HTTP client is made again.
    static void setOptions(Options options);

    static bool isV2Missing(const QString &guid);
    static void markV2Missing(const QString &guid);

    // The picture's bytes from the older sources, or none. An id not shaped like a GUID
    // gives none without a request.
    static QCoro::Task<std::optional<QByteArray>> fetchLegacy(QString guid);

    // Forgets every remembered miss and the fetches in flight (those still running finish
    // for their callers but record nothing). The waiting queue and the running count stay.
    static void reset();

    // How many fetches are running now.
    static int running();

private:
    static QCoro::Task<std::optional<QByteArray>> limited(QString guid, quint64 generation);
    static QCoro::Task<std::optional<QByteArray>> fetch(QString guid);
    static QCoro::Task<std::optional<QByteArray>> fetchFromApi(QString guid);
    static QCoro::Task<std::optional<QByteArray>> fetchStatic(QString url);
    static const HttpClient &client();
};

} // namespace vorda
