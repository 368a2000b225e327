/*
 * Tests how four cash-side records are read from JSON and written back. The constructor hands one
 * table of wire fields per record to the shared RecordTableTests base, and the slots here cover
 * what a field table cannot express: enum codes, raw fields, keys that are dropped, and the rule
 * behind ownRightSuffices. The slots share no state, since each builds its own input, so their
 * order does not matter. Where a slot has a companion ending in _data, Qt Test runs the companion
 * first and then calls the slot once per row.
 */
#include "record_table_tests.h"

#include "records/configuracao_relatorio_item.h"
#include "records/grupo_usuario_permissao.h"
#include "records/movimento.h"
#include "records/titulo.h"
#include "records/titulo_tipo_titulo.h"

#include <QTest>

#include <vector>

using namespace vorda;
using vorda::records::Json;
using vorda::test::dumped;

namespace {

std::vector<test::RecordTable> cashTables()
{
    // The number is the count of fields in the list after it, so adding or removing a field means
    // changing both. The letter after each colon is the field's kind: i integer, d decimal, t
    // text, b flag, r raw JSON whose type may vary.
    return {
        test::recordTable<Movimento>("Movimento", 19, R"(
            id:i dataAbertura:t horaAbertura:t valorAbertura:d dataFechamento:t horaFechamento:t
            situacao:i codigoRetaguarda:t totalEntrada:d totalSaida:d saldo:d saldoFisico:d
            valorConferencia:d valorDiferenca:d contaCorrenteId:i empresaId:i
            funcionarioAberturaId:i funcionarioFechamentoId:i valorFechamento:d)"),
        test::recordTable<Titulo>("Titulo", 11, R"(
            id:i descricao:t codigoPdv:r gerenciadorTef:r inativo:b tipoNfe:i contaCorrenteId:i
            tipoRecebimento:i tipoTitulo:i exigirEmissaoNFCe:b gerarParcelas:b)"),
        test::recordTable<GrupoUsuarioPermissao>("GrupoUsuarioPermissao", 8, R"(
            grupoUsuarioId:i tipo:t objeto:t alterar:b incluir:b excluir:b liberar:b confirmar:b)"),
        test::recordTable<ConfiguracaoRelatorioItem>("ConfiguracaoRelatorioItem", 8, R"(
            id:i codigoRelatorio:t copias:i destinoImpressao:i impressoraPadrao:t
            configuracaoRelatorioId:i exibirConfigImpressao:b descricaoRelatorio:t)"),
    };
}

} // namespace

class TestCashRecords : public test::RecordTableTests {
    Q_OBJECT

public:
    TestCashRecords()
        : RecordTableTests(cashTables())
    {
    }

private Q_SLOTS:
    // Absent fields are written as explicit nulls, not left out and not turned into 0 or empty
    // text. With 19 fields and only id given, 19 - 1 = 18 values must be null. Taking front() as
    // the id relies on toJson keeping the fields in table order.
    void movementWithOnlyAnIdWritesNullsForTheRest()
    {
        const Json written = Movimento::fromJson(Json::parse(R"({"id": 1})")).toJson();
        QCOMPARE(written.size(), size_t(19));
        QCOMPARE(dumped(written.front()), QStringLiteral("1"));
        int nulls = 0;
        for (const auto &value : written)
            nulls += value.is_null() ? 1 : 0;
        QCOMPARE(nulls, 18);
    }

    void readsServerMovement()
    {
        // The input mixes cases on purpose: valorAbertura is a whole number in a decimal field,
        // several values are null, and contaCorrente is a nested object with no field in the
        // table. The amounts agree with each other: 150 + 1234.56 - 20.5 = 1364.06.
        const Movimento m = Movimento::fromJson(Json::parse(R"({
            "id": 311, "dataAbertura": "2024-03-07T00:00:00", "horaAbertura": "08:02:11",
            "valorAbertura": 150, "dataFechamento": null, "horaFechamento": null, "situacao": 1,
            "codigoRetaguarda": "CX01", "totalEntrada": 1234.56, "totalSaida": 20.5,
            "saldo": 1364.06, "saldoFisico": null, "valorConferencia": null,
            "valorDiferenca": null, "contaCorrenteId": 2, "empresaId": 1,
            "funcionarioAberturaId": 12, "funcionarioFechamentoId": null,
            "valorFechamento": null, "contaCorrente": {"id": 2, "descricao": "Caixa"}})"));
        QCOMPARE(*m.id, 311);
        QCOMPARE(*m.horaAbertura, QStringLiteral("08:02:11"));
        QCOMPARE(*m.valorAbertura, 150.0);
        QCOMPARE(*m.totalEntrada, 1234.56);
        QCOMPARE(*m.codigoRetaguarda, QStringLiteral("CX01"));
        QCOMPARE(*m.funcionarioAberturaId, 12);
        QVERIFY(!m.dataFechamento);
        QVERIFY(!m.funcionarioFechamentoId);
        // A key outside the record is accepted on reading but does not survive the round trip;
        // only contaCorrenteId still refers to the account.
        QVERIFY(!m.toJson().contains("contaCorrente"));
    }

    void titleRawFieldsKeepWhatArrived_data()
    {
        // Both columns hold JSON source text, not plain values, so text needs its own quotes: "07"
        // in quotes is a string whose leading zero must survive, while 7 is a number.
        QTest::addColumn<QString>("codigoPdv");
        QTest::addColumn<QString>("gerenciadorTef");
        QTest::newRow("text with zero") << R"("07")" << R"("SITEF")";
        QTest::newRow("number") << "7" << "2";
        QTest::newRow("object and list") << R"({"codigo":7,"ativo":true})" << R"([1,"dois",null])";
        QTest::newRow("decimal and flag") << "7.50" << "false";
        QTest::newRow("null") << "null" << "null";
    }
    void titleRawFieldsKeepWhatArrived()
    {
        QFETCH(QString, codigoPdv);
        QFETCH(QString, gerenciadorTef);
        // The column text is spliced in unquoted, so the parser sees the JSON type that the row
        // spells out.
        const std::string json = R"({"id": 3, "codigoPdv": )" + codigoPdv.toStdString()
            + R"(, "gerenciadorTef": )" + gerenciadorTef.toStdString() + "}";
        const Titulo titulo = Titulo::fromJson(Json::parse(json));
        const Json written = titulo.toJson();
        // Both sides are parsed and dumped again, so the comparison is of values and types, not of
        // spelling: 7.50 has the same dump on either side.
        QCOMPARE(dumped(written.at("codigoPdv")), dumped(Json::parse(codigoPdv.toStdString())));
        QCOMPARE(dumped(written.at("gerenciadorTef")), dumped(Json::parse(gerenciadorTef.toStdString())));
        // A JSON null reads as an unset field, although it is still written back as null.
        if (codigoPdv == "null")
            QVERIFY(!titulo.codigoPdv);
        else
            QVERIFY(titulo.codigoPdv);
    }

    void titleTypeCodes_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("member");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // Builds a row for a known code. The text column is the member name behind the type name,
        // so toString must return "TituloTipoTitulo.dinheiro" where tituloTipoTituloName returns
        // just "dinheiro".
        const auto row = [](const char *label, const char *json, TituloTipoTitulo member, const char *name) {
            QTest::newRow(label) << json << true << int(member) << name
                                 << QStringLiteral("TituloTipoTitulo.") + QLatin1String(name);
        };
        row("1 cash", R"({"tipoTitulo": 1})", TituloTipoTitulo::dinheiro, "dinheiro");
        row("2.0 cheque", R"({"tipoTitulo": 2.0})", TituloTipoTitulo::cheque, "cheque");
        row("3 credit card", R"({"tipoTitulo": 3})", TituloTipoTitulo::cartaocredito, "cartaocredito");
        row("12 no payment", R"({"tipoTitulo": 12})", TituloTipoTitulo::sempagamento, "sempagamento");
        row("15 pix", R"({"tipoTitulo": 15})", TituloTipoTitulo::pagamentoinstantaneopix, "pagamentoinstantaneopix");
        row("18 credit voucher", R"({"tipoTitulo": 18})", TituloTipoTitulo::valecredito, "valecredito");
        // A fraction is cut off, not rounded: 19.9 becomes 19 and finds its member, whereas
        // rounding would give 20, which has none.
        row("19 pay later", R"({"tipoTitulo": 19.9})", TituloTipoTitulo::pagamentoPosterior, "pagamentoPosterior");
        // 0 and 20 lie just outside the known range of 1 to 19. The JSON text doubles as the row
        // label, and the last three columns are fillers that the test does not look at when known
        // is false.
        for (const char *unknown : {R"({"tipoTitulo": 0})", R"({"tipoTitulo": 20})",
                                    R"({"tipoTitulo": -1})", R"({"tipoTitulo": null})", "{}"})
            QTest::newRow(unknown) << unknown << false << 0 << "" << "";
    }
    void titleTypeCodes()
    {
        QFETCH(QString, json);
        QFETCH(bool, known);
        QFETCH(int, member);
        QFETCH(QString, name);
        QFETCH(QString, text);
        const Titulo titulo = Titulo::fromJson(Json::parse(json.toStdString()));
        const auto tipo = titulo.tipo();
        QCOMPARE(tipo.has_value(), known);
        // With no member there is nothing left to compare, and dereferencing tipo below needs a
        // value.
        if (!known)
            return;
        QCOMPARE(*titulo.tipoTitulo, qint64(member));
        QCOMPARE(int(*tipo), member);
        QCOMPARE(tituloTipoTituloCode(*tipo), qint64(member));
        QCOMPARE(tituloTipoTituloName(*tipo), name);
        QCOMPARE(toString(*tipo), text);
    }

    void titleTypeNamesAreAllDistinct()
    {
        QSet<QString> names;
        // The lookup result is dereferenced directly, so this relies on 1 to 19 having no gaps.
        // Two codes sharing a name would leave fewer than 19 entries in the set.
        for (qint64 code = 1; code <= 19; ++code)
            names.insert(tituloTipoTituloName(*tituloTipoTituloFromCode(code)));
        QCOMPARE(names.size(), 19);
    }

    void emptyTitleStandsInForAMissingOne()
    {
        // A default-constructed title can be used where none was found: reading it gives unset
        // values, and it still writes all 11 keys.
        const Titulo missing;
        QVERIFY(!missing.id && !missing.tipo() && !missing.codigoPdv);
        QCOMPARE(missing.toJson().size(), size_t(11));
    }

    void ownRightSuffices_data()
    {
        // The right suffices when the first entry whose objeto equals the code has liberar true
        // and confirmar not true. An absent confirmar counts the same as false, but an absent
        // liberar does not count as true.
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("suffices");
        QTest::newRow("liberar, confirmar absent")
            << R"([{"objeto": "FATVENDA", "liberar": true}])" << "FATVENDA" << true;
        QTest::newRow("liberar, confirmar false")
            << R"([{"objeto": "FATVENDA", "liberar": true, "confirmar": false}])" << "FATVENDA" << true;
        QTest::newRow("confirmar true")
            << R"([{"objeto": "FATVENDA", "liberar": true, "confirmar": true}])" << "FATVENDA" << false;
        QTest::newRow("liberar false")
            << R"([{"objeto": "FATVENDA", "liberar": false}])" << "FATVENDA" << false;
        QTest::newRow("liberar absent") << R"([{"objeto": "FATVENDA"}])" << "FATVENDA" << false;
        QTest::newRow("no right for the routine")
            << R"([{"objeto": "ESTVENDA", "liberar": true}])" << "FATVENDA" << false;
        QTest::newRow("no rights at all") << "[]" << "FATVENDA" << false;
        QTest::newRow("case-sensitive")
            << R"([{"objeto": "fatvenda", "liberar": true}])" << "FATVENDA" << false;
        // The search stops at the first entry for the code, so a later entry that would grant the
        // right cannot override an earlier refusal.
        QTest::newRow("first match decides")
            << R"([{"objeto": "FATVENDA", "liberar": false}, {"objeto": "FATVENDA", "liberar": true}])"
            << "FATVENDA" << false;
        // Entries for other routines are passed over, including one with a null objeto and liberar
        // true, which must not match.
        QTest::newRow("other rights before it")
            << R"([{"objeto": null, "liberar": true}, {"objeto": "CANCITEMVENDA", "liberar": false},
                   {"grupoUsuarioId": 4, "tipo": "ROTINA", "objeto": "CANCITEMVENDA2"},
                   {"objeto": "LIBDESCONTOVENDA", "liberar": true, "confirmar": false}])"
            << "LIBDESCONTOVENDA" << true;
    }
    void ownRightSuffices()
    {
        QFETCH(QString, rights);
        QFETCH(QString, code);
        QFETCH(bool, suffices);
        std::vector<GrupoUsuarioPermissao> list;
        // The parsed temporary lives until the loop ends because it is itself the loop's range.
        // Entries are appended in JSON order, which matters as the first match decides.
        for (const Json &element : Json::parse(rights.toStdString()))
            list.push_back(GrupoUsuarioPermissao::fromJson(element));
        QCOMPARE(GrupoUsuarioPermissao::ownRightSuffices(list, code), suffices);
    }

    void readsReportConfiguration()
    {
        // copias arrives as 2.0 and must become the integer 2. relatorioArquivo is not a field of
        // the record, so it is missing from the text expected below.
        const auto item = ConfiguracaoRelatorioItem::fromJson(Json::parse(R"({
            "id": 14, "codigoRelatorio": "NFCE80", "copias": 2.0, "destinoImpressao": 1,
            "impressoraPadrao": "Caixa Térmica", "configuracaoRelatorioId": 3,
            "exibirConfigImpressao": true, "descricaoRelatorio": "Cupom NFC-e 80mm",
            "relatorioArquivo": "nfce80.frx"})"));
        QCOMPARE(*item.codigoRelatorio, QStringLiteral("NFCE80"));
        QCOMPARE(*item.copias, 2);
        QCOMPARE(*item.impressoraPadrao, QStringLiteral("Caixa Térmica"));
        QCOMPARE(*item.exibirConfigImpressao, true);
        // Comparing the full text also fixes the key order and shows that accented letters are
        // written as they are, not as escapes.
        QCOMPARE(dumped(item.toJson()),
                 QStringLiteral(R"({"id":14,"codigoRelatorio":"NFCE80","copias":2,"destinoImpressao":1,)"
                                R"("impressoraPadrao":"Caixa Térmica","configuracaoRelatorioId":3,)"
                                R"("exibirConfigImpressao":true,"descricaoRelatorio":"Cupom NFC-e 80mm"})"));
    }
};

// Defines a main() that needs no display. The .moc include supplies the meta-object code for a
// Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCashRecords)
#include "tst_cash_records.moc"
#include "moc_record_table_tests.cpp"
