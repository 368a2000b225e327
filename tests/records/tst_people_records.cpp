/*
 * Checks the person, company, city and account records against tables of their keys, and then the
 * behaviour particular to each. The tables go to the base class at construction, and its sample
 * function later supplies a source object by record name. Most slots read JSON into a record, look
 * at its optional members and write it back, comparing dumped text so that key order and number
 * form count as well. The others cover building a Pessoa by hand, copying it with changes, and
 * choosing the name shown for a company.
 */
#include "record_table_tests.h"

#include "records/cidade.h"
#include "records/conta_corrente.h"
#include "records/empresa.h"
#include "records/pessoa.h"
#include "records/pessoa_conta_corrente.h"

#include <QTest>

#include <type_traits>
#include <vector>

using namespace vorda;
using vorda::records::Json;
using vorda::records::RecordTypeError;

namespace {

// Each table gives the record name, its number of fields and the keys with a kind letter: i for
// whole numbers, b for flags, t for text and d for decimals. The number must match the keys
// listed, as with Cidade, which has 5. A field added to a record needs both changed here, and for
// Pessoa also the 69 in the slots below.
std::vector<test::RecordTable> peopleTables()
{
    return {
        test::recordTable<Pessoa>("Pessoa", 69, R"(
            id:i cliente:b funcionario:b fornecedor:b razaoSocial:t nomeFantasia:t cnpjCpf:t ieRg:t
            inscricaoMunicipal:t contato:t dataNascimento:t estadoCivil:t codigoPais:t
            pessoaGrupoId:i logradouro:t numero:t complemento:t bairro:t cep:t uf:t cidadeId:i
            telefone:t celular:t fax:t email:t limiteCredito:d limiteCreditoUtilizado:d
            limiteCreditoSaldo:d filiacaoMae:t filiacaoPai:t conjugeNome:t conjugeTelefone:t
            conjugeCelular:t conjugeLocalTrabalho:t trabalhoEmpresa:t trabalhoDataAdmissao:t
            trabalhoRenda:d trabalhoCargo:t usuario:t senhaVenda:t senhaIdentificacao:t
            grupoUsuarioId:i naoContribuinteIcms:b ieProdutorRural:t observacao:t suframa:t
            reterIssqn:b imagemId:i funLimiteDescontoAvista:d funLimiteDescontoAprazo:d inativo:b
            tipoPessoa:i percentualComissaoVista:d percentualComissaoPrazo:d pessoaRegiaoId:i
            guid:t imagemGuid:t criadoEm:t criadoPor:i modificadoEm:t modificadoPor:i bairroId:i
            inadimplente:b kmDistancia:d codigoGeral:t modificadoEmHora:t criadoEmHora:t
            criadoPorUsuario:t modificadoPorUsuario:t)"),
        test::recordTable<Empresa>("Empresa", 21, R"(
            id:i nomeFantasia:t razaoSocial:t cnpjCpf:t ieRg:t inscricaoMunicipal:t
            regimeTributario:i logradouro:t numero:t cep:t bairro:t uf:t cidadeId:i telefone:t
            celular:t regimeEspecialTributacao:i cnae:t contadorId:i tipoPessoa:i codigoGeral:t
            imagemGuid:t)"),
        test::recordTable<Cidade>("Cidade", 5, "id:i nome:t uf:t codigoIbge:t codigoGeral:t"),
        test::recordTable<ContaCorrente>("ContaCorrente", 28, R"(
            id:i descricao:t tipoConta:i saldo:d banco:t agencia:t agenciaDv:t conta:t contaDv:t
            cedente:t cedenteDv:t carteira:t carteiraVariacao:t tipoCarteira:t formaCadastramento:i
            ultimoNossoNumero:t diretorioRemessa:t protestarAposVencimento:b diasProtesto:i
            layoutRemessa:i boletoJuros:d boletoMulta:d boletoCarencia:i boletoInstrucao:t
            boletoLocalPagamento:t boletoAceite:t boletoTipoProtesto:i codigoConvenio:t)"),
        test::recordTable<PessoaContaCorrente>("PessoaContaCorrente", 4,
                                               "id:i pessoaId:i contaCorrenteId:i padrao:b"),
    };
}

// The signed-in person as the sign-in reply carries it under "usuario".
const char *const usuarioJson = R"({
    "id": 42, "cliente": false, "funcionario": true, "fornecedor": false,
    "razaoSocial": "Maria da Conceição Araújo", "nomeFantasia": null, "cnpjCpf": "123.456.789-09",
    "ieRg": "MG-12.345.678", "logradouro": "Rua São João", "numero": "120", "bairro": "Centro",
    "cep": "30110-000", "uf": "MG", "cidadeId": 3106200, "telefone": "(31) 3222-1100",
    "email": "maria@example.com", "limiteCredito": 1500, "limiteCreditoUtilizado": 212.35,
    "usuario": "maria", "senhaVenda": "x1", "senhaIdentificacao": "x2", "grupoUsuarioId": 3.0,
    "funLimiteDescontoAvista": 10.5, "inativo": false, "tipoPessoa": 1,
    "guid": "9f1c2a7e-0b4d-4c1e-9a43-1d2e3f4a5b6c", "criadoEm": "2023-02-01T09:30:00",
    "criadoPor": 1, "criadoPorUsuario": "admin", "inadimplente": false, "kmDistancia": 2.4,
    "empresas": [{"id": 1}], "permissoes": ["VENDA"]
})";

} // namespace

// The link comes first and the account second. Code using first and second relies on this order,
// so swapping them must fail at compile time.
static_assert(std::is_same_v<PessoaContaCorrentePar::first_type, PessoaContaCorrente>);
static_assert(std::is_same_v<PessoaContaCorrentePar::second_type, ContaCorrente>);
// An account pair in the other order is not an account pair.
static_assert(!std::is_convertible_v<std::pair<ContaCorrente, PessoaContaCorrente>,
                                     PessoaContaCorrentePar>);

class TestPeopleRecords : public test::RecordTableTests {
    Q_OBJECT

public:
    // The base class gets the tables before any slot runs; copyWithReplacesOnlyGivenFields later
    // asks it for a sample of "Pessoa", a name listed there.
    TestPeopleRecords()
        : RecordTableTests(peopleTables())
    {
    }

private Q_SLOTS:
    void readsTheSignedInPerson()
    {
        const Pessoa p = Pessoa::fromJson(Json::parse(usuarioJson));
        QCOMPARE(*p.id, 42);
        QCOMPARE(*p.funcionario, true);
        QCOMPARE(*p.razaoSocial, QStringLiteral("Maria da Conceição Araújo"));
        // The reply has this key with null, while modificadoEm and pessoaGrupoId below are not in
        // it at all; both cases read as absent.
        QVERIFY(!p.nomeFantasia);
        QCOMPARE(*p.logradouro, QStringLiteral("Rua São João"));
        QCOMPARE(*p.cidadeId, 3106200);
        // The reply carries 1500 without a fraction, and a decimal field accepts it.
        QCOMPARE(*p.limiteCredito, 1500.0);
        QCOMPARE(*p.limiteCreditoUtilizado, 212.35);
        QCOMPARE(*p.usuario, QStringLiteral("maria"));
        QCOMPARE(*p.senhaVenda, QStringLiteral("x1"));
        // The reply carries 3.0, which a whole-number field reads as 3.
        QCOMPARE(*p.grupoUsuarioId, 3);
        QCOMPARE(*p.inativo, false);
        QCOMPARE(*p.criadoEm, QStringLiteral("2023-02-01T09:30:00"));
        QVERIFY(!p.modificadoEm);
        QVERIFY(!p.pessoaGrupoId);

        const Json written = p.toJson();
        // Every field is written, including those the reply lacked, while the unknown keys
        // "empresas" and "permissoes" are dropped. Writing a record back therefore does not
        // reproduce the reply.
        QCOMPARE(written.size(), size_t(69));
        QVERIFY(!written.contains("empresas"));
        // The type is checked along with the text: what came in as 3.0 goes out as the integer 3.
        QCOMPARE(written["grupoUsuarioId"].dump(), std::string("3"));
        QVERIFY(written["grupoUsuarioId"].is_number_integer());
    }

    void personWithOnlyANameWritesNullsElsewhere()
    {
        const Json written = Pessoa::fromJson({{"razaoSocial", "João"}}).toJson();
        QCOMPARE(written.size(), size_t(69));
        // Goes through the written object and not a fixed list of keys, so a newly added field is
        // covered as well. A failure prints the key that was not null.
        for (auto it = written.begin(); it != written.end(); ++it) {
            if (it.key() == "razaoSocial")
                QCOMPARE(it.value().dump(), Json("João").dump());
            else
                QVERIFY2(it.value().is_null(), it.key().c_str());
        }
    }

    // The text "true" is not converted to a flag; the whole read fails and names the key.
    void textInAFlagFailsTheRead()
    {
        try {
            Pessoa::fromJson({{"razaoSocial", "João"}, {"funcionario", "true"}});
            QFAIL("read a text as a flag");
        } catch (const RecordTypeError &e) {
            QCOMPARE(e.key(), std::string("funcionario"));
        }
    }

    void customerTypedInByHand()
    {
        // Designated initializers must follow the order in which the members are declared, so a
        // new one has to go in its proper place. Fields not named here stay absent.
        const Pessoa p = Pessoa::create(QStringLiteral("Cliente Balcão"),
                                        {.logradouro = "Av. Brasil", .numero = "10",
                                         .bairro = "Funcionários", .uf = "MG", .cidadeId = 7,
                                         .telefone = "31999990000"});
        QCOMPARE(*p.razaoSocial, QStringLiteral("Cliente Balcão"));
        QCOMPARE(*p.telefone, QStringLiteral("31999990000"));
        QCOMPARE(*p.cidadeId, 7);
        QVERIFY(!p.id);
        QVERIFY(!p.cnpjCpf);
        // These test that the flags are absent, not that they are false: an optional holding false
        // would itself count as true and fail here.
        QVERIFY(!p.cliente && !p.funcionario && !p.fornecedor && !p.inativo);
        QVERIFY(!p.naoContribuinteIcms && !p.reterIssqn && !p.inadimplente);

        // The name is passed always, and may be absent.
        const Pessoa unnamed = Pessoa::create(std::nullopt, {.razaoSocial = "ignorado"});
        // The name comes from the first argument alone. The razaoSocial in the second is ignored,
        // even when the first is absent.
        QVERIFY(!unnamed.razaoSocial);
        // The second argument may be left out, and the result then writes the same JSON as a
        // person read from the name alone.
        QCOMPARE(Pessoa::create(QStringLiteral("Só o nome")).toJson().dump(),
                 Pessoa::fromJson({{"razaoSocial", "Só o nome"}}).toJson().dump());
    }

    void copyWithReplacesOnlyGivenFields_data()
    {
        // Values are held as text so that all rows share one column type; cidadeId is turned into
        // a number in the test.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("razaoSocial") << "razaoSocial" << "Destinatário Novo";
        QTest::newRow("bairro") << "bairro" << "Savassi";
        QTest::newRow("cnpjCpf") << "cnpjCpf" << "11.222.333/0001-81";
        QTest::newRow("ieRg") << "ieRg" << "ISENTO";
        QTest::newRow("logradouro") << "logradouro" << "Rua Nova";
        QTest::newRow("numero") << "numero" << "S/N";
        QTest::newRow("uf") << "uf" << "SP";
        QTest::newRow("cidadeId") << "cidadeId" << "3550308";
    }
    void copyWithReplacesOnlyGivenFields()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const Json source = sample("Pessoa", 1);
        const Pessoa original = Pessoa::fromJson(source);

        Pessoa::Changes changes;
        // The expected JSON must hold the same type as the field writes, so "3550308" becomes a
        // number for cidadeId and stays text for the other keys.
        const Json newValue = key == "cidadeId" ? Json(value.toLongLong()) : Json(value.toStdString());
        // Exactly one member is set per row. A row with a new key needs its own line here,
        // otherwise the changes stay empty and the comparison fails.
        if (key == "razaoSocial") changes.razaoSocial = value;
        if (key == "bairro") changes.bairro = value;
        if (key == "cnpjCpf") changes.cnpjCpf = value;
        if (key == "ieRg") changes.ieRg = value;
        if (key == "logradouro") changes.logradouro = value;
        if (key == "numero") changes.numero = value;
        if (key == "uf") changes.uf = value;
        if (key == "cidadeId") changes.cidadeId = value.toLongLong();

        Json expected = source;
        // Assigning to a key that is already in the object keeps its position, so the dumped texts
        // can be compared directly.
        expected[key.toStdString()] = newValue;
        QCOMPARE(original.copyWith(changes).toJson().dump(), expected.dump());
        // copyWith returns a new record and leaves the one it is called on unchanged.
        QCOMPARE(original.toJson().dump(), source.dump());
    }

    void copyWithNeverClears()
    {
        const Pessoa original = Pessoa::fromJson(Json::parse(usuarioJson));
        // An absent member in the changes means "keep", so uf stays "MG". copyWith therefore
        // cannot make a present field absent.
        const Pessoa copy = original.copyWith({.razaoSocial = "Outro Nome", .uf = std::nullopt});
        QCOMPARE(*copy.razaoSocial, QStringLiteral("Outro Nome"));
        QCOMPARE(*copy.uf, QStringLiteral("MG"));
        QCOMPARE(*original.razaoSocial, QStringLiteral("Maria da Conceição Araújo"));

        Json expected = original.toJson();
        expected["razaoSocial"] = "Outro Nome";
        QCOMPARE(copy.toJson().dump(), expected.dump());
        // Empty changes give a copy that writes the same JSON.
        QCOMPARE(original.copyWith({}).toJson().dump(), original.toJson().dump());
    }

    void companyIgnoresItsDefaultPriceKind()
    {
        Json json = Json::parse(R"({"id": 3, "nomeFantasia": "Cantina Sabor", "razaoSocial": "Sabor LTDA",
                                    "cnpjCpf": "11.222.333/0001-81", "regimeTributario": 1, "uf": "MG"})");
        // Written before the extra key is added, as the baseline: the nested object must neither
        // fail the read nor show up in the output.
        const Json plain = Empresa::fromJson(json).toJson();
        json["tipoPrecoPadrao"] = {{"id", 2}, {"descricao", "Atacado"}};
        QCOMPARE(Empresa::fromJson(json).toJson().dump(), plain.dump());
        QCOMPARE(plain["nomeFantasia"].dump(), std::string("\"Cantina Sabor\""));
        QCOMPARE(plain["regimeTributario"].dump(), std::string("1"));
    }

    void accountLinkSkipsItsNestedAccount()
    {
        const Json json = Json::parse(R"({"id": 5, "pessoaId": 42, "contaCorrenteId": 9, "padrao": null,
            "contaCorrente": {"id": 9, "descricao": "Caixa Balcão", "saldo": 150.75}})");
        // The nested "contaCorrente" object is not part of the link record, so reading skips it
        // and writing gives only the four keys of the link.
        const PessoaContaCorrente link = PessoaContaCorrente::fromJson(json);
        // A null flag stays absent instead of turning into false, and it is written back as null.
        QVERIFY(!link.padrao);
        QCOMPARE(*link.contaCorrenteId, 9);
        QCOMPARE(link.toJson().dump(),
                 std::string(R"({"id":5,"pessoaId":42,"contaCorrenteId":9,"padrao":null})"));

        // The account is read separately from the nested object and paired with its link by hand,
        // link first.
        const PessoaContaCorrentePar pair{link, ContaCorrente::fromJson(json["contaCorrente"])};
        QCOMPARE(*pair.second.descricao, QStringLiteral("Caixa Balcão"));
        QCOMPARE(*pair.second.saldo, 150.75);
    }

    // The code is a text field although it consists of digits. The same digits sent as a JSON
    // number are refused, not converted.
    void cityCodeTravelsAsText()
    {
        const Cidade city = Cidade::fromJson(
            {{"id", 1}, {"nome", "Belo Horizonte"}, {"uf", "MG"}, {"codigoIbge", "3106200"}});
        QCOMPARE(*city.codigoIbge, QStringLiteral("3106200"));
        QCOMPARE(city.toJson()["codigoIbge"].dump(), std::string("\"3106200\""));
        try {
            Cidade::fromJson({{"id", 1}, {"codigoIbge", 3106200}});
            QFAIL("read a number as the city code");
        } catch (const RecordTypeError &e) {
            QCOMPARE(e.key(), std::string("codigoIbge"));
        }
    }

    void companyDisplayName_data()
    {
        QTest::addColumn<QVariant>("nomeFantasia");
        QTest::addColumn<QVariant>("razaoSocial");
        QTest::addColumn<QString>("shown");
        // An invalid QVariant stands for an absent name, which keeps it apart from the present but
        // empty text used in the row "both blank".
        const QVariant none;
        QTest::newRow("trade name") << QVariant("Cantina Sabor") << QVariant("Sabor LTDA") << "Cantina Sabor";
        QTest::newRow("trade name trimmed") << QVariant("  Cantina  ") << QVariant("Sabor LTDA") << "Cantina";
        // A name made only of spaces and tabs counts as missing, so the other name is used, and
        // that one is trimmed too: " Sabor LTDA " gives "Sabor LTDA".
        QTest::newRow("blank trade name") << QVariant(" \t ") << QVariant(" Sabor LTDA ") << "Sabor LTDA";
        QTest::newRow("absent trade name") << none << QVariant("Sabor LTDA") << "Sabor LTDA";
        QTest::newRow("both blank") << QVariant("") << QVariant("  ") << "N/A";
        QTest::newRow("both absent") << none << none << "N/A";
    }
    void companyDisplayName()
    {
        QFETCH(QVariant, nomeFantasia);
        QFETCH(QVariant, razaoSocial);
        QFETCH(QString, shown);
        Empresa empresa;
        // The member is set only for a valid value; otherwise toString would give an empty text,
        // and the absent rows would merely repeat the blank ones.
        if (nomeFantasia.isValid())
            empresa.nomeFantasia = nomeFantasia.toString();
        if (razaoSocial.isValid())
            empresa.razaoSocial = razaoSocial.toString();
        // The trimmed nomeFantasia wins, then the trimmed razaoSocial, and "N/A" is shown when
        // neither has any text left.
        QCOMPARE(EmpresaDisplayName::displayName(empresa), shown);
    }
};

// The includes after this supply the meta-object code for the test class and for its base, whose
// declaration is in a header.
QTEST_GUILESS_MAIN(TestPeopleRecords)
#include "tst_people_records.moc"
#include "moc_record_table_tests.cpp"
