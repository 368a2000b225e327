/*
 * Answers HTTP requests on the local host from JSON held in memory. An incoming request is copied
 * out of Qt's type, logged and announced by signal; then a waiting script for its method and path
 * may replace, delay or withhold the answer, and otherwise the first matching route's handler
 * gives it. Handlers read and change one shared state object, loaded from the embedded fixtures.
 * Reloading that state leaves routes, scripts and the request log as they are.
 */
#include "fakes/fake_back_office.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QMetaEnum>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

// Resources of a static library are linked only when something names them.
static void initFakesResources()
{
    // The macro declares an external function, so it must be expanded outside any namespace; that
    // is why this helper stands above vorda::fakes.
    Q_INIT_RESOURCE(fakes);
}

namespace vorda::fakes {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

void writeReply(QTcpSocket *socket, const FakeReply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
        + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    // The length counts the bytes of the body, not its characters ("ç" is two in UTF-8). The
    // client needs it to find the end of a reply on a connection that stays open.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    out += reply.body;
    socket->write(out);
}

QList<QPair<QString, QString>> decodeQuery(const QByteArray &raw)
{
    QList<QPair<QString, QString>> items;
    // Splitting an empty array gives one empty part, which would show up as a pair with an empty
    // key.
    if (raw.isEmpty())
        return items;
    // Splitting comes before decoding, so that an encoded "%26" stays inside its value. Only the
    // first "=" of a part divides it: "a=b=c&d" gives ("a", "b=c") and ("d", "").
    for (const QByteArray &part : raw.split('&')) {
        const qsizetype equals = part.indexOf('=');
        const QByteArray key = equals < 0 ? part : part.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : part.mid(equals + 1);
        // "+" is kept as it is: the station encodes its pluses, and a test must see one
        // that was sent bare.
        items.append({QString::fromUtf8(QByteArray::fromPercentEncoding(key)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value))});
    }
    return items;
}

QStringList segmentsOf(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

QByteArray FakeRequest::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QStringList FakeRequest::queryValues(const QString &key) const
{
    QStringList values;
    for (const auto &[k, v] : query) {
        if (k == key)
            values.append(v);
    }
    return values;
}

Json FakeRequest::json() const
{
    if (body.isEmpty())
        return nullptr;
    // With exceptions turned off, the parser returns a discarded value on bad input. It becomes
    // null here, so handlers can refuse it with a plain type test such as is_object().
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    return parsed.is_discarded() ? Json(nullptr) : parsed;
}

FakeReply FakeReply::json(int status, const Json &value)
{
    FakeReply reply;
    reply.status = status;
    reply.body = QByteArray::fromStdString(value.dump());
    return reply;
}

FakeReply FakeReply::data(const Json &value)
{
    return json(200, Json{{"data", value}});
}

class FakeBackOffice::Server : public QAbstractHttpServer {
public:
    explicit Server(FakeBackOffice *office) : m_office(office) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        FakeRequest fake;
        // The enum key is spelled "Get"; upper case makes it equal to the methods stored by
        // addRoute() and script().
        fake.method = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>()
                                     .valueToKey(int(request.method())))
                          .toUpper();
        const QUrl url = request.url();
        fake.path = url.path(QUrl::FullyDecoded);
        fake.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
        fake.query = decodeQuery(fake.rawQuery);
        fake.headers = request.headers();
        fake.body = request.body();
        fake.peerPort = socket->peerPort();
        m_office->handle(std::move(fake), socket);
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    FakeBackOffice *m_office;
};

FakeBackOffice::FakeBackOffice(QObject *parent) : QObject(parent), m_server(new Server(this))
{
    initFakesResources();
    resetState();
    registerDefaultRoutes(*this);
}

// Defined here because destroying the unique_ptr needs the complete Server class, which the header
// only declares.
FakeBackOffice::~FakeBackOffice() = default;

quint16 FakeBackOffice::listen(quint16 port)
{
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port;
}

QString FakeBackOffice::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeBackOffice::addRoute(const QByteArray &method, const QString &pattern, Handler handler)
{
    const QStringList segments = segmentsOf(pattern);
    const QByteArray upper = method.toUpper();
    // Placeholder names count in the comparison: "/x/<id>" and "/x/<key>" are two routes, and the
    // one registered first wins. A replaced route moves to the end of the list, which matters
    // where patterns overlap.
    m_routes.removeIf([&](const Route &route) {
        return route.method == upper && route.segments == segments;
    });
    m_routes.append(Route{upper, segments, std::move(handler)});
}

void FakeBackOffice::script(const QByteArray &method, const QString &path, FakeScript script)
{
    // The path is later compared as it stands with the decoded request path, so it must hold real
    // segments ("/vendas/venda/7/pagamento"), not a "<id>" pattern.
    m_scripts.append(PendingScript{method.toUpper(), path, std::move(script)});
}

// Cases that set no mode keep Mode::reply. None of them touches `times`, so a fault serves one
// request and is then gone.
FakeScript faultScript(FakeFault fault, int status, const std::string &message, const Json &record)
{
    FakeScript script;
    switch (fault) {
    case FakeFault::status:
        script.reply = FakeReply::json(status, Json{{"message", message}});
        break;
    case FakeFault::hold:
        script.mode = FakeScript::Mode::neverReply;
        break;
    case FakeFault::applyThenDrop:
        script.mode = FakeScript::Mode::applyThenDrop;
        break;
    case FakeFault::dropUnapplied:
        script.mode = FakeScript::Mode::dropAfterRead;
        break;
    case FakeFault::applyThen503:
        script.mode = FakeScript::Mode::applyThenReply;
        script.reply = FakeReply::json(503, Json{{"message", "Serviço indisponível"}});
        break;
    case FakeFault::emptyData:
        script.reply = FakeReply::data(Json::array());
        break;
    case FakeFault::malformed:
        script.reply = FakeReply::data(
            Json::array({record.is_null() ? Json{{"id", "não é um número"}, {"orcamentoId", Json::array()}} : record}));
        break;
    }
    return script;
}

void FakeBackOffice::fault(const QByteArray &method, const QString &path, FakeFault fault, int status,
                           const std::string &message)
{
    script(method, path, faultScript(fault, status, message));
}

void FakeBackOffice::clearScripts()
{
    m_scripts.clear();
}

void FakeBackOffice::resetState()
{
    // Members added by tests or handlers go too, and references taken into the old state must not
    // be used afterwards.
    m_state = Json::object();
    const QDir dir(QStringLiteral(":/fakes/data"));
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("fake back office: cannot open fixture %s", qPrintable(name));
        const QByteArray text = file.readAll();
        // A broken fixture is a broken test set-up: stop loudly.
        Json value = Json::parse(text.constBegin(), text.constEnd());
        m_state[name.chopped(5).toStdString()] = std::move(value);
    }
}

QList<FakeRequest> FakeBackOffice::requestsTo(const QByteArray &method, const QString &path) const
{
    QList<FakeRequest> found;
    for (const FakeRequest &request : m_requests) {
        if (request.method == method.toUpper() && request.path == path)
            found.append(request);
    }
    return found;
}

// Finds the oldest script for this exact method and path and uses up one of its turns. With times
// = 2 the first call leaves 1, and the second reaches 0 and removes the entry. A script without
// `times` stays, so later ones for the same path are not reached.
std::optional<FakeScript> FakeBackOffice::takeScript(const FakeRequest &request)
{
    for (qsizetype i = 0; i < m_scripts.size(); ++i) {
        PendingScript &pending = m_scripts[i];
        if (pending.method != request.method || pending.path != request.path)
            continue;
        // Copied first, because removeAt() destroys the entry that `pending` refers to.
        FakeScript script = pending.script;
        if (pending.script.times && --*pending.script.times <= 0)
            m_scripts.removeAt(i);
        return script;
    }
    return std::nullopt;
}

FakeReply FakeBackOffice::route(FakeRequest &request) const
{
    const QStringList segments = segmentsOf(request.path);
    for (const Route &route : m_routes) {
        if (route.method != request.method || route.segments.size() != segments.size())
            continue;
        QMap<QString, QString> params;
        bool matches = true;
        for (qsizetype i = 0; i < segments.size() && matches; ++i) {
            const QString &part = route.segments[i];
            // A placeholder takes whatever segment stands in its place: "/vendas/venda/<id>"
            // against "/vendas/venda/7" sets params["id"] to "7". Other segments must be equal,
            // case included.
            if (part.startsWith(QLatin1Char('<')) && part.endsWith(QLatin1Char('>')))
                params.insert(part.mid(1, part.size() - 2), segments[i]);
            else
                matches = part == segments[i];
        }
        if (!matches)
            continue;
        request.params = params;
        // A handler that throws, for example on a JSON value of an unexpected type, gives a 500
        // with the error's text instead of letting the exception pass into Qt's code.
        try {
            return route.handler(request);
        } catch (const std::exception &error) {
            return FakeReply::json(500, Json{{"message", error.what()}});
        }
    }
    return FakeReply::json(404, Json{{"message", "Rota não encontrada: " + request.method.toStdString()
                                                     + " " + request.path.toStdString()}});
}

void giveCashierRights(FakeBackOffice &office, qint64 group)
{
    const auto right = [group](const char *routine, bool granted, Json confirm) {
        return Json{{"grupoUsuarioId", group}, {"tipo", "R"},      {"objeto", routine},  {"alterar", false},
                    {"incluir", false},        {"excluir", false}, {"liberar", granted}, {"confirmar", confirm}};
    };
    // Replaces the group's whole list, which is kept under the id as text ("3"); resetState()
    // drops the change.
    office.state()["backoffice"]["permissoes"][std::to_string(group)] =
        Json::array({right("FATVENDA", true, false), right("CANCITEMVENDA", true, true),
                     right("LIBDESCONTOVENDA", false, false), right("ESTACIONARVENDAPDV", true, nullptr)});
}

int FakeBackOffice::openConnections() const
{
    int open = 0;
    // A socket is known from its first request on, so a connection that has sent none is not
    // counted.
    for (const QPointer<QTcpSocket> &socket : m_sockets)
        open += socket && socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

void FakeBackOffice::handle(FakeRequest request, QTcpSocket *socket)
{
    m_sockets.removeIf([](const QPointer<QTcpSocket> &known) { return !known; });
    if (!m_sockets.contains(socket))
        m_sockets.append(socket);
    // Logged before any routing, so the stored copy and the signal's argument have empty `params`,
    // and requests that get no answer are in the log too.
    m_requests.append(request);
    Q_EMIT requestReceived(request);

    // Taken after the signal, so a slot called directly can still add a script for this very
    // request.
    const std::optional<FakeScript> script = takeScript(request);
    const QPointer<QTcpSocket> guarded(socket);
    if (script && script->mode == FakeScript::Mode::neverReply)
        return;
    // The handler runs for its effect on the state alone; its reply is thrown away.
    if (script && script->mode == FakeScript::Mode::applyThenDrop)
        route(request);
    if (script && (script->mode == FakeScript::Mode::dropAfterRead || script->mode == FakeScript::Mode::applyThenDrop)) {
        // After the server's own read handling has returned.
        QTimer::singleShot(0, socket, [guarded] {
            if (guarded)
                guarded->disconnectFromHost();
        });
        return;
    }
    if (script && script->mode == FakeScript::Mode::applyThenReply)
        route(request);
    // applyThenReply has already run the handler above and must not reach it again, or the change
    // would be applied twice.
    const bool routed = !script || script->mode == FakeScript::Mode::holdThenRoute;
    const FakeReply reply = routed ? route(request) : script->reply;
    const std::chrono::milliseconds delay = script ? script->delay : std::chrono::milliseconds(0);
    if (delay.count() <= 0) {
        writeReply(socket, reply);
        return;
    }
    // For holdThenRoute the handler has already run, so the state changes before the delay and
    // only the reply waits. The client may leave meanwhile: the timer does not fire for a
    // destroyed socket, and a closed one is not written to.
    QTimer::singleShot(delay, socket, [guarded, reply] {
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
            writeReply(guarded, reply);
    });
}

} // namespace vorda::fakes
