/*
 * Answers the sign-in request from the store's state: the body's account is checked first, then
 * its identification is looked up among the operators, and the operator's "pessoaId" leads to the
 * person returned with a freshly built token. Nothing is written to the state, so signing in again
 * simply builds another token.
 */
#include "fakes/fake_back_office.h"

#include <QDateTime>

namespace vorda::fakes {

namespace {

// A token shaped as the back office's (header.payload.signature, base64url), valid for
// eight hours; the station reads only its expiry.
QString issueToken(qint64 personId)
{
    // Dropping the "=" padding and using the URL alphabet keeps each segment free of "+", "/" and
    // "=", as the JWT format requires.
    auto part = [](const Json &value) {
        return QByteArray::fromStdString(value.dump())
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    // "exp" counts seconds, not milliseconds: 8 * 3600 adds 28800 to the current time. "sub" is
    // the id as text, so 7 becomes "7".
    const Json payload{{"sub", std::to_string(personId)},
                       {"exp", QDateTime::currentSecsSinceEpoch() + 8 * 3600}};
    // The third segment is a fixed text, not computed from the other two.
    return QString::fromLatin1(part({{"alg", "HS256"}, {"typ", "JWT"}}) + '.' + part(payload)
                               + ".ZmFrZS1zaWduYXR1cmU");
}

} // namespace

// Sign-in: the account and an operator's identification give a token and his person.
void registerIdentificationRoutes(FakeBackOffice &office)
{
    office.addRoute("POST", QStringLiteral("/autenticar/identificacao"), [&office](const FakeRequest &request) {
        const Json body = request.json();
        const Json &backoffice = office.state()["backoffice"];
        // The object test must come first, since value() throws on JSON that is not an object.
        if (!body.is_object() || body.value("conta", Json()) != backoffice.value("conta", Json()))
            return FakeReply::json(400, {{"error", "Conta não encontrada."}});
        for (const Json &operador : backoffice.value("operadores", Json::array())) {
            if (operador.value("identificacao", Json()) != body.value("identificacao", Json()))
                continue;
            // An operator whose "pessoaId" matches no person does not end the search; the outer
            // loop goes on, and without a later match the reply is the same 400 as for an unknown
            // identification.
            for (const Json &person : office.state()["pessoas"]) {
                if (person.value("id", Json()) == operador.value("pessoaId", Json()))
                    return FakeReply::data({{"accessToken", issueToken(person["id"].get<qint64>()).toStdString()},
                                            {"usuario", person}});
            }
        }
        return FakeReply::json(400, {{"error", "Identificação não encontrada."}});
    });
}

} // namespace vorda::fakes
