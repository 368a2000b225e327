/*
 * Checks LoginRepository call by call, without a controller: the reads behind a sign-in, and the
 * copy of a company's configuration into the stored settings, the global state and the price
 * engine. A test signs in through the station where the call needs a session, scripts a reply or
 * edits a configuration, waits for the task and compares the result. syncOutcome() and failureOf()
 * turn exceptions into short texts, so that a data row can name the failure it expects. The global
 * state is shared by the whole run, so init() sets the values that tests compare against.
 */
#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/http/http_failure.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/data/access/login_repository.h"
#include "app/data/products/product_pricing.h"
#include "support/json_text.h"
#include "support/signed_in_station.h"

#include <QTest>

using namespace vorda;
using fakes::FakeReply;
using fakes::FakeScript;
using fakes::Json;

Q_DECLARE_METATYPE(Json)

namespace {

// A configuration as the back office sends it for company 1.
Json fullConfiguration()
{
    // Holds one value for each member the tests look at, in the mixed forms the copy has to
    // accept: decimals as text, margins as number and as text, one flag null. Rows change one
    // member at a time, so 2 and 3 decimals, a wait of 400 and the modules fastCash,table,card are
    // what an unchanged member gives.
    return Json::parse(R"({
        "empresaId": 1, "habilitarControlePedido": true, "vendaHabilitarMesa": true,
        "vendaHabilitarComanda": true, "vendaHabilitarFicha": false,
        "clientePadrao": {"id": 15, "razaoSocial": "Consumidor Final"},
        "mobileMargemDireita": 3, "mobileMargemEsquerda": "2", "habilitarEmissaoNFCe": true,
        "exigirEmissaoNFCe": null, "casasDecimaisValor": "2", "casasDecimaisQuantidade": "3",
        "tempoEsperaPesquisaProduto": 400, "tipoControlePedido": 4, "pedidoTaxaServico": 10.5,
        "balancaTamanhoGeral": 13, "balancaPrefixo": 2, "balancaTipoCaptura": 1,
        "balancaInicioCodigo": 2, "balancaInicioIdentificacaoPesoValor": 8,
        "balancaTamanhoIdentificacao": 5, "balancaTamanhoCodigoProduto": 5,
        "balancaCasasDecimaisPesoValor": 2, "desabilitarPrecoAtacado": true})");
}

// "ok", "ignore" (order control off) or "type" (a member of the wrong type).
QString syncOutcome(const Json &configuration)
{
    // Exceptions of any other type are let through and fail the test, so only these two count as
    // expected outcomes.
    try {
        test::waitFor(LoginRepository::syncConfigurations(configuration));
    } catch (const TextFailure &failure) {
        // Another text is returned as it is. It matches no row and shows up in the failed
        // comparison.
        return failure.text() == QStringLiteral("ignore-Controle de Pedidos não habilitado")
            ? QStringLiteral("ignore")
            : failure.text();
    } catch (const ConfigurationTypeError &) {
        return QStringLiteral("type");
    }
    return QStringLiteral("ok");
}

// The prefix tells which kind of exception carried the text: none for TextFailure, "map:" for
// ErrorMap, "other:" for the rest. A scripted error with the message "Falha interna" thus reads
// "map:Falha interna". The value of a task that succeeds is dropped.
template <typename T>
QString failureOf(QCoro::Task<T> task)
{
    try {
        test::waitFor(std::move(task));
    } catch (const TextFailure &failure) {
        return failure.text();
    } catch (const ErrorMap &map) {
        return QStringLiteral("map:") + map.messageText();
    } catch (const std::exception &other) {
        return QStringLiteral("other:") + QString::fromUtf8(other.what());
    }
    return QStringLiteral("<no failure>");
}

// QCOMPARE cannot print JSON values.
Json stored(Keys key)
{
    return test::waitFor(Memory1::read(key));
}

} // namespace

class TestLoginRepository : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignInStation> m_station;

private Q_SLOTS:
    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        // Chosen against fullConfiguration(), which sends 3 quantity decimals and a wait of 400. A
        // result of 2 or 500 for these means that the state refused the value or got none.
        globalNotifier().setCasasDecimaisValor(2);
        globalNotifier().setCasasDecimaisQuantidade(2);
        globalNotifier().setTempoEsperaPesquisaProduto(500);
    }
    void cleanup() { m_station.reset(); }

    // The type rules of the copy: which members must be flags, texts or whole numbers, the
    // values the global state takes, and the decimals that would break money texts.
    void syncTypeRules_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<Json>("value"); // a discarded value removes the member
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("valueDecimals");
        QTest::addColumn<int>("amountDecimals");
        QTest::addColumn<int>("searchWait");
        QTest::addColumn<QString>("modules");
        // Absence needs a marker of its own, because null is a value under test too, as in
        // "quantity decimals null".
        const Json absent = Json(Json::value_t::discarded);

        // An empty member name leaves the configuration complete. These are the numbers other rows
        // are measured against.
        QTest::newRow("complete") << "" << Json() << "ok" << 2 << 3 << 400 << "fastCash,table,card";
        // The zeros and the empty module text are placeholders: rows that do not end in "ok"
        // return before they are compared.
        QTest::newRow("order control off") << "habilitarControlePedido" << Json(false) << "ignore" << 0 << 0 << 0 << "";
        // A missing order control counts as off. A missing module switch, as in "tables absent"
        // below, is a type failure instead.
        QTest::newRow("order control absent") << "habilitarControlePedido" << absent << "ignore" << 0 << 0 << 0 << "";
        QTest::newRow("order control as text") << "habilitarControlePedido" << Json("true") << "type" << 0 << 0 << 0 << "";
        QTest::newRow("tables absent") << "vendaHabilitarMesa" << absent << "type" << 0 << 0 << 0 << "";
        // A number does not pass for a flag, even where it could be read as true or false.
        QTest::newRow("tickets as number") << "vendaHabilitarFicha" << Json(1) << "type" << 0 << 0 << 0 << "";
        QTest::newRow("cards off") << "vendaHabilitarComanda" << Json(false) << "ok" << 2 << 3 << 400 << "fastCash,table";
        QTest::newRow("tickets on") << "vendaHabilitarFicha" << Json(true) << "ok" << 2 << 3 << 400 << "fastCash,table,card,ticket";
        // The wait may be missing, and the state then keeps the 500 from init(). When it is sent
        // it has to be a whole number, as the next two rows show.
        QTest::newRow("wait absent") << "tempoEsperaPesquisaProduto" << absent << "ok" << 2 << 3 << 500 << "fastCash,table,card";
        QTest::newRow("wait as text") << "tempoEsperaPesquisaProduto" << Json("400") << "type" << 0 << 0 << 0 << "";
        QTest::newRow("wait with fraction") << "tempoEsperaPesquisaProduto" << Json(400.5) << "type" << 0 << 0 << 0 << "";
        QTest::newRow("value decimals 3") << "casasDecimaisValor" << Json("3") << "ok" << 3 << 3 << 400 << "fastCash,table,card";
        // The edges of what the state takes: 0 and 6 are accepted, 7 and the negative -3 are not.
        // A refused number is no failure; the copy ends "ok" and the state keeps the 2 from
        // init().
        QTest::newRow("value decimals 0") << "casasDecimaisValor" << Json("0") << "ok" << 0 << 3 << 400 << "fastCash,table,card";
        QTest::newRow("value decimals 6") << "casasDecimaisValor" << Json("6") << "ok" << 6 << 3 << 400 << "fastCash,table,card";
        QTest::newRow("value decimals 7") << "casasDecimaisValor" << Json("7") << "ok" << 2 << 3 << 400 << "fastCash,table,card";
        QTest::newRow("value decimals -3") << "casasDecimaisValor" << Json("-3") << "ok" << 2 << 3 << 400 << "fastCash,table,card";
        QTest::newRow("value decimals 900") << "casasDecimaisValor" << Json("900") << "ok" << 2 << 3 << 400 << "fastCash,table,card";
        // A text that is no whole number is treated like one out of range, so "abc" and "2.5"
        // leave the 2 in place too.
        QTest::newRow("value decimals abc") << "casasDecimaisValor" << Json("abc") << "ok" << 2 << 3 << 400 << "fastCash,table,card";
        QTest::newRow("value decimals 2.5") << "casasDecimaisValor" << Json("2.5") << "ok" << 2 << 3 << 400 << "fastCash,table,card";
        // The decimals have to come as text: the number 3 is a type failure, although the text "3"
        // is accepted two groups above.
        QTest::newRow("value decimals as number") << "casasDecimaisValor" << Json(3) << "type" << 0 << 0 << 0 << "";
        QTest::newRow("value decimals absent") << "casasDecimaisValor" << absent << "type" << 0 << 0 << 0 << "";
        // The amount shows the refusal more clearly than the value: the configuration normally
        // gives 3, so the 2 here can only be the one from init().
        QTest::newRow("quantity decimals -3") << "casasDecimaisQuantidade" << Json("-3") << "ok" << 2 << 2 << 400 << "fastCash,table,card";
        QTest::newRow("quantity decimals 900") << "casasDecimaisQuantidade" << Json("900") << "ok" << 2 << 2 << 400 << "fastCash,table,card";
        QTest::newRow("quantity decimals 6") << "casasDecimaisQuantidade" << Json("6") << "ok" << 2 << 6 << 400 << "fastCash,table,card";
        QTest::newRow("quantity decimals null") << "casasDecimaisQuantidade" << Json() << "type" << 0 << 0 << 0 << "";
    }
    void syncTypeRules()
    {
        QFETCH(QString, member);
        QFETCH(Json, value);
        QFETCH(QString, outcome);
        QFETCH(int, valueDecimals);
        QFETCH(int, amountDecimals);
        QFETCH(int, searchWait);
        QFETCH(QString, modules);

        Json configuration = fullConfiguration();
        // Exactly one member differs from the complete configuration, so the outcome can be put
        // down to it.
        if (!member.isEmpty()) {
            if (value.is_discarded())
                configuration.erase(member.toStdString());
            else
                configuration[member.toStdString()] = value;
        }
        // Three marks along the way of the copy: the first is overwritten early, the second with
        // the decimals, the third only when the type checks have passed. Which ones survive shows
        // how far the copy got.
        test::waitFor(Memory1::write(Keys::clientePadraoId, Json("antes")));
        test::waitFor(Memory1::write(Keys::casasDecimaisValor, Json("antes")));
        test::waitFor(Memory1::write(Keys::tipoControlePedidoPadrao, Json("antes")));

        QCOMPARE(syncOutcome(configuration), outcome);
        // The member is tested as well as the outcome, because "order control as text" ends in
        // "type" but is refused just as early as an order control that is off.
        if (outcome == QStringLiteral("ignore") || member == QStringLiteral("habilitarControlePedido")) {
            // Refused before anything was written.
            QVERIFY_SAME_JSON(stored(Keys::clientePadraoId), Json("antes"));
            QVERIFY_SAME_JSON(stored(Keys::casasDecimaisValor), Json("antes"));
            return;
        }
        if (outcome != QStringLiteral("ok")) {
            // A type failure keeps what was written before it: a module switch fails after
            // the first settings, a wait or a decimals text after the decimals settings.
            QVERIFY_SAME_JSON(stored(Keys::clientePadraoId), Json(15));
            QVERIFY_SAME_JSON(stored(Keys::habilitarControlePedido), Json(true));
            QVERIFY_SAME_JSON(stored(Keys::tipoControlePedidoPadrao), Json("antes"));
            // The module switches are checked before the decimals are written, so a wrong switch
            // leaves the old decimals in place.
            if (member.startsWith(QStringLiteral("venda"))) {
                QVERIFY_SAME_JSON(stored(Keys::casasDecimaisValor), Json("antes"));
            } else {
                // The settings are written before their types are checked for the state. The
                // offending value itself is therefore stored, for instance the number 3, or null
                // for an absent member.
                QVERIFY_SAME_JSON(stored(Keys::casasDecimaisValor), configuration.value("casasDecimaisValor", Json()));
                QVERIFY_SAME_JSON(stored(Keys::casasDecimaisQuantidade), configuration.value("casasDecimaisQuantidade", Json()));
                QVERIFY_SAME_JSON(stored(Keys::tempoEsperaPesquisaProduto),
                             configuration.value("tempoEsperaPesquisaProduto", Json()));
                // The modules were already switched on when the later check failed, and the
                // failure does not take them back.
                QCOMPARE(test::modulesText(), QStringLiteral("fastCash,table,card"));
            }
            return;
        }
        QCOMPARE(globalNotifier().casasDecimaisValor(), valueDecimals);
        QCOMPARE(globalNotifier().casasDecimaisQuantidade(), amountDecimals);
        QCOMPARE(globalNotifier().tempoEsperaPesquisaProduto(), searchWait);
        QCOMPARE(test::modulesText(), modules);
        // The settings keep what the back office sent, also the numbers the state refused.
        QVERIFY_SAME_JSON(stored(Keys::casasDecimaisValor), configuration["casasDecimaisValor"]);
        QVERIFY_SAME_JSON(stored(Keys::casasDecimaisQuantidade), configuration["casasDecimaisQuantidade"]);
        // For the absent wait the stored setting is null while the state still holds 500, so the
        // two can differ after a copy that succeeded.
        QVERIFY_SAME_JSON(stored(Keys::tempoEsperaPesquisaProduto), configuration.value("tempoEsperaPesquisaProduto", Json()));
    }

    // Every setting takes the member as sent; an absent member writes null over what was there.
    void syncWritesSettingsAsSent()
    {
        Json configuration = fullConfiguration();
        // With the whole object gone, both settings taken from it, the id and the name, have to
        // become null.
        configuration.erase("clientePadrao");
        configuration.erase("mobileMargemDireita");
        // Old values that have to disappear. Were absent members skipped, a company without a
        // margin or a default client would inherit those of the company used before.
        test::waitFor(Memory1::write(Keys::impressoraMargemDireita, Json(5)));
        test::waitFor(Memory1::write(Keys::clientePadraoRazaoSocial, Json("antes")));
        // A web address, so the copy has to find that the images are not local.
        test::waitFor(Memory1::write(Keys::imageRoute, Json("http://cdn.exemplo/imagens")));

        QCOMPARE(syncOutcome(configuration), QStringLiteral("ok"));
        QVERIFY_SAME_JSON(stored(Keys::clientePadraoId), Json());
        QVERIFY_SAME_JSON(stored(Keys::clientePadraoRazaoSocial), Json());
        QVERIFY_SAME_JSON(stored(Keys::impressoraMargemDireita), Json());
        // The left margin was sent as the text "2" and stays a text; the copy does not turn it
        // into a number.
        QVERIFY_SAME_JSON(stored(Keys::impressoraMargemEsquerda), Json("2"));
        QVERIFY_SAME_JSON(stored(Keys::habilitarControlePedido), Json(true));
        QVERIFY_SAME_JSON(stored(Keys::vendaHabilitarMesa), Json(true));
        QVERIFY_SAME_JSON(stored(Keys::vendaHabilitarFicha), Json(false));
        QVERIFY_SAME_JSON(stored(Keys::habilitarEmissaoNFCe), Json(true));
        QVERIFY_SAME_JSON(stored(Keys::exigirEmissaoNFCe), Json());
        // The company's start screen goes to the key ending in Padrao. The station's own choice
        // has a separate key, tipoControlePedido, so the copy does not overwrite it.
        QVERIFY_SAME_JSON(stored(Keys::tipoControlePedidoPadrao), Json(4));
        QVERIFY_SAME_JSON(stored(Keys::pedidoTaxaServico), Json(10.5));
        QVERIFY_SAME_JSON(stored(Keys::balancaEtiquetaTamanhoTotal), Json(13));
        QVERIFY_SAME_JSON(stored(Keys::balancaEtiquetaInicioIdentificacao), Json(8));
        QVERIFY_SAME_JSON(stored(Keys::balancaEtiquetaCasasDecimais), Json(2));
        QVERIFY(!globalNotifier().isLocalImages());
        QVERIFY(globalNotifier().balancaEtiquetaConfig().has_value());
        QCOMPARE(globalNotifier().balancaEtiquetaConfig()->tamanhoTotal, 13);
        QCOMPARE(globalNotifier().balancaEtiquetaConfig()->tamanhoIdentificacao, 5);
        // Follows from desabilitarPrecoAtacado in the configuration: the copy also sets up the
        // price engine.
        QVERIFY(ProductPricing::wholesaleDisabled());

        // A second copy over the nulls shows that they are replaced again once the member is back.
        configuration["clientePadrao"] = Json{{"id", 15}, {"razaoSocial", "Consumidor Final"}};
        QCOMPARE(syncOutcome(configuration), QStringLiteral("ok"));
        QVERIFY_SAME_JSON(stored(Keys::clientePadraoId), Json(15));
        QVERIFY_SAME_JSON(stored(Keys::clientePadraoRazaoSocial), Json("Consumidor Final"));
    }

    // The price engine takes the selected company: company 2 sells at wholesale by default.
    void syncConfiguresPricingWithSelectedCompany()
    {
        // The company has to be selected before the copy, which hands the selected one to the
        // price engine.
        for (const Json &company : m_station->office->state()["empresas"]) {
            if (company["id"] == 2)
                globalNotifier().selectCompany(ProductPricing::companyFromJson(company));
        }
        Json configuration = fullConfiguration();
        // fullConfiguration() switches wholesale prices off, so they are switched on here to let
        // the company's default show.
        configuration["desabilitarPrecoAtacado"] = false;
        QCOMPARE(syncOutcome(configuration), QStringLiteral("ok"));
        QVERIFY(!ProductPricing::wholesaleDisabled());
        QVERIFY(ProductPricing::wholesaleByDefault());
    }

    void localImageRoutes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("local");
        // Raw strings keep the backslashes as they would be typed, so this route starts with two
        // of them.
        QTest::newRow("network share") << R"(\\servidor\imagens)" << true;
        QTest::newRow("drive and slash") << "C:/Ledrano" << true;
        QTest::newRow("drive and backslash") << R"(D:\fotos)" << true;
        // A drive letter counts only at the start of the route, so this one is not local.
        QTest::newRow("drive inside the text") << R"(pasta X:\fotos)" << false;
        QTest::newRow("lower-case drive") << "c:/Ledrano" << true;
        QTest::newRow("absolute folder") << "/srv/imagens" << true;
        QTest::newRow("web address") << "https://cdn.exemplo.com/imagens" << false;
        QTest::newRow("empty") << "" << false;
    }
    void localImageRoutes()
    {
        QFETCH(QString, route);
        QFETCH(bool, local);
        // Tests the rule on its own first and then through the copy, which has to put the same
        // answer into the global state.
        QCOMPARE(LoginRepository::isLocalImageRoute(route), local);
        // The copy reads the route from the store and not from the configuration, so it is written
        // beforehand.
        test::waitFor(Memory1::write(Keys::imageRoute, Json(route.toStdString())));
        QCOMPARE(syncOutcome(fullConfiguration()), QStringLiteral("ok"));
        QCOMPARE(globalNotifier().isLocalImages(), local);
    }

    void mergeEmployeeFields_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<Json>("merged");
        // The person's own id 7 and name win over 99 and "Outro" from the reply, while the access
        // fields come from the reply. The e-mail is in neither result: the one sent is not taken
        // and the person's is not kept.
        QTest::newRow("types kept") << Json::parse(R"({"id": 99, "razaoSocial": "Outro", "grupoUsuarioId": 3,
            "usuario": "mariana", "inativo": false, "funcionario": true, "email": "x@y"})")
                                    << Json::parse(R"({"id": 7, "razaoSocial": "Mariana", "grupoUsuarioId": 3,
            "usuario": "mariana", "inativo": false, "funcionario": true})");
        // A field of the wrong type is dropped instead of converted. The user name 5 does not
        // bring back the person's "mari" either, so the merged person has no user name.
        QTest::newRow("wrong types dropped") << Json::parse(R"({"grupoUsuarioId": "3", "usuario": 5,
            "inativo": "false", "funcionario": 1})")
                                             << Json::parse(R"({"id": 7, "razaoSocial": "Mariana"})");
        // A reply that is no object changes nothing, so here the person keeps even the user name
        // and the e-mail.
        QTest::newRow("not an object") << Json::array() << Json::parse(R"({"id": 7, "razaoSocial": "Mariana",
            "usuario": "mari", "email": "m@x"})");
    }
    void mergeEmployeeFields()
    {
        QFETCH(Json, reply);
        QFETCH(Json, merged);
        const Pessoa person = Pessoa::fromJson(
            Json::parse(R"({"id": 7, "razaoSocial": "Mariana", "usuario": "mari", "email": "m@x"})"));
        const Json result = LoginRepository::mergeEmployeeFields(person, reply).toJson();
        // Goes through the members of the result. One that the row does not list has to be null,
        // which is how a dropped field shows.
        for (const auto &[key, value] : result.items())
            QVERIFY_SAME_JSON(value, merged.value(key, Json()));
    }

    // Without a person's own name the reply's is taken.
    void mergeTakesReplyNameWhenPersonHasNone()
    {
        const Pessoa person = Pessoa::fromJson(Json{{"id", 7}});
        const Pessoa merged = LoginRepository::mergeEmployeeFields(person, Json{{"razaoSocial", "Da resposta"}});
        QCOMPARE(merged.razaoSocial, std::optional<QString>(QStringLiteral("Da resposta")));
    }

    // This list is asked for before anyone has signed in, so the office tells the customer by the
    // conta query and not by a token.
    void publicCompanies()
    {
        const auto companies = test::waitFor(LoginRepository::getPublicCompanies());
        QVERIFY(companies);
        QCOMPARE(companies->size(), size_t(2));
        QVERIFY(ProductPricing::companyWholesaleByDefault(companies->at(1)));
        const auto sent = m_station->office->requestsTo("GET", QStringLiteral("/autenticar/identificacao/empresas"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().queryValues(QStringLiteral("conta")), QStringList{QStringLiteral("demo")});
        // Before sign-in: no bearer token.
        QVERIFY(sent.first().header("Authorization").isEmpty());
    }

    void publicCompaniesReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        // 404 means that the office has no such list and gives an empty result without an
        // exception. Another error status, like 500 in the next row, is a failure whose text names
        // the status.
        QTest::newRow("404") << 404 << QByteArray("{}") << "none";
        QTest::newRow("500") << 500 << QByteArray("{}") << "show-Não foi possível carregar as empresas (HTTP 500).";
        // The list may come bare or inside an object, under "data" or "Data". The outcome is the
        // number of companies read, as text.
        QTest::newRow("bare list") << 200 << QByteArray(R"([{"id": 4}])") << "1";
        QTest::newRow("Data key") << 200 << QByteArray(R"({"Data": [{"id": 4}, {"id": 5}]})") << "2";
        QTest::newRow("not a list") << 200 << QByteArray(R"({"data": {"id": 4}})") << "show-Não foi possível carregar as empresas.";
    }
    void publicCompaniesReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        FakeReply reply;
        reply.status = status;
        reply.body = body;
        m_station->office->script("GET", QStringLiteral("/autenticar/identificacao/empresas"), {.reply = reply});
        QString result;
        // Brings the three possible ends into one text: a count, "none" or the failure. The
        // "show-" at its start is part of the exception's text.
        try {
            const auto companies = test::waitFor(LoginRepository::getPublicCompanies());
            result = companies ? QString::number(companies->size()) : QStringLiteral("none");
        } catch (const TextFailure &failure) {
            result = failure.text();
        }
        QCOMPARE(result, outcome);
    }

    // Without the stored account there is nothing to ask for, so the call returns empty without
    // sending a request.
    void publicCompaniesWithoutAccountAskNothing()
    {
        test::waitFor(ClientMemory::remove(ClientKeys::conta));
        QVERIFY(!test::waitFor(LoginRepository::getPublicCompanies()));
        QVERIFY(m_station->office->requests().isEmpty());
    }

    // The reads behind sign-in, each with its text for a reply of the wrong shape.
    void readsOfTheWrongShape_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");
        QTest::newRow("companies") << "/sistema/empresa" << QByteArray(R"({"data": {"id": 1}})")
                                   << "show-Não foi possível carregar as empresas autorizadas.";
        // Null is not taken for an empty list: permissions that cannot be read have to stop the
        // sign-in rather than give an operator without any.
        QTest::newRow("permissions") << "/sistema/grupousuario/3/permissoes" << QByteArray(R"({"data": null})")
                                     << "show-Não foi possível validar as permissões do operador.";
        // The reply is well formed but belongs to person 8 while 7 was asked for, so it is refused
        // like one of the wrong shape.
        QTest::newRow("person of another id") << "/pessoas/pessoa/7" << QByteArray(R"({"data": {"id": 8}})")
                                              << "show-Não foi possível atualizar o acesso do funcionário.";
        QTest::newRow("person not an object") << "/pessoas/pessoa/7" << QByteArray(R"({"data": [7]})")
                                              << "show-Não foi possível atualizar o acesso do funcionário.";
        // This one has no text of its own for the operator. It ends in a type error naming the
        // member, which failureOf() marks with "other:".
        QTest::newRow("account without its account") << "/pessoas/pessoa/7/contacorrente"
                                                     << QByteArray(R"({"data": [{"id": 1, "contaCorrente": null}]})")
                                                     << "other:type error at PessoaContaCorrente.contaCorrente";
    }
    void readsOfTheWrongShape()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        // The reads need an open session, and the paths in the rows fit this operator: person 7 in
        // group 3.
        const Pessoa person = m_station->signIn(QStringLiteral("1234"));
        FakeReply reply;
        reply.body = body;
        m_station->office->script("GET", path, {.reply = reply});
        QString text;
        // The path of the row picks the call to test; the plain person path is what remains for
        // the last branch.
        if (path == QStringLiteral("/sistema/empresa"))
            text = failureOf(LoginRepository::getCompanies());
        else if (path.endsWith(QStringLiteral("/permissoes")))
            text = failureOf(LoginRepository::getEmployeePermissions(person));
        else if (path.endsWith(QStringLiteral("/contacorrente")))
            text = failureOf(LoginRepository::getUserAccount(7));
        else
            text = failureOf(LoginRepository::completeEmployee(person));
        // Compares only the beginning, since an exception's text may go on after the part that the
        // row names. The full text is printed if it does not fit.
        QVERIFY2(text.startsWith(failure), qPrintable(text));
    }

    void readsOfTheSignedInOperator()
    {
        const Pessoa person = m_station->signIn(QStringLiteral("1234"));
        const auto permissions = test::waitFor(LoginRepository::getEmployeePermissions(person));
        QCOMPARE(permissions.size(), size_t(4));
        QCOMPARE(permissions.front().objeto, std::optional<QString>(QStringLiteral("FATVENDA")));
        const auto accounts = test::waitFor(LoginRepository::getUserAccount(7));
        QCOMPARE(accounts.size(), size_t(2));
        // Each entry is a pair: first the person's link to the account, with the default mark,
        // then the account itself.
        QCOMPARE(accounts[1].first.padrao, std::optional<bool>(true));
        QCOMPARE(accounts[1].second.descricao, std::optional<QString>(QStringLiteral("Caixa Balcão")));
        const Pessoa fresh = test::waitFor(LoginRepository::completeEmployee(person));
        // The user name is the same in both, so the fresh record was read for this person, while
        // the e-mail below is left out of it.
        QCOMPARE(fresh.usuario, person.usuario);
        QVERIFY(!fresh.email); // only the access fields are kept
        for (const fakes::FakeRequest &request : m_station->office->requests())
            QVERIFY(request.header("Authorization").startsWith("Bearer "));
    }

    // A person without a group has no permissions to ask for. The empty request log also relies on
    // the station's signIn() leaving no entries in it.
    void permissionsWithoutGroupAskNothing()
    {
        m_station->signIn(QStringLiteral("1234"));
        const auto permissions = test::waitFor(LoginRepository::getEmployeePermissions(Pessoa::fromJson(Json{{"id", 7}})));
        QVERIFY(permissions.empty());
        QVERIFY(m_station->office->requests().isEmpty());
    }

    void configurationOfTheSelectedCompany()
    {
        // The second argument selects company 2. Its switched-off cards show that the
        // configuration itself, and not only the id, is that of company 2.
        m_station->signIn(QStringLiteral("1234"), 2);
        const Json configuration = test::waitFor(LoginRepository::getConfigurations());
        QVERIFY_SAME_JSON(configuration["empresaId"], Json(2));
        QVERIFY_SAME_JSON(configuration["vendaHabilitarComanda"], Json(false));
    }

    void configurationFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("withCompany");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no company selected") << QByteArray() << false
                                             << "show-Selecione uma empresa autorizada para operar.";
        // The entry 5 is no object and has to be passed over. The failure is then the missing
        // configuration and not a type error.
        QTest::newRow("none for the company") << QByteArray(R"({"data": [{"empresaId": 2}, 5]})") << true
                                              << "show-Configuração da empresa selecionada não encontrada.";
        // A single object is accepted in place of a list, as long as it belongs to the selected
        // company.
        QTest::newRow("a single object") << QByteArray(R"({"data": {"empresaId": 1, "x": 1}})") << true
                                         << "<no failure>";
        QTest::newRow("server failure") << QByteArray(R"({"message": "Falha interna"})") << true
                                        << "map:Falha interna";
    }
    void configurationFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, withCompany);
        QFETCH(QString, failure);
        m_station->signIn(QStringLiteral("1234"));
        // The station's sign-in selects a company, so the selection has to be taken away again for
        // this row.
        if (!withCompany)
            globalNotifier().selectCompany(std::nullopt);
        // The row without a body scripts nothing, because the call fails before it would need a
        // reply.
        if (!body.isEmpty()) {
            FakeReply reply;
            // The expected text also sets the status: only a row that expects "map:" answers with
            // 500.
            reply.status = failure.startsWith(QStringLiteral("map:")) ? 500 : 200;
            reply.body = body;
            m_station->office->script("GET", QStringLiteral("/sistema/configuracao"), {.reply = reply});
        }
        QCOMPARE(failureOf(LoginRepository::getConfigurations()), failure);
    }

    // The company changed while the configuration was on its way.
    void configurationWhileCompanyChanges()
    {
        m_station->signIn(QStringLiteral("1234"));
        // The empty list alone would end in "não encontrada". Getting the text about the changed
        // company shows that the selection is compared before the reply is searched.
        m_station->office->script("GET", QStringLiteral("/sistema/configuracao"),
                                  {.reply = FakeReply::data(Json::array()), .delay = std::chrono::milliseconds(200)});
        auto reading = LoginRepository::getConfigurations();
        // Fires after 50 ms, within the 200 ms in which the reply is held back. The timer runs in
        // the event loop that failureOf() keeps going while it waits, so it has to be started
        // before that call.
        QTimer::singleShot(50, [] { globalNotifier().selectCompany(Empresa::fromJson(Json{{"id", 2}})); });
        QCOMPARE(failureOf(std::move(reading)), QStringLiteral("show-A empresa mudou. Entre novamente."));
    }
};

// A core application without a user interface is enough here, since no test in this class opens a
// widget.
QTEST_GUILESS_MAIN(TestLoginRepository)
#include "tst_login_repository.moc"
