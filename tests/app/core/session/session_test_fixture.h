#pragma once

// What the access-layer and session tests share: a fresh store, the fake back office with
// a sign-in route, the access layer bound to it, and JWTs made here.

#include "app/core/access/app_client_provider.h"
#include "app/core/http/http_client.h"
#include "app/core/services/service_registry.h"
#include "app/core/session/vorda_api_interceptor.h"
#include "app/core/session/vorda_session.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/store.h"
#include "fakes/fake_back_office.h"
#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QDateTime>

#include <chrono>
#include <memory>
#include <optional>

namespace vorda::test {

// An unsigned JWT whose payload holds `exp` (none: no expiry) and a subject.
inline QString makeJwt(std::optional<qint64> exp, const QString &subject = QStringLiteral("7"))
{
    const auto part = [](const fakes::Json &json) {
        return QByteArray::fromStdString(json.dump())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    fakes::Json payload{{"sub", subject.toStdString()}};
    if (exp)
        payload["exp"] = *exp;
    return QString::fromLatin1(part({{"alg", "HS256"}, {"typ", "JWT"}}) + '.' + part(payload)
                               + ".c2lnbmF0dXJl");
}

inline QString liveJwt(const QString &subject = QStringLiteral("7"))
{
    return makeJwt(QDateTime::currentSecsSinceEpoch() + 8 * 3600, subject);
}

// POST /autenticar/identificacao: the operator whose identification the body names gets
// `token` (a fresh live token for each call when empty) and his person record.
inline void addSignInRoute(fakes::FakeBackOffice &office, QString token = {})
{
    office.addRoute("POST", QStringLiteral("/autenticar/identificacao"),
                    [&office, token](const fakes::FakeRequest &request) {
                        const fakes::Json body = request.json();
                        const fakes::Json &backoffice = office.state()["backoffice"];
                        if (!body.is_object() || body.value("conta", fakes::Json()) != backoffice["conta"])
                            return fakes::FakeReply::json(400, {{"error", "Conta inválida"}});
                        for (const fakes::Json &operador : backoffice["operadores"]) {
                            if (operador["identificacao"] != body.value("identificacao", fakes::Json()))
                                continue;
                            for (const fakes::Json &person : office.state()["pessoas"]) {
                                if (person["id"] == operador["pessoaId"]) {
                                    const QString issued = token.isEmpty()
                                        ? liveJwt(QString::number(person["id"].get<qint64>()))
                                        : token;
                                    return fakes::FakeReply::data(
                                        {{"accessToken", issued.toStdString()}, {"usuario", person}});
                                }
                            }
                        }
                        return fakes::FakeReply::json(400, {{"error", "Identificação inválida"}});
                    });
}

struct ClientTimeouts {
    std::optional<std::chrono::milliseconds> connect = std::chrono::seconds(10);
    std::optional<std::chrono::milliseconds> receive = std::chrono::seconds(10);
};

// Registers an AppClientProvider whose main client goes to `baseUrl` with the session
// interceptor (and the given authoriser), as AppBinds does, with test time-outs.
inline std::shared_ptr<AppClientProvider> bindAccessLayer(
    const QString &baseUrl, ClientTimeouts timeouts = {},
    VordaApiInterceptor::AuthorizationRequester authoriser = {})
{
    HttpClient main({.baseUrl = baseUrl,
                     .connectTimeout = timeouts.connect,
                     .receiveTimeout = timeouts.receive});
    main.addInterceptor(std::make_shared<VordaApiInterceptor>(std::move(authoriser)));
    HttpClient bare({.baseUrl = {}, .connectTimeout = timeouts.connect, .receiveTimeout = timeouts.receive});
    auto provider = std::make_shared<AppClientProvider>(main, bare);
    ServiceRegistry &registry = ServiceRegistry::instance();
    registry.unregister<AppClientProvider>();
    registry.unregister<HttpClient>();
    registry.registerSingleton<HttpClient>(std::make_shared<HttpClient>(main));
    registry.registerSingleton<AppClientProvider>(provider);
    return provider;
}

// A fresh store with the fake's address and account saved.
struct StationStore {
    ScopedAppData appData;

    explicit StationStore(const fakes::FakeBackOffice &office)
    {
        Store::initialize(appData.appDataPath());
        test::waitFor(ClientMemory::write(ClientKeys::baseUrl, office.baseUrl()));
        test::waitFor(ClientMemory::write(
            ClientKeys::conta,
            QString::fromStdString(office.state()["backoffice"]["conta"].get<std::string>())));
    }
    ~StationStore() { Store::closeAll(); }
};

} // namespace vorda::test
