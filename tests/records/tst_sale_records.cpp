/*
 * Checks how sales, their items, payments and additionals are read from server JSON, written back
 * and copied with changes. Field tables go to the shared base class, while the cases here parse
 * fixed JSON texts, look at the optional fields and then inspect what toJson() writes. Reading is
 * strict about kinds of value, so a wrong one raises RecordTypeError naming the record and key,
 * but it ignores unknown keys and treats null and missing alike. Copying takes a set of optional
 * changes in which an empty entry means "keep", and leaves the source sale as it was. The records
 * have no value equality, so whole sales are compared through their dumped JSON.
 */
#include "record_table_tests.h"

#include "records/adicional.h"
#include "records/orcamento.h"
#include "records/orcamento_item.h"
#include "records/orcamento_pag.h"

#include <QTest>

#include <concepts>
#include <vector>

using namespace vorda;
using vorda::records::Json;
using vorda::records::RecordTypeError;
using vorda::test::dumped;

namespace {

// The number beside each record name equals the entries in its list: 56, 42, 16 and 5. The first
// two are repeated as size checks in the cases below, so adding a field to a sale or an item means
// updating those as well.
std::vector<test::RecordTable> saleTables()
{
    // The names are the JSON keys, which can differ from the C++ members: the state is listed as
    // entregaUF, while the member is entregaUf. The spelling matters, because a key in the other
    // case is ignored when reading.
    return {
        test::recordTable<Orcamento>("Orcamento", 56, R"(
            id:i empresaId:i clienteId:i vendedorId:i faturadorId:i dataEmissao:t horaEmissao:t
            dataFaturamento:t horaFaturamento:t valorProdutos:d valorServicos:d percentualDesconto:d
            valorDesconto:d descontoItens:d percentualAcrescimo:d valorAcrescimo:d valorBruto:d
            valorLiquido:d valorPago:d valorIcmsSt:d entregaLogradouro:t entregaNumero:t
            entregaBairro:t entregaComplemento:t entregaUF:t entregaCidadeId:i situacao:i
            clienteSemCadastro:b clienteNome:t clienteCnpjCpf:t impresso:b numeroMesa:t tipoPedido:i
            observacoes:t numeroDocFiscal:t planoPagamentoId:i planoPagamento:t movimentoId:i
            tipoMovimentacaoId:i vendaEntrega:b entregaObservacao:t entregaTelefoneCliente:t
            situacaoBloqueio:i taxaServico:d percentualTaxaServico:d conferido:b
            usuarioFechamentoId:i valorInformado:d guid:t clienteGuid:t cancelado:b
            removerTaxaServico:b entregaBairroId:i valorTaxaEntrega:d romaneioId:i valorTroco:d)"),
        test::recordTable<OrcamentoItem>("OrcamentoItem", 42, R"(
            id:i orcamentoId:i sequencia:i produtoId:i unidadeId:i descricao:t valorUnitario:d
            valorDesconto:d descontoVenda:d valorAcrescimo:d quantidade:d valorBruto:d
            valorLiquido:d precoCusto:d precoCompra:d precoVenda:d impresso:b cancelado:b
            tipoPreco:t valorIcmsSt:d qtdeDevolvida:d funcionarioId:i data:t hora:t observacao:t
            valorPago:d qtdePago:d qtdeTransferido:d percentualTaxaServico:d valorTaxaServico:d
            quantidadeSecundaria:d unidadeSecundariaId:i produtoGradeId:i percentualComissao:d
            orcamentoGuid:t orcamentoOrigemId:i valorAdicionais:d percentualComissaoProduto:d
            funcionarioCancelamentoId:i quantidadeDevolvida:d quantidadeReservada:d valorInformado:d)"),
        test::recordTable<OrcamentoPag>("OrcamentoPag", 16, R"(
            id:i orcamentoId:i sequencia:i vencimento:t valorPago:d valorInformado:d tituloId:i
            receberId:i funcionarioId:i valeCreditoId:i orcamentoOrigemId:i bandeiraCartaoId:i
            codigoAutCartao:t codigoUnicoPagamentoParcial:t parcelasCartao:i observacoesCartao:t)"),
        test::recordTable<Adicional>("Adicional", 5,
                                     "id:i unidadeId:i valorUnitario:d inativo:b descricao:t"),
    };
}

// A sale as the back office sends it for an open table, with keys the record leaves to
// the promotion engine.
const char *kServerSale = R"({
    "id": 48213, "empresaId": 1, "clienteId": null, "vendedorId": 12, "faturadorId": null,
    "dataEmissao": "2024-03-07T00:00:00", "horaEmissao": "20:41:13",
    "dataFaturamento": null, "horaFaturamento": null,
    "valorProdutos": 87.5, "valorServicos": 0, "percentualDesconto": 0, "valorDesconto": 0,
    "descontoItens": 0, "percentualAcrescimo": 0, "valorAcrescimo": 0, "valorBruto": 87.5,
    "valorLiquido": 96.25, "valorPago": 0.0, "valorIcmsSt": 0,
    "entregaLogradouro": "Rua das Acácias", "entregaNumero": "120", "entregaBairro": "Centro",
    "entregaComplemento": "", "entregaUF": "MG", "entregaUf": "SP", "entregaCidadeId": 3106200,
    "situacao": 1, "clienteSemCadastro": false, "clienteNome": "João da Silva",
    "clienteCnpjCpf": "123.456.789-09", "clienteCNPJCPF": "12345678909", "impresso": true,
    "numeroMesa": "007", "tipoPedido": 5, "observacoes": "Sem cebola", "numeroDocFiscal": null,
    "planoPagamentoId": 1, "planoPagamento": "À VISTA", "movimentoId": 311,
    "tipoMovimentacaoId": 2, "vendaEntrega": false, "entregaObservacao": null,
    "entregaTelefoneCliente": "(31) 99876-5432", "situacaoBloqueio": 2, "taxaServico": 8.75,
    "percentualTaxaServico": 10, "conferido": false, "usuarioFechamentoId": null,
    "valorInformado": null, "guid": "6f1c2a9e-58b4-4c1e-9a53-0d3f7b2e8c41",
    "clienteGuid": null, "cancelado": false, "removerTaxaServico": false,
    "entregaBairroId": 17, "valorTaxaEntrega": 0, "romaneioId": null, "valorTroco": 0,
    "motorPromocoesHabilitado": true, "itens": [{"id": 1}]
})";

// There is no quantidade key here, although the amounts hint at one: 44.95 is half of the unit
// price 89.9. The item case relies on this gap to show that the reader leaves the quantity empty
// and doesn't work out 0.5.
const char *kServerItem = R"({
    "id": 901, "orcamentoId": 48213, "sequencia": 3, "produtoId": 55, "unidadeId": 2,
    "descricao": "Picanha na chapa", "valorUnitario": 89.9, "valorDesconto": 0,
    "descontoVenda": 0, "valorAcrescimo": 0, "valorBruto": 44.95, "valorLiquido": 44.95,
    "impresso": false, "cancelado": false, "tipoPreco": "VAREJO", "funcionarioId": 12,
    "data": "2024-03-07T00:00:00", "hora": "20:45:02", "observacao": "Ao ponto",
    "qtdePago": 0, "orcamentoGuid": "6f1c2a9e-58b4-4c1e-9a53-0d3f7b2e8c41",
    "valorAdicionais": 4.5, "funcionarioCancelamentoId": null,
    "descontoPromocional": 2.5, "descontoPrecoFixo": 0, "valorUnitarioPromocional": 87.4,
    "precoAlteradoManualmente": false
})";

// Parses and reads in one step. A value of the wrong kind leaves here as a RecordTypeError, which
// saleEdgeCases() catches.
Orcamento readSale(const char *json)
{
    return Orcamento::fromJson(Json::parse(json));
}

} // namespace

// Sales are values compared by identity in the program: two reads of the same JSON are two
// different sales, so there is deliberately no value equality.
static_assert(!std::equality_comparable<Orcamento>);
// Adding an operator==, even a defaulted one, makes these assertions fail at compile time. Tests
// that need to compare whole sales go through toJson().dump() instead.
static_assert(!std::equality_comparable<OrcamentoItem>);

class TestSaleRecords : public test::RecordTableTests {
    Q_OBJECT

public:
    TestSaleRecords()
        : RecordTableTests(saleTables())
    {
    }

private Q_SLOTS:
    void readsServerSale()
    {
        const Orcamento sale = readSale(kServerSale);
        QCOMPARE(*sale.id, 48213);
        // A null in the JSON gives an empty optional, unlike valorServicos below, where 0 is a
        // real value and is kept as 0.0.
        QVERIFY(!sale.clienteId);
        QVERIFY(!sale.dataFaturamento);
        QCOMPARE(*sale.horaEmissao, QStringLiteral("20:41:13"));
        QCOMPARE(*sale.valorLiquido, 96.25);
        QCOMPARE(*sale.valorServicos, 0.0);
        QCOMPARE(*sale.entregaLogradouro, QStringLiteral("Rua das Acácias"));
        QCOMPARE(*sale.entregaComplemento, QString(""));
        // The source holds both entregaUF "MG" and entregaUf "SP". Getting MG proves that the key
        // is matched by exact case and that the second spelling doesn't overwrite the first;
        // clienteCnpjCpf is tested the same way against clienteCNPJCPF.
        QCOMPARE(*sale.entregaUf, QStringLiteral("MG"));
        // The state, order type and lock fields travel as plain numbers: here 1 is aberto, and
        // further down tipoPedido 5 is mesa and situacaoBloqueio 2 is fechamentoSolicitado.
        // Renumbering one of these constants would change what stored and sent sales mean.
        QCOMPARE(*sale.situacao, OrcamentoSituacao::aberto);
        QCOMPARE(*sale.clienteNome, QStringLiteral("João da Silva"));
        QCOMPARE(*sale.clienteCnpjCpf, QStringLiteral("123.456.789-09"));
        QCOMPARE(*sale.numeroMesa, QStringLiteral("007"));
        QCOMPARE(*sale.tipoPedido, OrcamentoTipoPedido::mesa);
        QCOMPARE(*sale.planoPagamento, QStringLiteral("À VISTA"));
        QCOMPARE(*sale.situacaoBloqueio, OrcamentoSituacaoBloqueio::fechamentoSolicitado);
        QCOMPARE(*sale.percentualTaxaServico, 10.0);
        QCOMPARE(*sale.impresso, true);
        QCOMPARE(*sale.removerTaxaServico, false);

        const Json written = sale.toJson();
        QCOMPARE(written.size(), size_t(56));
        // The member entregaUf goes out under entregaUF, the same key it was read from, so a
        // written sale can be read again without losing the state.
        QCOMPARE(dumped(written.at("entregaUF")), dumped(Json("MG")));
        QCOMPARE(dumped(written.at("clienteCnpjCpf")), dumped(Json("123.456.789-09")));
        for (const char *ignored : {"entregaUf", "clienteCNPJCPF", "motorPromocoesHabilitado", "itens"})
            QVERIFY2(!written.contains(ignored), ignored);
        // at() demands that the key exists, so this checks that an empty field is written as an
        // explicit null and not left out.
        QCOMPARE(dumped(written.at("numeroDocFiscal")), dumped(Json(nullptr)));
        // The decimal field read from 10 is written as 10.0, while the whole-number city id on the
        // next line gets no fraction.
        QCOMPARE(written.at("percentualTaxaServico").dump(), std::string("10.0"));
        QCOMPARE(written.at("entregaCidadeId").dump(), std::string("3106200"));
    }

    void readsServerItemWithoutQuantity()
    {
        const OrcamentoItem item = OrcamentoItem::fromJson(Json::parse(kServerItem));
        QCOMPARE(*item.id, 901);
        QCOMPARE(*item.unidadeId, 2);
        QCOMPARE(*item.descricao, QStringLiteral("Picanha na chapa"));
        QCOMPARE(*item.valorUnitario, 89.9);
        QCOMPARE(*item.valorAdicionais, 4.5);
        QCOMPARE(*item.observacao, QStringLiteral("Ao ponto"));
        QCOMPARE(*item.impresso, false);
        // These two fields are empty for different reasons: quantidade is missing from the JSON,
        // and funcionarioCancelamentoId is present but null. The record doesn't keep that
        // difference, and both are written as null.
        QVERIFY(!item.quantidade);
        QVERIFY(!item.funcionarioCancelamentoId);

        const Json written = item.toJson();
        QCOMPARE(written.size(), size_t(42));
        QCOMPARE(dumped(written.at("quantidade")), dumped(Json(nullptr)));
        // The promotion keys that came with the item are not carried through, so code that needs
        // them has to take them from the original JSON.
        for (const char *ignored : {"descontoPromocional", "descontoPrecoFixo",
                                    "valorUnitarioPromocional", "precoAlteradoManualmente"})
            QVERIFY2(!written.contains(ignored), ignored);
    }

    void readsPaymentsAndAdditionals()
    {
        // The payment mixes number forms on purpose of coverage: valorPago 50 becomes the decimal
        // 50.0, and parcelasCartao 1.0 becomes the whole number 1. The card code "004512" is a
        // text, so its leading zeros stay.
        const OrcamentoPag pag = OrcamentoPag::fromJson(Json::parse(R"({
            "id": 77, "orcamentoId": 48213, "sequencia": 1, "vencimento": "2024-03-07T00:00:00",
            "valorPago": 50, "valorInformado": 60, "tituloId": 3, "receberId": null,
            "funcionarioId": 12, "bandeiraCartaoId": 4, "codigoAutCartao": "004512",
            "codigoUnicoPagamentoParcial": "c2a1", "parcelasCartao": 1.0,
            "observacoesCartao": null})"));
        QCOMPARE(*pag.valorPago, 50.0);
        QCOMPARE(*pag.valorInformado, 60.0);
        QCOMPARE(*pag.tituloId, 3);
        QCOMPARE(*pag.codigoAutCartao, QStringLiteral("004512"));
        QCOMPARE(*pag.parcelasCartao, 1);
        // receberId is null in the JSON and valeCreditoId isn't there at all; both end up empty.
        QVERIFY(!pag.receberId);
        QVERIFY(!pag.valeCreditoId);

        const Adicional adicional = Adicional::fromJson(Json::parse(
            R"({"id": 5, "unidadeId": 1, "valorUnitario": 3, "inativo": false, "descricao": "Bacon extra", "produtoId": 55})"));
        // Comparing the full text fixes key order and number form together: valorUnitario 3 comes
        // out as 3.0, and produtoId, which the record lacks, is gone.
        QCOMPARE(adicional.toJson().dump(),
                 std::string(R"({"id":5,"unidadeId":1,"valorUnitario":3.0,"inativo":false,"descricao":"Bacon extra"})"));
    }

    // Qt Test pairs this function with saleEdgeCases() by the _data suffix and runs that test once
    // per row. The column names and types here must match its QFETCH lines.
    void saleEdgeCases_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("failingKey"); // empty: the read succeeds
        QTest::addColumn<QString>("writtenKey");
        QTest::addColumn<QString>("writtenValue");
        QTest::newRow("state under entregaUF") << R"({"entregaUF": "RJ"})" << "" << "entregaUF" << R"("RJ")";
        // Only the other spelling is given, so the state stays empty and is written as null under
        // entregaUF.
        QTest::newRow("state under entregaUf is ignored") << R"({"entregaUf": "RJ"})" << "" << "entregaUF" << "null";
        QTest::newRow("id 12.0") << R"({"id": 12.0})" << "" << "id" << "12";
        // A fraction in a whole-number field is cut off, not rounded and not refused: 2.7 gives 2,
        // where rounding would give 3.
        QTest::newRow("situacao 2.7") << R"({"situacao": 2.7})" << "" << "situacao" << "2";
        QTest::newRow("valorLiquido 10") << R"({"valorLiquido": 10})" << "" << "valorLiquido" << "10.0";
        QTest::newRow("numeroMesa text keeps zeros") << R"({"numeroMesa": "007"})" << "" << "numeroMesa" << R"("007")";
        // Numbers are not turned into text. A table number sent as 7 fails on numeroMesa, while
        // "007" in the row above is kept with its zeros. In failing rows the last two columns stay
        // empty because the read throws before they are used.
        QTest::newRow("numeroMesa number") << R"({"numeroMesa": 7})" << "numeroMesa" << "" << "";
        // Flags must be real JSON booleans; neither 1 nor the text "true" in the next row is
        // accepted.
        QTest::newRow("impresso 1") << R"({"impresso": 1})" << "impresso" << "" << "";
        QTest::newRow("impresso text true") << R"({"impresso": "true"})" << "impresso" << "" << "";
        // One bad value makes the whole read fail, even though id was fine, so no half-filled sale
        // is returned. The error must name valorLiquido, not the first key.
        QTest::newRow("bad value after good ones") << R"({"id": 1, "valorLiquido": "10,00"})" << "valorLiquido" << "" << "";
    }
    void saleEdgeCases()
    {
        QFETCH(QString, json);
        QFETCH(QString, failingKey);
        QFETCH(QString, writtenKey);
        QFETCH(QString, writtenValue);
        try {
            // The temporary byte array made by toUtf8() lives until the end of this full
            // statement, so the pointer stays valid while readSale() parses it.
            const Json written = readSale(json.toUtf8().constData()).toJson();
            // Reached when the read succeeded, so a row that names a failing key fails here. The
            // opposite mistake, an unexpected error in a row meant to succeed, is caught below,
            // because the error's key won't equal the empty failingKey.
            QVERIFY2(failingKey.isEmpty(), "the read should have failed");
            QCOMPARE(QString::fromStdString(written.at(writtenKey.toStdString()).dump()), writtenValue);
            QVERIFY(!written.contains("entregaUf"));
        } catch (const RecordTypeError &e) {
            QCOMPARE(QString::fromStdString(e.key()), failingKey);
            QCOMPARE(QString::fromStdString(e.record()), QStringLiteral("Orcamento"));
        }
    }

    void builtWithNamedFields()
    {
        // Naming fields like this needs Orcamento to stay an aggregate, and C++ requires the names
        // in declaration order, so giving it a constructor or moving members can stop this from
        // compiling.
        const Orcamento sale{.id = 9, .entregaUf = "BA", .numeroMesa = "012", .tipoPedido = OrcamentoTipoPedido::comanda};
        const Json written = sale.toJson();
        QCOMPARE(dumped(written.at("id")), dumped(Json(9)));
        QCOMPARE(dumped(written.at("entregaUF")), dumped(Json("BA")));
        QCOMPARE(dumped(written.at("numeroMesa")), dumped(Json("012")));
        // comanda is written as its number, 4.
        QCOMPARE(dumped(written.at("tipoPedido")), dumped(Json(4)));
        // Even a sale with no field set writes its 56 keys.
        QCOMPARE(Orcamento{}.toJson().size(), size_t(56));
    }

    void copyWithChangesOnlyWhatIsGiven()
    {
        const Orcamento sale = readSale(kServerSale);
        const Json before = sale.toJson();

        // The lock goes from 2 in the server sale to 1. Assigning to an existing key of expected
        // keeps its position, so the two dumps differ if anything else, including key order, has
        // changed.
        const Orcamento locked = sale.copyWith({.situacaoBloqueio = 1});
        Json expected = before;
        expected["situacaoBloqueio"] = 1;
        QCOMPARE(QString::fromStdString(locked.toJson().dump()), QString::fromStdString(expected.dump()));
        QCOMPARE(QString::fromStdString(sale.toJson().dump()), QString::fromStdString(before.dump()));

        // An absent argument never clears: the customer and every other field stay.
        const Orcamento same = sale.copyWith({.clienteId = std::nullopt, .clienteNome = std::nullopt});
        QCOMPARE(QString::fromStdString(same.toJson().dump()), QString::fromStdString(before.dump()));
        // The server sale has a null clienteId, so the check above can't show that a customer id
        // survives. This sale starts with 8 and must still have it after an empty set of changes.
        const Orcamento withCustomer = Orcamento{.clienteId = 8}.copyWith({});
        QCOMPARE(*withCustomer.clienteId, 8);
    }

    void copyWithAppliesEveryChange()
    {
        const Orcamento sale = readSale(kServerSale);
        // Each of the twelve values differs from the one in the server sale, for example state MG
        // to GO and tipoPedido 5 to 2, so a change that copyWith() failed to apply would show up
        // in the comparison.
        const Orcamento changed = sale.copyWith({
            .clienteId = 31,
            .clienteNome = "Maria",
            .clienteSemCadastro = true,
            .entregaBairro = "Savassi",
            .entregaCidadeId = 3170206,
            .entregaLogradouro = "Av. Brasil",
            .entregaNumero = "9A",
            .entregaTelefoneCliente = "(34) 3333-0000",
            .entregaUf = "GO",
            .observacoes = "Viagem",
            .situacaoBloqueio = 1,
            .tipoPedido = OrcamentoTipoPedido::balcao,
        });
        // The expected result is built from JSON keys, so the entregaUf change has to appear under
        // entregaUF.
        Json expected = sale.toJson();
        expected["clienteId"] = 31;
        expected["clienteNome"] = "Maria";
        expected["clienteSemCadastro"] = true;
        expected["entregaBairro"] = "Savassi";
        expected["entregaCidadeId"] = 3170206;
        expected["entregaLogradouro"] = "Av. Brasil";
        expected["entregaNumero"] = "9A";
        expected["entregaTelefoneCliente"] = "(34) 3333-0000";
        expected["entregaUF"] = "GO";
        expected["observacoes"] = "Viagem";
        expected["situacaoBloqueio"] = 1;
        expected["tipoPedido"] = 2;
        QCOMPARE(QString::fromStdString(changed.toJson().dump()), QString::fromStdString(expected.dump()));
    }

    void writtenMapMayBeAmended()
    {
        Json body = readSale(kServerSale).toJson();
        // Replaces a key that already exists, so the size doesn't grow; valorDespesas on the next
        // line is new, which takes the object from 56 to 57 keys.
        body["observacoes"] = "Nova nota";
        body["valorDespesas"] = 0;
        QCOMPARE(body.size(), size_t(57));
        // The new key sits at the end because the object keeps insertion order.
        QCOMPARE(dumped(body.back()), dumped(Json(0)));
        // The amended object can still be read: the changed note is picked up, and the extra
        // valorDespesas key causes no error.
        QCOMPARE(*Orcamento::fromJson(body).observacoes, QStringLiteral("Nova nota"));
    }
};

// Runs the tests with a core application and no GUI. The moc output of the class above must be
// included after its declaration, since that declaration exists just in this source file.
QTEST_GUILESS_MAIN(TestSaleRecords)
#include "tst_sale_records.moc"
#include "moc_record_table_tests.cpp"
