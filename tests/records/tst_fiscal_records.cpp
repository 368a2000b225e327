/*
 * Tests how a fiscal note and the records nested in it are read from JSON, copied with changes and
 * written back. The constructor passes the field tables to the shared RecordTableTests base, and
 * the slots add what spans several fields or records: error paths through lists, raw values,
 * absent against empty lists, copyWith and the codes of situacao. Two slots start from a stored
 * server note loaded by readFixture, and the others build small inputs or a sample note. No slot
 * changes anything another one uses, so they can run in any order.
 */
#include "record_table_tests.h"

#include "records/nota_fiscal.h"

#include <QFile>
#include <QTest>

#include <vector>

using vorda::NotaFiscal;
using vorda::NotaFiscalChanges;
using vorda::NotaFiscalDocRef;
using vorda::NotaFiscalFatura;
using vorda::NotaFiscalItem;
using vorda::NotaFiscalReboque;
using vorda::NotaFiscalSituacao;
using vorda::records::Json;
using vorda::records::RecordTypeError;

// The copyWith rows carry a NotaFiscalChanges as a test data column, which goes through Qt's
// meta-type system. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(NotaFiscalChanges)

namespace {

// The fields of each record as the back office defines them, in wire order, each with its
// kind: i integer, d decimal, t text, b flag, r raw, L list of records.
std::vector<vorda::test::RecordTable> fiscalTables()
{
    namespace test = vorda::test;
    // The number after each name is its field count and must change along with the list. Adjacent
    // literals are joined without a separator, so the leading spaces on continued lines matter:
    // without them "naturezaOperacao:t" and "modelo:i" would run together. For NotaFiscal, the
    // pairs at the end name the record held by each field of kind L, so a new list field needs an
    // entry there and a table of its own below.
    return {
        test::recordTable<NotaFiscal>(
            "NotaFiscal", 113,
            "id:i empresaId:i dFeSerieId:i tipoMovimentacaoId:i orcamentoId:i naturezaOperacao:t"
            "  modelo:i numero:r situacao:i textoSituacaoCor:t tipo:i dataEmissao:t dataEntSai:t"
            "  horaEntSai:t finalidade:i tipoEmissao:i indicadorPresencaConsumidor:i valorDesconto:d"
            "  valorDespesas:d valorFrete:d valorSeguro:d valorServicos:d valorProdutos:d"
            "  valorNota:d valorPago:d valorTroco:d baseICMS:d valorICMS:d baseICMSST:d"
            "  valorICMSST:d basePIS:d valorPIS:d baseCOFINS:d valorCOFINS:d totalTributos:d"
            "  valorICMSDesonerado:d valorCreditoICMS:d aliquotaCreditoICMS:d consumidorFinal:b"
            "  destinatarioId:i destinatarioNome:t destinatarioCNPJCPF:t destinatarioIE:t"
            "  destinatarioLogradouro:t destinatarioNumero:t destinatarioBairro:t destinatarioCEP:t"
            "  destinatarioUF:t destinatarioCidadeId:i destinatarioTelefone:t"
            "  destinatarioCodigoPais:t destinatarioNaoContribuinte:b chaveAcesso:t protocolo:t"
            "  protocoloDH:t cstat:i justificativaCancelamento:t protocoloCancelamento:t"
            "  cancelamentoData:t cancelamentoHora:t cancelamentoUsuarioId:i modalidadeFrete:i"
            "  infoContribuinte:t infoFisco:t retornoWebService:t tipoImpressao:i cnf:i pesoBruto:d"
            "  pesoLiquido:d quantidadeVolumes:d valorICMSUFDestino:d valorICMSUFRemetente:d marca:t"
            "  especie:t numeracao:t ufEmbarque:t localEmbarque:t localDespacho:t serieNFe:t"
            "  destinoOperacao:i transportadoraId:i veiculoPlaca:t veiculoUF:t veiculoRNTRC:t"
            "  manual:b ufConsumo:t semPagamento:b cancelamentoUsuarioNome:t"
            "  destinatarioIdEstrangeiro:t envioSistemaDominio:b nomeEntrega:t cnpjCpfEntrega:t"
            "  emailEntrega:t logradouroEntrega:t numeroEntrega:t bairroEntrega:t ufEntrega:t"
            "  cidadeEntregaId:i cepEntrega:t paisEntrega:t complementoEntrega:t telefoneEntrega:t"
            "  indicadorIntermediador:i permitirEdicao:b baseIRRF:d valorIRRF:d faturas:L reboques:L"
            "  itens:L documentosReferenciados:L empresa:r destinatario:r xmlnfe:t",
            {{"faturas", "NotaFiscalFatura"},
             {"reboques", "NotaFiscalReboque"},
             {"itens", "NotaFiscalItem"},
             {"documentosReferenciados", "NotaFiscalDocRef"}}),
        test::recordTable<NotaFiscalItem>(
            "NotaFiscalItem", 67,
            "id:i notaFiscalId:i produtoId:i unidadeId:i sequencia:i codigoBarra:t descricao:t"
            "  valorUnitario:d quantidade:d valorBruto:d valorDesconto:d valorLiquido:d ncm:t cest:t"
            "  modalidadeBC:i modalidadeBCST:i aliquotaInterna:d mva:d cfop:t cstIcms:t baseIcms:d"
            "  reducaoBCIcms:d aliquotaIcms:d valorIcms:d baseIcmsSt:d reducaoBCIcmsSt:d"
            "  aliquotaIcmsSt:d valorIcmsSt:d cstPis:t basePis:d aliquotaPis:d valorPis:d"
            "  cstCofins:t baseCofins:d aliquotaCofins:d valorCofins:d valorTributos:d"
            "  percentualCreditoIcms:d valorCreditoIcms:d pesoBruto:d pesoLiquido:d codigoAnp:t"
            "  descricaoAnp:t tributoId:i tipoMovimentacaoId:i valorOutros:d notaFiscalVendaId:i"
            "  valorFrete:d valorSeguro:d valorIpi:d valorBaseCalculoIpi:d percentualIpi:d cstIpi:t"
            "  codigoEnquadramentoIpi:i percentualGlp:d percentualGnn:d percentualGni:d"
            "  valorPartida:d aliquotaAdremIcmsRet:d valorIcmsMonoRet:d baseIcmsUfDest:d"
            "  percentualUfDest:d aliquotaIcmsUfDest:d aliquotaIcmsInterestadual:d valorIcmsUfDest:d"
            "  valorIcmsUfRemet:d ocultarAliquotasNf:b"),
        test::recordTable<NotaFiscalFatura>(
            "NotaFiscalFatura", 15,
            "id:i notaFiscalId:i tituloId:i sequencia:i numero:t dataVencimento:t valorInformado:d"
            "  valorPago:d valorDesconto:d valorOutrasDespesas:d valorFrete:d valorSeguro:d"
            "  valorOriginal:d bandeiraCartaoId:i codigoAutCartao:t"),
        test::recordTable<NotaFiscalReboque>("NotaFiscalReboque", 5,
                                             "id:i notaFiscalId:i placa:t uf:t rntrc:t"),
        test::recordTable<NotaFiscalDocRef>(
            "NotaFiscalDocRef", 14,
            "id:i notaFiscalId:i tipo:i numero:t serie:t modelo:i emissorTipoDoc:i emissorCnpjCpf:t"
            "  emissorIe:t uf:t chaveAcesso:t dataEmissao:t numeroRegistroExportacao:t"
            "  notaFiscalItemId:i"),
    };
}

// The leading line break puts the two dumps on lines of their own with their values aligned, so
// that a difference in a long note can be spotted by eye.
QString diffText(const Json &actual, const Json &expected)
{
    return QString::fromStdString("\nactual:   " + actual.dump() + "\nexpected: " + expected.dump());
}

// Qt Test's comparison overloads do not mix with JSON's converting constructors.
#define QCOMPARE_JSON(actual, expected)                                                        \
    do {                                                                                       \
        const Json a_ = (actual);                                                              \
        const Json e_ = (expected);                                                            \
        QVERIFY2(a_ == e_, qPrintable(diffText(a_, e_)));                                      \
    } while (false)

// Loads the authorised note from the test data directory, whose path is a string literal set by
// the build and joined to the file name at compile time. Every call reads the file again, so
// callers get independent notes.
NotaFiscal readFixture()
{
    QFile file(QStringLiteral(VORDA_TEST_DATA_DIR "/records/nota_fiscal_nfce_autorizada.json"));
    // Ends the whole run when the file cannot be opened. QVERIFY is no option here, since it
    // leaves the function with a plain return and this one returns a value.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    return NotaFiscal::fromJson(Json::parse(file.readAll().toStdString()));
}

} // namespace

// Single fields are left to the tables passed to the base. The slots here need more than one
// field, a nested record or a full note to show the behaviour they check.
class TestFiscalRecords : public vorda::test::RecordTableTests {
    Q_OBJECT

public:
    TestFiscalRecords()
        : RecordTableTests(fiscalTables())
    {
    }

private Q_SLOTS:
    void nestedFailuresFailTheWholeNote_data()
    {
        // The expected key is a path from the note down to the bad value, with indexes counted
        // from zero: a bad price in the fourth item is itens[3].valorUnitario. The record stays
        // NotaFiscal in each row, even when the value belongs to a nested record.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("key");
        // The note is named, with the path down to the bad value, so support finds the item.
        QTest::newRow("number among instalments")
            << R"({"faturas": [{"id": 1}, 5]})" << "NotaFiscal" << "faturas[1]";
        // When the list itself has the wrong shape there is no element to point at, so the path
        // stops at the field name, without an index.
        QTest::newRow("items as an object") << R"({"itens": {"id": 1}})" << "NotaFiscal" << "itens";
        QTest::newRow("text quantity in the second item")
            << R"({"itens": [{"quantidade": 2}, {"quantidade": "2"}]})" << "NotaFiscal"
            << "itens[1].quantidade";
        QTest::newRow("text price in the fourth item")
            << R"({"itens": [{}, {}, {}, {"valorUnitario": "9,90"}]})" << "NotaFiscal"
            << "itens[3].valorUnitario";
        // Both numbers are 5, but only the nested one is an error: the note's own numero is a raw
        // field that takes any type, while numero of a referenced document is text.
        QTest::newRow("number as a referenced document's number")
            << R"({"numero": 5, "documentosReferenciados": [{"numero": 5}]})" << "NotaFiscal"
            << "documentosReferenciados[0].numero";
        QTest::newRow("text flag in a trailer")
            << R"({"reboques": [{"placa": "ABC1D23", "id": true}]})" << "NotaFiscal" << "reboques[0].id";
        // A null in place of a whole list means the list is absent, but a null as one of its
        // elements is an error and is not skipped.
        QTest::newRow("null among referenced documents")
            << R"({"documentosReferenciados": [null]})" << "NotaFiscal" << "documentosReferenciados[0]";
    }
    void nestedFailuresFailTheWholeNote()
    {
        QFETCH(QString, json);
        QFETCH(QString, record);
        QFETCH(QString, key);
        try {
            // The returned note is ignored because only the exception matters. The catch takes
            // RecordTypeError alone, so a row with malformed JSON fails with the parser's
            // exception instead of passing by accident.
            NotaFiscal::fromJson(Json::parse(json.toStdString()));
            QFAIL("the note was read");
        } catch (const RecordTypeError &e) {
            QCOMPARE(QString::fromStdString(e.record()), record);
            QCOMPARE(QString::fromStdString(e.key()), key);
        }
    }

    void readsAServerNote()
    {
        // The checks go in three steps: the note's own fields, then its lists and nested objects,
        // then the JSON written back from it. Expected values are tied to the stored file, so the
        // two must be edited together.
        const NotaFiscal note = readFixture();
        QCOMPARE(*note.id, 48213);
        QCOMPARE(*note.modelo, NotaFiscal::modeloNfce);
        // numero is raw, so it is compared as a JSON string: a reading as the number 123 would
        // lose the zeros and fail.
        QCOMPARE_JSON(*note.numero, Json("000123"));
        QCOMPARE(note.situacaoEnum(), std::optional(NotaFiscalSituacao::autorizado));
        QCOMPARE(*note.cstat, 100);
        QCOMPARE(*note.valorNota, 60.2);
        QCOMPARE(*note.valorProdutos, 57.0);
        QCOMPARE(*note.destinatarioNome, QStringLiteral("João da Silva"));
        QCOMPARE(*note.destinatarioNaoContribuinte, true);
        QVERIFY(!note.destinatarioIE);
        QVERIFY(!note.transportadoraId);
        QCOMPARE(*note.chaveAcesso, QStringLiteral("31240312345678000195650010000001231000012345"));
        QCOMPARE(*note.xmlnfe,
                 QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?><nfeProc versao="4.00"><NFe/></nfeProc>)"));

        // The size is checked before the elements are indexed. A failed QCOMPARE returns from the
        // slot, so a short list is reported here and not read past its end.
        QCOMPARE(note.itens->size(), size_t(2));
        const NotaFiscalItem &first = (*note.itens)[0];
        const NotaFiscalItem &second = (*note.itens)[1];
        QCOMPARE(*first.descricao, QStringLiteral("Pão de queijo recheado"));
        QCOMPARE(*first.quantidade, 4.0);
        QCOMPARE(*first.valorLiquido, 35.5);
        QVERIFY(!first.modalidadeBCST);
        QCOMPARE(*second.descricao, QStringLiteral("Picanha na chapa (kg)"));
        QCOMPARE(*second.quantidade, 0.238);
        QCOMPARE(*second.ocultarAliquotasNf, true);
        QVERIFY(!second.codigoBarra);
        QVERIFY(!second.baseIcms);

        QCOMPARE(note.faturas->size(), size_t(2));
        QCOMPARE(*(*note.faturas)[0].numero, QStringLiteral("000123/1"));
        QCOMPARE(*(*note.faturas)[1].tituloId, 15);
        QCOMPARE(*(*note.faturas)[1].codigoAutCartao, QStringLiteral("A1B2C3"));
        // An empty list in the JSON must be present and empty, which is not the same as an unset
        // list.
        QVERIFY(note.reboques && note.reboques->empty());
        QCOMPARE(note.documentosReferenciados->size(), size_t(1));
        QCOMPARE(*(*note.documentosReferenciados)[0].modelo, 65);
        QCOMPARE(*(*note.documentosReferenciados)[0].numero, QStringLiteral("000122"));

        // The nested company stays the server's JSON, member order included.
        QCOMPARE(note.empresa->dump(),
                 std::string(R"({"id":3,"razaoSocial":"Bar e Restaurante Ipê Ltda","nomeFantasia":"Ipê Bar",)"
                             R"("cnpj":"12345678000195","cidade":{"id":3106200,"nome":"Belo Horizonte","uf":"MG"}})"));
        // destinatario is kept as raw JSON next to the flat destinatario fields of the note, so
        // its keys have the server's spelling, such as cnpjCpf.
        QCOMPARE_JSON((*note.destinatario)["cnpjCpf"], Json("52998224725"));

        // Written back for the server, unknown keys are gone and absent values are null.
        const Json out = note.toJson();
        // 113 is the field count from the NotaFiscal table. Together with the missing
        // usuarioEmissao it shows that the output holds the record's own fields and no extras.
        QCOMPARE(out.size(), size_t(113));
        QVERIFY(!out.contains("usuarioEmissao"));
        QCOMPARE_JSON(out["numero"], Json("000123"));
        QVERIFY(out["destinatarioIE"].is_null());
        // Nested records are written by the same rule as the note: an item has its full 67 keys,
        // whether or not the server sent them.
        QCOMPARE_JSON(out["itens"][1]["quantidade"], Json(0.238));
        QCOMPARE(out["itens"][1].size(), size_t(67));
        QVERIFY(out["itens"][1]["produtoId"] == Json(48));
        // The empty list goes back as [] and not as null, so the server sees the same distinction
        // it sent.
        QCOMPARE_JSON(out["reboques"], Json::array());
        QCOMPARE_JSON(out["empresa"], *note.empresa);
    }

    void rawValuesKeptAsTheyCame_data()
    {
        // The column holds JSON source text. The object row lists b before a, so sorting the keys
        // on the way through would change the dump and fail the test.
        QTest::addColumn<QString>("value");
        QTest::newRow("zero-padded text") << R"("000123")";
        QTest::newRow("number") << "123";
        QTest::newRow("decimal") << "123.5";
        QTest::newRow("flag") << "false";
        QTest::newRow("object") << R"({"b": 1, "a": [2, "x"]})";
        QTest::newRow("list") << R"([3, "4", null])";
    }
    void rawValuesKeptAsTheyCame()
    {
        QFETCH(QString, value);
        const Json raw = Json::parse(value.toStdString());
        // These are the three fields marked r in the NotaFiscal table. Each value goes through
        // every one of them, on its own, in a note that is otherwise empty.
        for (const char *key : {"numero", "empresa", "destinatario"}) {
            Json input = Json::object();
            input[key] = raw;
            const NotaFiscal note = NotaFiscal::fromJson(input);
            const Json out = note.toJson();
            QCOMPARE(out[key].dump(), raw.dump());
            // The dump alone cannot tell a signed integer from an unsigned one, since both print
            // as 123, so the stored type is compared too.
            QVERIFY(out[key].type() == raw.type());
        }
    }

    void listsAbsentNullOrEmpty_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("size"); // -1 for an absent list
        // Absent and null both lead to an unset list, while [] leads to a list of size 0; the size
        // column keeps the two outcomes apart.
        QTest::newRow("absent") << "{}" << -1;
        QTest::newRow("null") << R"({"itens": null})" << -1;
        QTest::newRow("empty") << R"({"itens": []})" << 0;
        QTest::newRow("two") << R"({"itens": [{"sequencia": 1}, {"sequencia": 2}]})" << 2;
    }
    void listsAbsentNullOrEmpty()
    {
        QFETCH(QString, json);
        QFETCH(int, size);
        const NotaFiscal note = NotaFiscal::fromJson(Json::parse(json.toStdString()));
        const Json out = note.toJson();
        if (size < 0) {
            QVERIFY(!note.itens);
            // The key is still written for an unset list, with null as its value. An input without
            // itens therefore comes back as "itens": null.
            QVERIFY(out["itens"].is_null());
            return;
        }
        QCOMPARE(int(note.itens->size()), size);
        QVERIFY(out["itens"].is_array());
        // Element i must carry sequencia i + 1, both in the record and in the output, so a list
        // that was reversed or reordered fails even though its size is right. For an empty list
        // the loop does not run.
        for (int i = 0; i < size; ++i) {
            QCOMPARE(*(*note.itens)[i].sequencia, i + 1);
            QCOMPARE_JSON(out["itens"][i]["sequencia"], Json(i + 1));
        }
    }

    void copyWithReplacesOnlyWhatIsGiven_data()
    {
        // The second column repeats the change as JSON, keyed by wire name. A field left out of
        // NotaFiscalChanges means "keep the note's value", so the first row must give back an
        // identical note.
        QTest::addColumn<NotaFiscalChanges>("changes");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("nothing") << NotaFiscalChanges{} << "{}";
        QTest::newRow("recipient name") << NotaFiscalChanges{.destinatarioNome = QStringLiteral("Maria Souza")}
                                        << R"({"destinatarioNome": "Maria Souza"})";
        QTest::newRow("series") << NotaFiscalChanges{.dFeSerieId = 9, .serieNFe = QStringLiteral("2")}
                                << R"({"dFeSerieId": 9, "serieNFe": "2"})";
        // A flag given as false is a change, not a missing value. Code that tested the flag itself
        // instead of whether it was set would keep the old true.
        QTest::newRow("flag set to false")
            << NotaFiscalChanges{.destinatarioNaoContribuinte = false}
            << R"({"destinatarioNaoContribuinte": false})";
        // Designated initializers must follow the order in which the struct declares its members,
        // so this list cannot be sorted freely. A field added to NotaFiscalChanges belongs both
        // here and in the JSON below, or its copying goes untested.
        QTest::newRow("all eighteen")
            << NotaFiscalChanges{.destinatarioId = 71,
                                 .destinatarioIE = QStringLiteral("ISENTO"),
                                 .destinatarioNaoContribuinte = false,
                                 .destinatarioNome = QStringLiteral("Maria Souza"),
                                 .destinatarioCNPJCPF = QStringLiteral("11144477735"),
                                 .destinatarioLogradouro = QStringLiteral("Av. Afonso Pena"),
                                 .destinatarioNumero = QStringLiteral("1500"),
                                 .destinatarioBairro = QStringLiteral("Centro"),
                                 .destinatarioCidadeId = 3106200,
                                 .destinatarioUF = QStringLiteral("MG"),
                                 .destinatarioTelefone = QStringLiteral("(31) 3333-4444"),
                                 .empresaId = 4,
                                 .naturezaOperacao = QStringLiteral("Venda ao consumidor"),
                                 .tipoImpressao = 5,
                                 .valorNota = 99.9,
                                 .orcamentoId = 90600,
                                 .dFeSerieId = 9,
                                 .serieNFe = QStringLiteral("2")}
            << R"({"destinatarioId": 71, "destinatarioIE": "ISENTO", "destinatarioNaoContribuinte": false,
                  "destinatarioNome": "Maria Souza", "destinatarioCNPJCPF": "11144477735",
                  "destinatarioLogradouro": "Av. Afonso Pena", "destinatarioNumero": "1500",
                  "destinatarioBairro": "Centro", "destinatarioCidadeId": 3106200,
                  "destinatarioUF": "MG", "destinatarioTelefone": "(31) 3333-4444", "empresaId": 4,
                  "naturezaOperacao": "Venda ao consumidor", "tipoImpressao": 5, "valorNota": 99.9,
                  "orcamentoId": 90600, "dFeSerieId": 9, "serieNFe": "2"})";
    }
    void copyWithReplacesOnlyWhatIsGiven()
    {
        QFETCH(NotaFiscalChanges, changes);
        QFETCH(QString, replaced);
        // Every field of the note is set, so a change that clears one shows.
        const NotaFiscal note = NotaFiscal::fromJson(sample("NotaFiscal", 1));
        const Json before = note.toJson();

        const NotaFiscal copy = note.copyWith(changes);

        // The expected result is the original JSON with just the given keys overwritten. For the
        // series row, dFeSerieId and serieNFe change and the other 111 of the 113 keys must stay
        // as they were.
        Json expected = before;
        const Json patch = Json::parse(replaced.toStdString());
        for (auto it = patch.begin(); it != patch.end(); ++it) {
            // This has to come before the lookup below: operator[] on a non-const object inserts a
            // missing key, so a misspelt name would quietly become a new entry.
            QVERIFY2(expected.contains(it.key()), it.key().c_str());
            // A replacement equal to the sample's value would prove nothing, as the row would pass
            // even if copyWith ignored the change. A new row must therefore pick values that
            // differ from the sample.
            QVERIFY2(expected[it.key()] != it.value(), it.key().c_str());
            expected[it.key()] = it.value();
        }
        // The whole notes are compared, so a field that copyWith drops or swaps shows up even if
        // the row never mentions it.
        QVERIFY2(copy.toJson() == expected, qPrintable(diffText(copy.toJson(), expected)));
        // copyWith must leave the note it is called on untouched; before was taken ahead of the
        // call for this check.
        QVERIFY(note.toJson() == before);
    }

    void copyWithKeepsNumberListsAndNestedValues()
    {
        // Uses the stored note because it has real items and a nested company. Changing the
        // recipient's name must not clear related fields either: destinatarioCNPJCPF keeps its
        // value, and the original note keeps its old name.
        const NotaFiscal note = readFixture();
        const NotaFiscal copy = note.copyWith({.destinatarioNome = QStringLiteral("Maria Souza")});
        QCOMPARE(*copy.destinatarioNome, QStringLiteral("Maria Souza"));
        QCOMPARE_JSON(*copy.numero, Json("000123"));
        QCOMPARE(copy.itens->size(), size_t(2));
        QCOMPARE(*(*copy.itens)[1].descricao, QStringLiteral("Picanha na chapa (kg)"));
        QCOMPARE_JSON(*copy.empresa, *note.empresa);
        QCOMPARE(*copy.destinatarioCNPJCPF, QStringLiteral("52998224725"));
        QCOMPARE(*note.destinatarioNome, QStringLiteral("João da Silva"));
    }

    void situacaoCodes_data()
    {
        // Codes 1 to 5 have a member. 0 and 6 are the nearest values outside that range, and -1
        // covers negative input.
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("text"); // empty for no member
        QTest::newRow("1") << qint64(1) << "NotaFiscalSituacao.aberto";
        QTest::newRow("2") << qint64(2) << "NotaFiscalSituacao.contingencia";
        QTest::newRow("3") << qint64(3) << "NotaFiscalSituacao.autorizado";
        QTest::newRow("4") << qint64(4) << "NotaFiscalSituacao.processando";
        QTest::newRow("5") << qint64(5) << "NotaFiscalSituacao.cancelado";
        QTest::newRow("0") << qint64(0) << "";
        QTest::newRow("6") << qint64(6) << "";
        QTest::newRow("-1") << qint64(-1) << "";
    }
    void situacaoCodes()
    {
        QFETCH(qint64, code);
        QFETCH(QString, text);
        // The nested braces build an object with one key, so code 3 gives {"situacao": 3}. Reading
        // an unknown code such as 6 does not throw; only situacaoEnum comes back empty.
        const NotaFiscal note = NotaFiscal::fromJson(Json{{"situacao", code}});
        const auto member = note.situacaoEnum();
        if (text.isEmpty()) {
            QVERIFY(!member);
            return;
        }
        QVERIFY(member);
        QCOMPARE(vorda::toString(*member), text);
        // Turns the member back into its code, so the two directions of the mapping cannot drift
        // apart.
        QCOMPARE(vorda::notaFiscalSituacaoCode(*member), code);
        // A note with no situacao at all also yields no member, instead of falling back to a
        // default one.
        QVERIFY(!NotaFiscal{}.situacaoEnum());
    }
};

QTEST_GUILESS_MAIN(TestFiscalRecords)
#include "tst_fiscal_records.moc"
#include "moc_record_table_tests.cpp"
