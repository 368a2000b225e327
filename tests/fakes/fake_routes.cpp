#include "fakes/fake_back_office.h"

namespace vorda::fakes {

namespace {

// The connection test of server setup: the back office says whether it accepts the
// station's secure access.
void registerStatusRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/autenticar/identificacao/status"),
                    [&office](const FakeRequest &) {
                        const Json &backoffice = office.state()["backoffice"];
                        return FakeReply::data(
                            Json{{"identificacaoVorda", backoffice.value("identificacaoVorda", 0)}});
                    });
}

std::string keyOf(const QString &id)
{
    return id.toStdString();
}

const Json *findPerson(const Json &pessoas, const QString &id)
{
    bool ok = false;
    const qint64 wanted = id.toLongLong(&ok);
    if (!ok)
        return nullptr;
    for (const Json &person : pessoas) {
        if (person.value("id", Json()).is_number_integer() && person["id"].get<qint64>() == wanted)
            return &person;
    }
    return nullptr;
}

// What sign-in reads once the operator is known: the companies he may operate (all of
// them unless "empresasLiberadas" lists ids), his group's rights, his person record and
// accounts, the company configurations and the report settings of a module.
void registerSignInRoutes(FakeBackOffice &office)
{
    office.addRoute("GET", QStringLiteral("/sistema/empresa"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const Json &allowed = office.state()["backoffice"].value("empresasLiberadas", Json());
        Json companies = Json::array();
        for (const Json &company : office.state()["empresas"]) {
            bool listed = !allowed.is_array();
            if (allowed.is_array()) {
                for (const Json &id : allowed)
                    listed = listed || id == company.value("id", Json());
            }
            if (listed)
                companies.push_back(company);
        }
        return FakeReply::data(companies);
    });

    // Before sign-in: the account's public list of companies.
    office.addRoute("GET", QStringLiteral("/autenticar/identificacao/empresas"),
                    [&office](const FakeRequest &request) {
                        const Json &account = office.state()["backoffice"].value("conta", Json());
                        if (request.queryValues(QStringLiteral("conta"))
                            != QStringList{QString::fromStdString(account.get<std::string>())})
                            return FakeReply::json(404, Json{{"message", "Conta não encontrada"}});
                        return FakeReply::data(office.state()["empresas"]);
                    });

    office.addRoute("GET", QStringLiteral("/sistema/grupousuario/<id>/permissoes"),
                    [&office](const FakeRequest &request) {
                        if (!hasBearer(request))
                            return unauthorized();
                        const Json &byGroup = office.state()["backoffice"]["permissoes"];
                        return FakeReply::data(
                            byGroup.value(keyOf(request.params.value("id")), Json::array()));
                    });

    office.addRoute("GET", QStringLiteral("/pessoas/pessoa/<id>"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        const Json *person = findPerson(office.state()["pessoas"], request.params.value("id"));
        if (!person)
            return FakeReply::json(404, Json{{"message", "Pessoa não encontrada"}});
        return FakeReply::data(*person);
    });

    office.addRoute("GET", QStringLiteral("/pessoas/pessoa/<id>/contacorrente"),
                    [&office](const FakeRequest &request) {
                        if (!hasBearer(request))
                            return unauthorized();
                        const Json &byPerson = office.state()["backoffice"]["contasCorrentes"];
                        return FakeReply::data(
                            byPerson.value(keyOf(request.params.value("id")), Json::array()));
                    });

    office.addRoute("GET", QStringLiteral("/sistema/configuracao"), [&office](const FakeRequest &request) {
        if (!hasBearer(request))
            return unauthorized();
        return FakeReply::data(office.state()["backoffice"].value("configuracoes", Json::array()));
    });

    // One element per module, its reports under "relatorios"; none for an unknown module.
    office.addRoute("GET", QStringLiteral("/relatorios/configuracaorelatorio"),
                    [&office](const FakeRequest &request) {
                        if (!hasBearer(request))
                            return unauthorized();
                        const QStringList modules = request.queryValues(QStringLiteral("Modulo"));
                        const std::string module = modules.isEmpty() ? std::string() : modules.first().toStdString();
                        const Json &reports = office.state()["backoffice"]["relatorios"];
                        Json data = Json::array();
                        if (reports.contains(module))
                            data.push_back(Json{{"modulo", module}, {"relatorios", reports[module]}});
                        return FakeReply::data(data);
                    });
}

// A supervisor's identification for a routine: the operator must exist and his group must
// be allowed ("liberar") the routine. Each grant is a new token "lib-<objeto>-<n>", kept in
// "tokensEmitidos" so tests can follow it.
void registerAuthorizationRoutes(FakeBackOffice &office)
{
    office.addRoute("POST", QStringLiteral("/sistema/permissao/validarIdentificacao"),
                    [&office](const FakeRequest &request) {
                        if (!hasBearer(request))
                            return unauthorized();
                        const Json body = request.json();
                        if (!body.is_object() || !body.value("identificacao", Json()).is_string()
                            || !body.value("objeto", Json()).is_string())
                            return FakeReply::json(400, Json{{"message", "Requisição inválida"}});
                        Json &backoffice = office.state()["backoffice"];
                        const Json *person = nullptr;
                        for (const Json &operador : backoffice["operadores"]) {
                            if (operador["identificacao"] == body["identificacao"])
                                person = findPerson(office.state()["pessoas"],
                                                    QString::number(operador["pessoaId"].get<qint64>()));
                        }
                        if (!person)
                            return FakeReply::json(400, Json{{"message", "Identificação inválida"}});
                        const std::string group = std::to_string(person->value("grupoUsuarioId", 0));
                        bool allowed = false;
                        for (const Json &right : backoffice["permissoes"].value(group, Json::array())) {
                            allowed = allowed
                                || (right["objeto"] == body["objeto"] && right.value("liberar", Json()) == true);
                        }
                        if (!allowed)
                            return FakeReply::json(403, Json{{"message", "Autorizador sem permissão"}});
                        Json &issued = backoffice["tokensEmitidos"];
                        if (!issued.is_array())
                            issued = Json::array();
                        const std::string token = "lib-" + body["objeto"].get<std::string>() + "-"
                            + std::to_string(issued.size() + 1);
                        issued.push_back(token);
                        return FakeReply::data(Json{{"token", token}});
                    });
}

} // namespace

// Tokens are opaque here: the routes behind sign-in only ask for one to be present.
bool hasBearer(const FakeRequest &request)
{
    return request.header("Authorization").startsWith("Bearer ");
}

FakeReply unauthorized()
{
    return FakeReply::json(401, Json{{"message", "Token ausente ou inválido"}});
}

// Product pictures (fake_image_routes.cpp).
void registerImageRoutes(FakeBackOffice &office);
// Sign-in of an operator (fake_identification_routes.cpp).
void registerIdentificationRoutes(FakeBackOffice &office);
// Sales of tables, cards and the counter (fake_sales_routes.cpp).
void registerSalesRoutes(FakeBackOffice &office);
// The stock's products (fake_product_routes.cpp).
void registerProductRoutes(FakeBackOffice &office);
// Report documents (fake_report_routes.cpp).
void registerReportRoutes(FakeBackOffice &office);
// Joining tables and cards (fake_join_routes.cpp).
void registerJoinRoutes(FakeBackOffice &office);
// An employee's cash movements (fake_cashdesk_routes.cpp).
void registerCashdeskRoutes(FakeBackOffice &office);
// People: customers, employees, suppliers (fake_people_routes.cpp).
void registerPeopleRoutes(FakeBackOffice &office);
// Cancelling a whole sale (fake_closing_routes.cpp).
void registerClosingRoutes(FakeBackOffice &office);
// Parts of split table bills (fake_checkout_routes.cpp).
void registerCheckoutRoutes(FakeBackOffice &office);
// Customers' cities (fake_customer_routes.cpp).
void registerCustomerRoutes(FakeBackOffice &office);

void registerDefaultRoutes(FakeBackOffice &office)
{
    registerStatusRoutes(office);
    registerSignInRoutes(office);
    registerAuthorizationRoutes(office);
    registerImageRoutes(office);
    registerIdentificationRoutes(office);
    registerSalesRoutes(office);
    registerProductRoutes(office);
    registerReportRoutes(office);
    registerJoinRoutes(office);
    registerCashdeskRoutes(office);
    registerPeopleRoutes(office);
    registerClosingRoutes(office);
    registerCheckoutRoutes(office);
    registerCustomerRoutes(office);
}

} // namespace vorda::fakes
