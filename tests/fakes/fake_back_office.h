#pragma once

#include "records/json_record.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace vorda::fakes {

using records::Json;

// One request as the fake received it.
struct FakeRequest {
    QByteArray method;
    QString path;                          // percent-decoded
    QByteArray rawQuery;                   // as it came on the wire
    QList<QPair<QString, QString>> query;  // decoded, in order, repeated keys kept
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QMap<QString, QString> params;         // the "<name>" segments of the matched route
    quint16 peerPort = 0;                  // tells connections apart

    QByteArray header(QByteArrayView name) const;
    QStringList queryValues(const QString &key) const;
    // The body as JSON; null when it is empty or not JSON.
    Json json() const;
};

// What a route answers.
struct FakeReply {
    int status = 200;
    QByteArray body{};
    QByteArray contentType = "application/json; charset=utf-8";

    static FakeReply json(int status, const Json &value);
    // The back office's wrapper: {"data": value} with status 200.
    static FakeReply data(const Json &value);
};

// A scripted answer that replaces a route's own for the next requests to it.
struct FakeScript {
    enum class Mode {
        reply,          // answer with `reply` after `delay`
        neverReply,     // read the request and keep the connection silent
        dropAfterRead,  // read the request, then close the connection without a reply
        applyThenReply, // let the route apply its change, then answer `reply` instead of it
        applyThenDrop,  // let the route apply its change, then close the connection unanswered
        holdThenRoute,  // answer as the route does, but only after `delay`
    };
    Mode mode = Mode::reply;
    FakeReply reply{};
    std::chrono::milliseconds delay{0};
    // How many requests it serves; absent: all of them until clearScripts().
    std::optional<int> times = 1;
};

// The named faults a test may put on any route (see faultScript).
enum class FakeFault {
    status,         // a status with {"message": ...}
    hold,           // no reply at all: the client's receive time-out ends it
    applyThenDrop,  // apply the write, then close the connection unanswered
    dropUnapplied,  // read the request, then close the connection without applying it
    applyThen503,   // apply the write, then answer 503
    emptyData,      // {"data": []}
    malformed,      // a record the reader must refuse
};

// The script of a fault for the next request (`status` and `message` serve the status fault,
// `record` the malformed one: by default a list element whose id is a text).
FakeScript faultScript(FakeFault fault, int status = 400, const std::string &message = "Falha simulada",
                       const Json &record = Json());

// The fake back office: a real HTTP server on 127.0.0.1 with in-memory state seeded from
// the JSON fixtures in tests/fakes/data, routes registered by pattern, scripted answers and
// a log of every request.
class FakeBackOffice : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const FakeRequest &)>;

    explicit FakeBackOffice(QObject *parent = nullptr);
    ~FakeBackOffice() override;

    // Listens on 127.0.0.1; 0 picks a free port. Gives the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // A pattern is a path whose segments may be "<name>" placeholders, matched against one
    // decoded segment each ("/v2/estoque/produto/<id>"). A later registration of the same
    // method and pattern replaces the earlier one.
    void addRoute(const QByteArray &method, const QString &pattern, Handler handler);

    // Scripts answer before the route's handler, in the order they were added; a script
    // may also stand for a path that has no route.
    void script(const QByteArray &method, const QString &path, FakeScript script);
    void clearScripts();
    // The named fault for the next request to method and path (the path without its query).
    void fault(const QByteArray &method, const QString &path, FakeFault fault, int status = 400,
               const std::string &message = "Falha simulada");

    // The seeded state: one member per fixture file (file name without ".json").
    Json &state() { return m_state; }
    const Json &state() const { return m_state; }
    void resetState();

    const QList<FakeRequest> &requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QByteArray &method, const QString &path) const;
    // The client connections open now (a request the client gave up on closes its own).
    int openConnections() const;
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requestReceived(const vorda::fakes::FakeRequest &request);

private:
    class Server;
    struct Route {
        QByteArray method;
        QStringList segments;
        Handler handler;
    };
    struct PendingScript {
        QByteArray method;
        QString path;
        FakeScript script;
    };

    friend class Server;
    // Answers one request: the reply to write, or absent to write nothing (the script
    // then decides what happens to the connection).
    void handle(FakeRequest request, QTcpSocket *socket);
    std::optional<FakeScript> takeScript(const FakeRequest &request);
    FakeReply route(FakeRequest &request) const;

    std::unique_ptr<Server> m_server;
    quint16 m_port = 0;
    QList<Route> m_routes;
    QList<PendingScript> m_scripts;
    QList<FakeRequest> m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
    Json m_state;
};

// Whether the request carries a bearer token, as the routes behind sign-in ask.
bool hasBearer(const FakeRequest &request);
// The back office's answer to a request without a usable token.
FakeReply unauthorized();

// Gives a user group the rights of a cashier: billing, cancelling an item (with a
// supervisor's confirmation) and parking of his own, no discounts, nothing else, so that the
// other guarded steps ask for a supervisor. The demo's operator has every right; tests of
// the supervisor's prompt sign him in as such a cashier.
void giveCashierRights(FakeBackOffice &office, qint64 group = 3);

// Registers the back office's routes on a fake; new endpoint families add their
// registration function here.
void registerDefaultRoutes(FakeBackOffice &office);

} // namespace vorda::fakes
