#pragma once

#include "app/core/http/http_request.h"

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <unordered_map>

class QSocketNotifier;

namespace vorda::http_detail {

class CurlMultiDriver;

// One libcurl transfer: its easy handle, what it sends and what comes back.
class CurlTransfer {
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    CURL *easy() const { return m_easy; }

    // Kept alive here for as long as curl may read them.
    QByteArray url;
    QByteArray uploadBody;
    curl_slist *headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Counted from the moment the connection is ready to carry the request.
    std::optional<std::chrono::milliseconds> receiveLimit;

    // What came back.
    HttpHeaders replyHeaders;
    QByteArray replyBody;
    CURLcode code = CURLE_OK;
    bool cancelled = false;
    bool receiveTimedOut = false;
    // curl tried to send the request a second time (see connectionReady) and was stopped.
    bool resendRefused = false;
    bool done = false;
    std::coroutine_handle<> waiter;

private:
    friend class CurlMultiDriver;
    static int connectionReady(void *transfer, char *, char *, int, int);

    CURL *m_easy;
    CurlMultiDriver *m_driver = nullptr;
    std::unique_ptr<QTimer> m_receiveClock;
    bool m_requestSent = false;
};

// libcurl's multi-socket interface run by the Qt event loop: a QSocketNotifier for each
// socket curl watches and one single-shot timer, no threads. Finished transfers resume
// their coroutine from a queued call, so no caller code ever runs inside a curl callback.
class CurlMultiDriver : public QObject {
public:
    CurlMultiDriver();
    ~CurlMultiDriver() override;

    // The transfer must stay alive until it is done.
    void start(CurlTransfer *transfer);
    // Ends a running transfer as cancelled.
    void abort(CurlTransfer *transfer);
    // Ends a running transfer as it stands (its flags say why).
    void stop(CurlTransfer *transfer);
    // Stops everything; called before the driver is deleted later.
    void shutdown();

    struct Awaiter {
        CurlTransfer *transfer;
        bool await_ready() const noexcept { return transfer->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { transfer->waiter = handle; }
        void await_resume() const noexcept {}
    };
    static Awaiter finished(CurlTransfer *transfer) { return Awaiter{transfer}; }

private:
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int socketCallback(CURL *easy, curl_socket_t socket, int what, void *driver,
                              void *socketData);
    static int timerCallback(CURLM *multi, long timeoutMs, void *driver);

    void watch(curl_socket_t socket, int what);
    void setNotifier(QSocketNotifier *&notifier, curl_socket_t socket, bool wanted, bool read);
    void act(curl_socket_t socket, int events);
    void collectFinished();
    void finish(CurlTransfer *transfer);

    CURLM *m_multi = nullptr;
    QTimer m_timer;
    std::unordered_map<curl_socket_t, Watch> m_watches;
    std::unordered_map<CURL *, CurlTransfer *> m_running;
};

} // namespace vorda::http_detail
