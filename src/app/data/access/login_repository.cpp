/*
 * Reads what sign-in needs from the back office: the companies, and the operator's permissions,
 * person record and accounts. Each request method makes at most one request, checks the shape of
 * the reply and builds records from it. Permissions, person and signed-in companies go through the
 * registered client provider, and accounts through EndPoint. The public company list runs before a
 * session exists, so it builds its own HttpClient from the saved address and account. No state is
 * kept here between calls.
 */
#include "app/data/access/login_repository.h"

#include "app/core/access/app_client_provider.h"
#include "app/core/access/end_point.h"
#include "app/core/access/text_failure.h"
#include "app/core/http/http_client.h"
#include "app/data/products/product_pricing.h"
#include "app/core/services/service_registry.h"
#include "app/core/store/client_memory.h"
#include "app/core/utils/debug_log.h"
#include "app/core/version.h"
#include "records/json_text.h"

namespace vorda {

using records::Json;

namespace {

// Looked up at each request. The returned pointer is a temporary of the caller's co_await
// expression, so it keeps the provider alive until the reply arrives.
std::shared_ptr<AppClientProvider> clientProvider()
{
    return ServiceRegistry::instance().get<AppClientProvider>();
}

// Shared by both company lists. An exception from the reader on one element drops the whole list,
// not just that element.
std::vector<Empresa> companiesFrom(const Json &list)
{
    std::vector<Empresa> companies;
    companies.reserve(list.size());
    for (const Json &element : list)
        companies.push_back(ProductPricing::companyFromJson(element));
    return companies;
}

} // namespace

QCoro::Task<std::vector<Empresa>> LoginRepository::getCompanies()
{
    const Json data = co_await clientProvider()->get(QStringLiteral("/sistema/empresa"));
    if (!data.is_array())
        throw TextFailure(QStringLiteral("show-Não foi possível carregar as empresas autorizadas."));
    co_return companiesFrom(data);
}

QCoro::Task<std::optional<std::vector<Empresa>>>
LoginRepository::getPublicCompanies(PublicClientTimeouts timeouts)
{
    const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
    const std::optional<QString> account = co_await ClientMemory::read(ClientKeys::conta);
    // The address selects the server and the account fills the query, so without both there is
    // nothing to ask.
    if (!baseUrl || !account)
        co_return std::nullopt;

    // No session yet: a bare client of its own, every status handed back as a reply.
    const HttpClient client({.baseUrl = *baseUrl,
                             .connectTimeout = timeouts.connect,
                             .receiveTimeout = timeouts.receive});
    HttpRequest request{.method = HttpMethod::get,
                        .path = QStringLiteral("/autenticar/identificacao/empresas")};
    request.query.append({QStringLiteral("conta"), *account});

    HttpReply reply;
    try {
        reply = co_await client.send(std::move(request));
    } catch (const HttpFailure &failure) {
        // A failure that carries a reply means the server answered, so its status joins the checks
        // below; one without a reply goes on to the caller.
        if (!failure.reply())
            throw;
        reply = *failure.reply();
    }
    // None here differs from an empty list, which a 200 reply can still give.
    if (reply.status == 404)
        co_return std::nullopt;
    if (reply.status != 200)
        throw TextFailure(QStringLiteral("show-Não foi possível carregar as empresas (HTTP %1).")
                              .arg(reply.status));

    // Accepts a bare list, or an object holding it under "data" or "Data". An existing "data" wins
    // even when it is null, so "Data" is then not tried. Text that does not parse leaves a null,
    // which the list check refuses.
    const std::optional<Json> body = records::tryParseJson(reply.body);
    Json list = body.value_or(Json());
    if (body && body->is_object())
        list = body->contains("data") ? body->at("data") : body->value("Data", Json());
    if (!list.is_array())
        throw TextFailure(QStringLiteral("show-Não foi possível carregar as empresas."));
    co_return companiesFrom(list);
}

// The person is taken by value so that the coroutine owns it while the request is pending.
QCoro::Task<std::vector<GrupoUsuarioPermissao>> LoginRepository::getEmployeePermissions(Pessoa person)
{
    if (!person.grupoUsuarioId) {
        debugLog(QStringLiteral("getEmployeePermissions"),
                 QStringLiteral("funcionário sem grupo de usuário"));
        co_return std::vector<GrupoUsuarioPermissao>{};
    }
    const Json data = co_await clientProvider()->get(
        QStringLiteral("/sistema/grupousuario/%1/permissoes").arg(*person.grupoUsuarioId));
    if (!data.is_array())
        throw TextFailure(QStringLiteral("show-Não foi possível validar as permissões do operador."));
    std::vector<GrupoUsuarioPermissao> permissions;
    permissions.reserve(data.size());
    for (const Json &element : data)
        permissions.push_back(GrupoUsuarioPermissao::fromJson(element));
    co_return permissions;
}

QCoro::Task<Pessoa> LoginRepository::completeEmployee(Pessoa person)
{
    const QString path = QStringLiteral("/pessoas/pessoa/%1").arg(person.id.value_or(0));
    const Json data = co_await clientProvider()->get(path);
    // The order of the tests matters: the key must be known to exist before a const object is
    // indexed, and to be an integer before it is read. For person 7, an "id" of 7 passes, while
    // "7" or 7.0 is refused. A person without an id is refused whatever the reply holds.
    const bool sameId = data.is_object() && person.id && data.contains("id")
        && data["id"].is_number_integer() && data["id"].get<qint64>() == *person.id;
    if (!sameId)
        throw TextFailure(QStringLiteral("show-Não foi possível atualizar o acesso do funcionário."));
    co_return mergeEmployeeFields(person, data);
}

Pessoa LoginRepository::mergeEmployeeFields(const Pessoa &person, const Json &reply)
{
    if (!reply.is_object())
        return person;
    const auto text = [&](const char *key) -> std::optional<QString> {
        const auto it = reply.find(key);
        if (it == reply.end() || !it->is_string())
            return std::nullopt;
        return records::toQString(it->get<std::string>());
    };
    const auto flag = [&](const char *key) -> std::optional<bool> {
        const auto it = reply.find(key);
        if (it == reply.end() || !it->is_boolean())
            return std::nullopt;
        return it->get<bool>();
    };

    // Starts from a blank record, so every field not set below is dropped, even if the person had
    // it. Only id and razaoSocial can come from the person; when the reply lacks the group, user
    // name or flags, they end up empty.
    Pessoa merged;
    merged.id = person.id;
    merged.razaoSocial = person.razaoSocial ? person.razaoSocial : text("razaoSocial");
    if (const auto it = reply.find("grupoUsuarioId"); it != reply.end() && it->is_number()) {
        // A whole number: a fraction is cut toward zero, as the record readers do.
        merged.grupoUsuarioId = it->is_number_float() ? qint64(it->get<double>()) : it->get<qint64>();
    }
    merged.usuario = text("usuario");
    merged.inativo = flag("inativo");
    merged.funcionario = flag("funcionario");
    return merged;
}

QCoro::Task<std::vector<PessoaContaCorrentePar>> LoginRepository::getUserAccount(qint64 personId)
{
    const std::vector<Json> elements =
        co_await EndPoint(QStringLiteral("/pessoas/pessoa/%1/contacorrente").arg(personId)).get<Json>();
    std::vector<PessoaContaCorrentePar> accounts;
    accounts.reserve(elements.size());
    for (const Json &element : elements) {
        // The object test comes first because value() throws on other types. A missing
        // "contaCorrente" becomes null and ends in the field error below, so one bad element fails
        // the whole read.
        const Json account = element.is_object() ? element.value("contaCorrente", Json()) : Json();
        if (!account.is_object())
            records::fieldTypeError("PessoaContaCorrente", "contaCorrente", "object", account);
        // The link is read from the outer element and the account from the object nested in it.
        accounts.emplace_back(PessoaContaCorrente::fromJson(element), ContaCorrente::fromJson(account));
    }
    co_return accounts;
}

std::optional<QString> LoginRepository::getAppVersion()
{
    const QString version = appVersion();
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

} // namespace vorda
