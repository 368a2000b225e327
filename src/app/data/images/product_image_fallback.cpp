/*
 * Fetches product pictures from two older sources and remembers the GUIDs that gave nothing. A
 * request goes from fetchLegacy through limited, which holds one of the places, to fetch, which
 * tries the API and then a static address. The misses, shared fetches, waiting queue and HTTP
 * client live in one State made on first use. It has no locks, so callers must stay on one thread.
 * Resuming a coroutine runs it on the spot, so limited finishes its bookkeeping before it frees
 * its place.
 */
#include "app/data/images/product_image_fallback.h"

#include "app/core/http/http_client.h"
#include "app/core/store/client_memory.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/data/images/image_repository.h"
#include "app/data/session/session_reset_order.h"
#include "records/json_record.h"
#include "records/json_text.h"

#include <deque>
#include <memory>

namespace vorda {

namespace {

const QString kTag = QStringLiteral("ProductImageFallback");

struct State {
    ProductImageFallback::Options options;
    QHash<QString, QDateTime> v2MissingAt;
    QHash<QString, QDateTime> legacyMissingAt;
    QHash<QString, SharedResult<std::optional<QByteArray>>> inFlight;
    // Holds suspended coroutines that only releasePlace resumes. Emptying the queue would leave
    // those fetches, and the callers awaiting them, suspended for good, which is why reset leaves
    // it alone.
    std::deque<std::coroutine_handle<>> waiting;
    int running = 0;
    // Moves on at every reset, so fetches started before it record nothing after it.
    quint64 generation = 0;
    std::unique_ptr<HttpClient> client;
};

State &state()
{
    // Registering inside the static's initialiser ties the session reset to first use and makes it
    // happen once.
    static State s = [] {
        registerSessionReset(SessionResetOrder::imageFallback, &ProductImageFallback::reset);
        return State();
    }();
    return s;
}

bool isRecent(const QHash<QString, QDateTime> &misses, const QString &guid)
{
    const auto found = misses.constFind(guid);
    if (found == misses.constEnd())
        return false;
    // An old miss is not removed here; it just stops counting and is overwritten by the next one.
    // With a lifetime of 300000 ms, a miss 299999 ms old is recent and one of exactly 300000 ms is
    // not.
    return found->msecsTo(QDateTime::currentDateTimeUtc()) < state().options.missLifetime.count();
}

// Waits for a free place among the running fetches.
struct FreePlace {
    bool await_ready() const noexcept { return state().running < state().options.maxConcurrent; }
    void await_suspend(std::coroutine_handle<> waiter) { state().waiting.push_back(waiter); }
    void await_resume() const noexcept {}
};

// Lets the first waiting fetch take the place just freed.
void releasePlace()
{
    // The count drops before the check, otherwise a full house would never let a waiter in: with 4
    // of 4 running it becomes 3, and the front waiter resumes and raises it to 4 again. The waiter
    // is popped before resume because the resumed fetch can itself reach this function.
    --state().running;
    if (!state().waiting.empty() && state().running < state().options.maxConcurrent) {
        std::coroutine_handle<> next = state().waiting.front();
        state().waiting.pop_front();
        next.resume();
    }
}

std::optional<QString> trimmedSetting(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString text = value->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

const ProductImageFallback::Options &ProductImageFallback::options()
{
    return state().options;
}

void ProductImageFallback::setOptions(Options options)
{
    state().options = options;
    // The client keeps the timeouts it was built with, so it is dropped here and client() builds
    // the next one from the new options.
    state().client.reset();
}

const HttpClient &ProductImageFallback::client()
{
    if (!state().client) {
        // The base address stays empty because both requests put a complete address into
        // request.path.
        state().client = std::make_unique<HttpClient>(HttpClientOptions{
            .baseUrl = {},
            .connectTimeout = state().options.connectTimeout,
            .receiveTimeout = state().options.receiveTimeout,
        });
    }
    return *state().client;
}

bool ProductImageFallback::isV2Missing(const QString &guid)
{
    return isRecent(state().v2MissingAt, guid);
}

void ProductImageFallback::markV2Missing(const QString &guid)
{
    state().v2MissingAt.insert(guid, QDateTime::currentDateTimeUtc());
}

int ProductImageFallback::running()
{
    return state().running;
}

void ProductImageFallback::reset()
{
    state().v2MissingAt.clear();
    state().legacyMissingAt.clear();
    state().inFlight.clear();
    // The running count is not zeroed: fetches started before the reset still call releasePlace,
    // and each would then take the count below its true value.
    ++state().generation;
}

QCoro::Task<std::optional<QByteArray>> ProductImageFallback::fetchLegacy(QString guid)
{
    // A refused id is not recorded as a miss and never takes a place.
    if (!ImageSource::isGuid(guid)) {
        debugLog(kTag, QStringLiteral("refused a picture id that is not a GUID"));
        co_return std::nullopt;
    }
    if (isRecent(state().legacyMissingAt, guid))
        co_return std::nullopt;
    const auto found = state().inFlight.constFind(guid);
    if (found != state().inFlight.constEnd()) {
        // The handle is copied out of the hash because limited removes the entry before this
        // caller resumes, which would leave the iterator dangling.
        const SharedResult<std::optional<QByteArray>> pending = *found;
        co_return co_await pending;
    }
    // The task starts running as it is created, up to its first real suspension, so limited may
    // already have finished and removed its entry by the next line.
    const SharedResult<std::optional<QByteArray>> pending(limited(guid, state().generation));
    // A fetch that ended at once (a recorded miss found on the way) is not in flight.
    if (!pending.isDone())
        state().inFlight.insert(guid, pending);
    co_return co_await pending;
}

QCoro::Task<std::optional<QByteArray>> ProductImageFallback::limited(QString guid, quint64 generation)
{
    // A fetch counts as running only once it is past this wait. Nothing may suspend between the
    // wait and the increment, or another fetch could take the same place.
    co_await FreePlace{};
    ++state().running;
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await fetch(guid);
    } catch (...) {
        debugLog(kTag, describeException(std::current_exception()));
        bytes.reset();
    }
    // After a reset the same GUID may already have a new fetch in flight. Without this check an
    // older fetch would remove that entry and write its own miss into the new session.
    if (generation == state().generation) {
        state().inFlight.remove(guid);
        if (bytes && !bytes->isEmpty())
            state().legacyMissingAt.remove(guid);
        else
            state().legacyMissingAt.insert(guid, QDateTime::currentDateTimeUtc());
    }
    // Comes after the tables are updated, because the next waiter runs inside this call and must
    // see them complete.
    releasePlace();
    if (bytes && bytes->isEmpty())
        bytes.reset();
    co_return bytes;
}

QCoro::Task<std::optional<QByteArray>> ProductImageFallback::fetch(QString guid)
{
    // The API swallows its own failures, so a missing setting, a bad reply or a network error all
    // lead on to the static address. An exception from ImageRepository::source instead ends in
    // limited, which logs it and records a miss.
    if (std::optional<QByteArray> bytes = co_await fetchFromApi(guid))
        co_return bytes;
    const std::optional<ImageSource> source = co_await ImageRepository::source();
    if (!source)
        co_return std::nullopt;
    const std::optional<QString> url = source->legacyStaticUrl(guid);
    if (!url)
        co_return std::nullopt;
    co_return co_await fetchStatic(*url);
}

QCoro::Task<std::optional<QByteArray>> ProductImageFallback::fetchFromApi(QString guid)
{
    std::optional<QString> base;
    std::optional<QString> token;
    try {
        base = trimmedSetting(co_await ClientMemory::read(ClientKeys::baseUrl));
        token = trimmedSetting(co_await ClientMemory::read(ClientKeys::token));
    } catch (...) {
        debugLog(kTag, describeException(std::current_exception()));
        co_return std::nullopt;
    }
    if (!base || !token)
        co_return std::nullopt;

    HttpRequest request;
    request.method = HttpMethod::get;
    request.path = trimSlashes(*base) + QStringLiteral("/sistema/imagem/buscaImagem");
    request.query = {{QStringLiteral("Guid"), guid}};
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    request.setHeader("Accept", "application/json");
    try {
        const HttpReply reply = co_await client().send(request);
        const records::Json body = records::parseJson(reply.body);
        if (!body.is_object())
            co_return std::nullopt;
        // "Data" is looked up only when "data" is absent; a "data" that is null or not text gives
        // none without trying the other spelling.
        auto member = body.find("data");
        if (member == body.end())
            member = body.find("Data");
        if (member == body.end() || !member->is_string())
            co_return std::nullopt;
        const std::string text = member->get<std::string>();
        if (text.empty())
            co_return std::nullopt;
        // By default Qt skips characters that are not Base64 and returns whatever is left; this
        // option makes such text fail instead of yielding damaged picture bytes.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            co_return std::nullopt;
        co_return decoded.decoded;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> ProductImageFallback::fetchStatic(QString url)
{
    HttpRequest request;
    request.method = HttpMethod::get;
    request.path = url;
    try {
        const HttpReply reply = co_await client().send(request);
        if (reply.body.isEmpty())
            co_return std::nullopt;
        co_return reply.body;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace vorda
