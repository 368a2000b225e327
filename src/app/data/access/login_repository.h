#pragma once

#include "records/empresa.h"
#include "records/grupo_usuario_permissao.h"
#include "records/json_record.h"
#include "records/pessoa.h"
#include "records/pessoa_conta_corrente.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vorda {

// A member of the back office's configuration whose type the station cannot use.
class ConfigurationTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Time limits of the public company list (read before sign-in, without a session).
struct PublicClientTimeouts {
    std::chrono::milliseconds connect{std::chrono::seconds(10)};
    std::chrono::milliseconds receive{std::chrono::seconds(20)};
};

// What sign-in reads about the operator, and the back office's configuration of the
// selected company. Static operations over the access layer; no state.
//
// The reads through the client provider (getCompanies, getEmployeePermissions,
// completeEmployee) pass the provider's failures on unchanged (HttpFailure, TextFailure);
// getUserAccount and getConfigurations fail with the access layer's ErrorMap.
class LoginRepository {
public:
    // GET "/sistema/empresa": the companies the signed-in operator may operate. Each is read
    // by the price engine's company reader, which keeps its default price kind beside it.
    // Data that is not a list: "show-Não foi possível carregar as empresas autorizadas.".
    static QCoro::Task<std::vector<Empresa>> getCompanies();

    // GET "/autenticar/identificacao/empresas?conta=<account>" on a client of its own, with
    // no session. None without a saved address or account, and for HTTP 404.
    static QCoro::Task<std::optional<std::vector<Empresa>>>
    getPublicCompanies(PublicClientTimeouts timeouts = {});

    // GET "/sistema/grupousuario/<grupoUsuarioId>/permissoes"; empty without a request when
    // the person has no group. Data that is not a list:
    // "show-Não foi possível validar as permissões do operador.".
    static QCoro::Task<std::vector<GrupoUsuarioPermissao>> getEmployeePermissions(Pessoa person);

    // GET "/pessoas/pessoa/<id>": the person re-read and merged (mergeEmployeeFields).
    // Anything but an object with the same "id":
    // "show-Não foi possível atualizar o acesso do funcionário.".
    static QCoro::Task<Pessoa> completeEmployee(Pessoa person);

    // A person with only id, razaoSocial (the person's own first), grupoUsuarioId, usuario,
    // inativo and funcionario; a reply value of another type counts as absent. A reply
    // that is not an object gives the person itself.
    static Pessoa mergeEmployeeFields(const Pessoa &person, const records::Json &reply);

    // GET "/pessoas/pessoa/<id>/contacorrente": each link with its nested account, in
    // reply order. An element whose "contaCorrente" is not an object fails.
    static QCoro::Task<std::vector<PessoaContaCorrentePar>> getUserAccount(qint64 personId);

    // The installed application's version text.
    static std::optional<QString> getAppVersion();

    // GET "/sistema/configuracao": a copy of the selected company's configuration object.
    static QCoro::Task<records::Json> getConfigurations();

    // Copies the configuration into the settings and the global state (see the .cpp for
    // the order). Fails with "ignore-Controle de Pedidos não habilitado" when order control
    // is off, and with ConfigurationTypeError when a member it needs has the wrong type.
    static QCoro::Task<void> syncConfigurations(records::Json configuration);

    // The decimals written by syncConfigurations: a text holding a whole number from 0 to
    // kMaxDecimals gives that number; anything else 2. Not a text: ConfigurationTypeError.
    static int decimalsFromText(const records::Json &value, const char *member);
    static constexpr int kMaxDecimals = 6;

    // Whether product images come from a local or network folder, by the same test as
    // the image source and server setup (ImageSource::isLocalPath).
    static bool isLocalImageRoute(const QString &route);
};

} // namespace vorda
