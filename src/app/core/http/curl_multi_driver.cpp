/*
 * Runs curl transfers on the Qt event loop without blocking. curl tells the driver through
 * callbacks which sockets and what time-out to watch; socket notifiers and one timer then call
 * act(), which lets curl work and collects what has ended. A transfer ends through finish(),
 * whether it completed, was stopped or could not start, and its waiting coroutine is resumed later
 * from the event loop. The driver keeps raw pointers to running transfers, so a transfer must stay
 * alive and in place until it is done.
 */
#include "app/core/http/curl_multi_driver.h"

#include <QSocketNotifier>

#include <mutex>
#include <utility>

namespace vorda::http_detail {

namespace {

size_t writeBody(char *data, size_t size, size_t count, void *target)
{
    // curl may deliver the body in many pieces, so each is appended. Returning a count other than
    // the one received would make curl fail the transfer.
    static_cast<CurlTransfer *>(target)->replyBody.append(data, qsizetype(size * count));
    return size * count;
}

size_t writeHeader(char *data, size_t size, size_t count, void *target)
{
    auto *transfer = static_cast<CurlTransfer *>(target);
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    // A new status line (an interim 1xx reply) starts the headers over.
    if (line.startsWith("HTTP/")) {
        transfer->replyHeaders.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        transfer->replyHeaders.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return size * count;
}

void initCurlOnce()
{
    static std::once_flag once;
    // curl's global set-up has to come before other curl calls. Transfers and the driver both ask
    // for it, in whichever order they are created.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

CurlTransfer::CurlTransfer()
{
    initCurlOnce();
    m_easy = curl_easy_init();
    // curl keeps this address and that of the error buffer, so the object must not move while the
    // handle exists.
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &writeHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    // Keeps curl from using signals, which would affect the whole process.
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &CurlTransfer::connectionReady);
    curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, this);
}

int CurlTransfer::connectionReady(void *data, char *, char *, int, int)
{
    // Called by curl once the connection is up (or reused), before the request goes out:
    // from here on the receive time-out runs.
    auto *transfer = static_cast<CurlTransfer *>(data);
    // A second call is curl sending the request again on a new connection, after a kept
    // connection it reused died without a reply. The server may have read and acted on
    // the first send, so nothing goes twice: the transfer ends as a connection failure.
    if (std::exchange(transfer->m_requestSent, true)) {
        // curl reports the refusal as an abort by callback; this flag records the actual reason.
        transfer->resendRefused = true;
        return CURL_PREREQFUNC_ABORT;
    }
    // One clock serves the whole reply and is not restarted when data arrives. Without a limit no
    // clock is made.
    if (transfer->receiveLimit && transfer->m_driver && !transfer->m_receiveClock) {
        auto *driver = transfer->m_driver;
        transfer->m_receiveClock = std::make_unique<QTimer>();
        transfer->m_receiveClock->setSingleShot(true);
        QObject::connect(transfer->m_receiveClock.get(), &QTimer::timeout, driver, [driver, transfer] {
            transfer->receiveTimedOut = true;
            // This runs from the event loop, outside curl's callbacks, so removing the handle is
            // allowed here. The flag set before it tells a time-out from a cancellation.
            driver->stop(transfer);
        });
        transfer->m_receiveClock->start(*transfer->receiveLimit);
    }
    return CURL_PREREQFUNC_OK;
}

CurlTransfer::~CurlTransfer()
{
    // The handle refers to the header list, so it goes first. It must already have left the
    // driver, which would otherwise keep a dangling pointer.
    curl_easy_cleanup(m_easy);
    curl_slist_free_all(headerList);
}

CurlMultiDriver::CurlMultiDriver()
{
    initCurlOnce();
    m_multi = curl_multi_init();
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMultiDriver::socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMultiDriver::timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    // When curl's time-out expires there is no socket to report, and CURL_SOCKET_TIMEOUT tells
    // curl so.
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMultiDriver::~CurlMultiDriver()
{
    shutdown();
}

void CurlMultiDriver::shutdown()
{
    // A second call does nothing, so the destructor may follow an explicit shutdown.
    if (!m_multi)
        return;
    // The order matters: handles leave the multi handle before it is cleaned up, as curl requires,
    // and notifiers go while their sockets are still known.
    m_timer.stop();
    for (auto &[easy, transfer] : m_running)
        curl_multi_remove_handle(m_multi, easy);
    m_running.clear();
    for (auto &[socket, watch] : m_watches) {
        setNotifier(watch.read, socket, false, true);
        setNotifier(watch.write, socket, false, false);
    }
    m_watches.clear();
    // The callbacks are cleared first so that cleanup, which closes connections, cannot call back
    // and create new watches. The null pointer afterwards makes a late act() harmless and a later
    // start() fail at once.
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, nullptr);
    curl_multi_cleanup(m_multi);
    m_multi = nullptr;
}

void CurlMultiDriver::start(CurlTransfer *transfer)
{
    if (!m_multi) {
        // A failed start ends like any other transfer, with a code and finish(), so the caller
        // needs no separate path.
        transfer->code = CURLE_FAILED_INIT;
        finish(transfer);
        return;
    }
    const CURLMcode added = curl_multi_add_handle(m_multi, transfer->easy());
    if (added != CURLM_OK) {
        transfer->code = CURLE_FAILED_INIT;
        qstrncpy(transfer->errorBuffer, curl_multi_strerror(added), CURL_ERROR_SIZE);
        finish(transfer);
        return;
    }
    // Set before the event loop lets curl go on, since connectionReady needs the driver to start
    // the receive clock.
    transfer->m_driver = this;
    m_running.emplace(transfer->easy(), transfer);
}

void CurlMultiDriver::abort(CurlTransfer *transfer)
{
    // A finished transfer is left alone, so a late abort does not mark a completed reply as
    // cancelled.
    if (transfer->done)
        return;
    transfer->cancelled = true;
    stop(transfer);
}

void CurlMultiDriver::stop(CurlTransfer *transfer)
{
    if (transfer->done)
        return;
    // Only a handle that is still registered is removed; after a shutdown the map is empty and
    // just finish() remains.
    if (m_running.erase(transfer->easy()) > 0 && m_multi)
        curl_multi_remove_handle(m_multi, transfer->easy());
    finish(transfer);
}

int CurlMultiDriver::socketCallback(CURL *, curl_socket_t socket, int what, void *driver, void *)
{
    static_cast<CurlMultiDriver *>(driver)->watch(socket, what);
    return 0;
}

int CurlMultiDriver::timerCallback(CURLM *, long timeoutMs, void *driver)
{
    auto *self = static_cast<CurlMultiDriver *>(driver);
    // Never act from inside curl: the timer fires from the event loop, even for 0 ms.
    if (timeoutMs < 0)
        self->m_timer.stop();
    else
        self->m_timer.start(int(timeoutMs));
    return 0;
}

void CurlMultiDriver::watch(curl_socket_t socket, int what)
{
    // Creates an empty entry for a new socket. A change from CURL_POLL_OUT to CURL_POLL_INOUT
    // keeps the write notifier and adds the read one.
    Watch &watch = m_watches[socket];
    const bool read = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool write = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    setNotifier(watch.read, socket, read, true);
    setNotifier(watch.write, socket, write, false);
    // CURL_POLL_REMOVE makes both flags false, so both notifiers were released above before the
    // entry goes.
    if (what == CURL_POLL_REMOVE)
        m_watches.erase(socket);
}

void CurlMultiDriver::setNotifier(QSocketNotifier *&notifier, curl_socket_t socket, bool wanted,
                                  bool read)
{
    if (wanted && !notifier) {
        notifier = new QSocketNotifier(qintptr(socket),
                                       read ? QSocketNotifier::Read : QSocketNotifier::Write, this);
        const int events = read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
        connect(notifier, &QSocketNotifier::activated, this,
                [this, socket, events] { act(socket, events); });
    } else if (!wanted && notifier) {
        // It may be the notifier whose signal is being delivered right now.
        notifier->setEnabled(false);
        notifier->disconnect(this);
        notifier->deleteLater();
        // The pointer is a reference to the watch's field, so clearing it lets a later call create
        // a new notifier.
        notifier = nullptr;
    }
}

void CurlMultiDriver::act(curl_socket_t socket, int events)
{
    if (!m_multi)
        return;
    int running = 0;
    curl_multi_socket_action(m_multi, socket, events, &running);
    // Runs after curl has returned, because handles must not be removed from within its callbacks.
    collectFinished();
}

void CurlMultiDriver::collectFinished()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Both values are copied now because the message does not survive the removal of the
        // handle below.
        CURL *easy = message->easy_handle;
        const CURLcode code = message->data.result;
        auto found = m_running.find(easy);
        if (found == m_running.end())
            continue;
        CurlTransfer *transfer = found->second;
        // Out of the map before finish(), so a later stop() cannot remove the handle a second
        // time.
        m_running.erase(found);
        curl_multi_remove_handle(m_multi, easy);
        transfer->code = code;
        finish(transfer);
    }
}

void CurlMultiDriver::finish(CurlTransfer *transfer)
{
    transfer->done = true;
    if (transfer->m_receiveClock)
        transfer->m_receiveClock->stop();
    // The waiter is taken out, so it resumes at most once. The queued call lets start(), stop() or
    // act() return first, since the resumed code may destroy the transfer or start another; it
    // captures only the waiter for that reason.
    if (auto waiter = std::exchange(transfer->waiter, {}))
        QMetaObject::invokeMethod(this, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

} // namespace vorda::http_detail
