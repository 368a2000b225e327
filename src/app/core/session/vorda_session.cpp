/*
 * Holds one session for the whole process: the token, the signed-in person and an epoch number
 * that tells one session from the next. A sign-in first ends the old session, reads the saved
 * server settings, posts the identification, validates the reply, and only then puts the new token
 * and person in place and moves the epoch. Ending a session empties memory in one go and then
 * waits while the stored keys are removed. signIn() compares the epoch it started with after its
 * waits, so a reply that arrives once the session has moved on ends in a failure instead of being
 * installed.
 */
#include "app/core/session/vorda_session.h"

#include "app/core/access/text_failure.h"
#include "app/core/http/http_client.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/client_memory.h"
#include "app/core/store/memory1.h"
#include "app/core/utils/debug_log.h"
#include "records/json_text.h"

#include <QDateTime>

#include <exception>
#include <map>
#include <vector>

namespace vorda {

namespace {

struct SessionState {
    std::optional<QString> token;
    std::optional<Pessoa> person;
};

SessionState &state()
{
    static SessionState session;
    return session;
}

const QString kSessionChanged = QStringLiteral("show-A sessão mudou. Entre novamente.");

// The message of a failed sign-in call, from what the back office answered.
QString signInFailureText(const HttpFailure &failure)
{
    // Decided before the body is looked at, so a server without this route gives the update advice
    // even when its 404 carries an error text.
    if (failure.status() == 404)
        return QStringLiteral("show-Atualize a API do Ledrano para habilitar o acesso seguro do Vorda.");
    if (failure.reply()) {
        // A body that does not parse becomes a null value, fails is_object() and so ends in the
        // general text, as does a failure without a reply.
        const records::Json reply =
            records::tryParseJson(failure.reply()->body).value_or(records::Json());
        if (reply.is_object()) {
            auto it = reply.find("error");
            // The capitalised member is tried only when "error" is missing or null. An "error"
            // holding a number, for example, gives the general text.
            if (it == reply.end() || it->is_null())
                it = reply.find("Error");
            if (it != reply.end() && it->is_string())
                return QStringLiteral("show-") + records::toQString(it->get<std::string>());
        }
    }
    return QStringLiteral("show-Não foi possível autenticar. Verifique a conexão e tente novamente.");
}

std::function<qint64()> &clock()
{
    static std::function<qint64()> now;
    return now;
}

// The registered resets by order; a multimap keeps equal orders in registration order.
std::multimap<int, std::function<void()>> &resets()
{
    static std::multimap<int, std::function<void()>> registered;
    return registered;
}

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

const std::optional<QString> &VordaSession::token()
{
    return state().token;
}

const std::optional<Pessoa> &VordaSession::person()
{
    return state().person;
}

// The epoch stays where it is, so work already running in this session still passes
// requireCurrent().
void VordaSession::setPerson(Pessoa person)
{
    state().person = std::move(person);
}

ValueNotifier<qint64> &VordaSession::changed()
{
    // Never destroyed: listeners may outlive the end of main.
    static auto *epoch = new ValueNotifier<qint64>(0);
    return *epoch;
}

void VordaSession::requireCurrent(qint64 epoch)
{
    if (epoch != VordaSession::epoch())
        throw TextFailure(kSessionChanged);
}

qint64 VordaSession::requireCompanyId()
{
    const std::optional<Empresa> &company = globalNotifier().selectedCompany();
    // The tests run left to right: the id is read only once both the company and its id are known
    // to be present. An id of 0 is refused like a missing one.
    if (!company || !company->id || *company->id <= 0)
        throw TextFailure(QStringLiteral("show-Selecione uma empresa autorizada para operar."));
    return *company->id;
}

bool VordaSession::tokenExpired(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // Whatever cannot be read counts as expired, so callers need no separate case for malformed
    // tokens. "a.b" has two parts and stops here.
    if (parts.size() != 3)
        return true;
    // The abort flag makes a stray character an error; without it Qt skips invalid characters and
    // would decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return true;
    const QByteArray &payloadText = decoded.decoded;
    const records::Json payload = records::tryParseJson(payloadText).value_or(records::Json());
    if (!payload.is_object())
        return true;
    const auto exp = payload.find("exp");
    if (exp == payload.end() || !exp->is_number())
        return true;
    // Read as a double, so a fractional expiry is accepted too. The second named by "exp" is still
    // valid: with exp 1000, a clock at 1000 answers false and at 1001 true.
    const double expiry = exp->get<double>();
    const qint64 now = clock() ? clock()() : QDateTime::currentSecsSinceEpoch();
    return double(now) > expiry;
}

void VordaSession::setClock(std::function<qint64()> secondsSinceEpoch)
{
    clock() = std::move(secondsSinceEpoch);
}

void VordaSession::clearNow()
{
    // Token and person go before the epoch moves, so a listener of changed() that looks at the
    // session finds it already empty.
    state().token.reset();
    state().person.reset();
    changed().setValue(epoch() + 1);

    // A copy: a reset may create (and so register) state of its own while they run, which
    // is empty already.
    const std::multimap<int, std::function<void()>> registered = resets();
    for (const auto &[order, reset] : registered)
        reset();

    GlobalNotifier &global = globalNotifier();
    // clearState() leaves the hot keys and the last home body alone, so they are emptied
    // separately here.
    global.clearKeyboardKeys();
    global.setLastHomeBody(std::nullopt);
    global.clearState();
}

void VordaSession::registerReset(int order, std::function<void()> reset)
{
    // Entries are never taken out and run at every clear, so whatever the function captures must
    // stay valid for as long as sessions can end.
    resets().emplace(order, std::move(reset));
}

QCoro::Task<void> VordaSession::clear()
{
    // Everything in memory goes before the first wait, so the session has ended for
    // everybody the moment clear() is called.
    clearNow();

    // QCoro tasks start when they are called, so the removals are all under way before the first
    // one is waited for.
    std::vector<QCoro::Task<void>> removals;
    removals.push_back(ClientMemory::remove(ClientKeys::token));
    removals.push_back(ClientMemory::remove(ClientKeys::usuario));
    removals.push_back(ClientMemory::remove(ClientKeys::senha));
    removals.push_back(Memory1::remove(Keys::employeeId));
    removals.push_back(Memory1::remove(Keys::employeeName));
    removals.push_back(Memory1::remove(Keys::employeeIdAccountId));
    removals.push_back(Memory1::remove(Keys::companyId));
    removals.push_back(Memory1::remove(Keys::currentFastCashId));
    std::exception_ptr firstFailure;
    for (QCoro::Task<void> &removal : removals) {
        // One failed removal must not keep the others from being awaited. The first failure is
        // kept and thrown after the loop; later ones are dropped.
        try {
            co_await std::move(removal);
        } catch (...) {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

QCoro::Task<Pessoa> VordaSession::signIn(QString identificacao, SignInTimeouts timeouts)
{
    // clear() has already moved the epoch when it returns its task, so the next line captures the
    // epoch of this attempt. Capturing it after the wait could pick up a session change made in
    // the meantime. Starting from epoch 4, the clear makes it 5 and a successful sign-in makes it
    // 6.
    QCoro::Task<void> clearing = clear();
    const qint64 epoch = VordaSession::epoch();
    co_await std::move(clearing);
    requireCurrent(epoch);

    const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    const std::optional<QString> conta = co_await ClientMemory::read(ClientKeys::conta);
    requireCurrent(epoch);
    if (isBlank(baseUrl) || isBlank(conta))
        throw TextFailure(QStringLiteral("show-Configure o servidor antes de entrar."));

    // A client of its own, without the session interceptor: there is no session yet.
    const HttpClient client({.baseUrl = *baseUrl,
                             .connectTimeout = timeouts.connect,
                             .receiveTimeout = timeouts.receive});
    HttpRequest request;
    request.method = HttpMethod::post;
    request.path = QStringLiteral("/autenticar/identificacao");
    request.setHeader("Content-Type", "application/json");
    const records::Json body{{"conta", records::toStdString(*conta)},
                             {"identificacao", records::toStdString(identificacao)}};
    request.body = records::jsonBytes(body);

    HttpReply reply;
    std::optional<QString> callFailure;
    // Only HTTP failures are turned into operator texts; any other exception leaves signIn()
    // unchanged.
    try {
        reply = co_await client.send(std::move(request));
    } catch (const HttpFailure &failure) {
        callFailure = signInFailureText(failure);
    }
    if (callFailure)
        throw TextFailure(*callFailure);
    // The call may have taken seconds. If another sign-in or clear ran meanwhile, this reply
    // belongs to an abandoned attempt and is not even parsed.
    requireCurrent(epoch);

    const records::Json parsed = records::tryParseJson(reply.body).value_or(records::Json());
    records::Json data;
    if (parsed.is_object() && parsed.contains("data"))
        data = parsed["data"];
    records::Json tokenValue;
    records::Json user;
    if (data.is_object()) {
        tokenValue = data.value("accessToken", records::Json());
        user = data.value("usuario", records::Json());
    }
    // Missing members arrive here as null, so this one test covers a body that is not JSON, a
    // reply without "data" and members of the wrong type.
    if (!tokenValue.is_string() || tokenValue.get<std::string>().empty() || !user.is_object())
        throw TextFailure(QStringLiteral("show-Resposta de autenticação inválida."));
    const QString token = records::toQString(tokenValue.get<std::string>());
    std::optional<Pessoa> read;
    try {
        read = Pessoa::fromJson(user);
    } catch (const std::exception &error) {
        // The operator gets the general text; which member was wrong is for the developer.
        debugLog(QStringLiteral("signIn"), QStringLiteral("unreadable person in the reply: ")
                                               + QString::fromUtf8(error.what()));
        throw TextFailure(QStringLiteral("show-Resposta de autenticação inválida."));
    }
    const Pessoa person = std::move(*read);
    if (!person.id || !person.grupoUsuarioId || !person.usuario || person.usuario->isEmpty())
        throw TextFailure(QStringLiteral("show-Funcionário sem usuário e grupo de acesso configurados."));
    if (tokenExpired(token))
        throw TextFailure(QStringLiteral("show-A autenticação retornou uma sessão expirada."));

    co_await ClientMemory::write(ClientKeys::token, token);
    requireCurrent(epoch);

    // There is no wait between the check above and the epoch move, so nothing else on this thread
    // can see a half-installed session. The epoch moves last, when its listeners can already read
    // the new token and person.
    state().token = token;
    state().person = person;
    changed().setValue(VordaSession::epoch() + 1);
    co_return person;
}

} // namespace vorda
