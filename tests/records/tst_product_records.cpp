/*
 * Checks that product and product-group records survive the trip from JSON through fromJson() to
 * optional fields and back through toJson(). The field tables given to the shared base class list
 * the keys, value types and key count of each record, and the base's sample() supplies JSON for a
 * record by name. Many checks compare dumped text, so key order and the written form of numbers
 * count as well as the values. A key absent from the input leaves its field empty and is written
 * as null, while a key the record doesn't know is dropped.
 */
#include "record_table_tests.h"

#include "records/produto.h"
#include "records/produto_grupo.h"

#include <QTest>

#include <vector>

using namespace vorda;
using vorda::records::Json;
using vorda::records::RecordTypeError;

namespace {

// Each entry pairs a JSON key with a type letter: in the cases below, id:i holds a whole number,
// estoque:d a decimal, descricao:t a text and inativo:b a flag. The counts 76 and 4 match the
// entries listed, so a new field changes both the list and its count, and for Produto the size
// checks below too.
std::vector<test::RecordTable> productTables()
{
    return {
        test::recordTable<Produto>("Produto", 76, R"(
            id:i codigoBarra:t descricao:t estoque:d estoqueMinimo:d estoqueInicial:d
            dataValidade:t inativo:b ncm:t cest:t margemLucro:d valorCompra:d percentualCusto:d
            valorCusto:d valorVenda:d naoControlarEstoque:b modalidadeBC:i modalidadeBCST:i
            origem:i cstPisEnt:t cstPisSai:t aliqPisDif:d cstCofinsEnt:t cstCofinsSai:t
            aliqCofinsDif:d naoVendavel:b comissaoVista:d comissaoPrazo:d balancaTeclado:i
            balancaTecla:i tipoMercadoria:i tipoEstoque:i percentualMVA:d pesoBruto:d pesoLiquido:d
            aliquotaInterna:d balancaCapturaAutomatica:b anpCodigo:t anpDescricao:t
            estoqueReservado:d exigirSelecaoTecnico:b naoPermiteDesconto:b descontoMaximo:d
            atacadoQuantidade:d atacadoValor:d unidadeId:i balancaId:i fornecedorId:i tributoId:i
            grupoId:i subgrupoId:i fabricanteId:i familiaId:i msgFiscalId:i imagemId:i marcaId:i
            perfilImpressaoId:i desabilitarTaxaServico:b observacao:t codigoReferencia:t
            imagemGuid:t habilitarEstoqueMultiempresa:b producaoAutomatica:b localizacao:t
            valorTaxaEntrega:d estoqueEmpresaReferencial:d valorPromocaoReferencial:d token:t
            codigoGeral:t percentualGlp:d percentualGnn:d percentualGni:d valorPartida:d
            aliqAdremIcmsRet:d naoExibirAplicativosExternos:b exigeEntrega:b)"),
        test::recordTable<ProdutoGrupo>("ProdutoGrupo", 4,
                                        "id:i descricao:t inativo:b naoExibirAplicativosExternos:b"),
    };
}

// One product as the stock reply lists it, with the price data the order-taking reader keeps
// beside the record.
const char *const produtoJson = R"({
    "id": 1042, "codigoBarra": "7891000315507", "descricao": "Pão de Queijo Mineiro 100g",
    "estoque": -3.5, "estoqueMinimo": 10, "dataValidade": "2024-12-31T00:00:00", "inativo": false,
    "ncm": "19059090", "cest": "1706200", "valorCompra": 2.1, "valorVenda": 6.9,
    "naoControlarEstoque": true, "origem": 0, "cstPisSai": "01", "aliqPisDif": 0.65,
    "tipoMercadoria": 1, "balancaCapturaAutomatica": false, "unidadeId": 1, "grupoId": 12,
    "perfilImpressaoId": 2, "imagemGuid": "", "token": "a1b2c3", "naoExibirAplicativosExternos": false,
    "precos": [{"tipoPrecoId": 2, "valor": 6.5}], "promocao": null, "grupo": {"id": 12}
})";

} // namespace

class TestProductRecords : public test::RecordTableTests {
    Q_OBJECT

public:
    TestProductRecords()
        : RecordTableTests(productTables())
    {
    }

private Q_SLOTS:
    void readsAProductFromTheStockReply()
    {
        const Produto p = Produto::fromJson(Json::parse(produtoJson));
        QCOMPARE(*p.id, 1042);
        QCOMPARE(*p.codigoBarra, QStringLiteral("7891000315507"));
        QCOMPARE(*p.descricao, QStringLiteral("Pão de Queijo Mineiro 100g"));
        QCOMPARE(*p.estoque, -3.5);
        QCOMPARE(*p.estoqueMinimo, 10.0);
        QCOMPARE(*p.dataValidade, QStringLiteral("2024-12-31T00:00:00"));
        QCOMPARE(*p.valorVenda, 6.9);
        QCOMPARE(*p.naoControlarEstoque, true);
        QCOMPARE(*p.origem, 0);
        QCOMPARE(*p.cstPisSai, QStringLiteral("01"));
        QCOMPARE(*p.tipoMercadoria, 1);
        QCOMPARE(*p.unidadeId, 1);
        QCOMPARE(*p.grupoId, 12);
        QCOMPARE(*p.imagemGuid, QString());
        QCOMPARE(*p.naoExibirAplicativosExternos, false);
        // Neither key is in the source text, so both fields stay empty instead of turning into 0
        // or false.
        QVERIFY(!p.valorCusto);
        QVERIFY(!p.exigeEntrega);

        const Json written = p.toJson();
        // The source text has far fewer than 76 keys; the size is reached because empty fields are
        // written as null instead of being left out.
        QCOMPARE(written.size(), size_t(76));
        QVERIFY(!written.contains("precos"));
        // The source says 10 without a fraction. The text 10.0 shows that the field is held and
        // written as a decimal.
        QCOMPARE(written["estoqueMinimo"].dump(), std::string("10.0"));
        QCOMPARE(written["imagemGuid"].dump(), std::string("\"\""));
    }

    void productWithOnlyAnIdWritesNullsElsewhere()
    {
        const Json written = Produto::fromJson({{"id", 7}}).toJson();
        QCOMPARE(written.size(), size_t(76));
        // Keys must come out in the record's own order. In an alphabetically sorted object
        // aliqAdremIcmsRet would come first, and the loop below, which skips one entry, would skip
        // that one and stop at id.
        QCOMPARE(written.begin().key(), std::string("id"));
        QCOMPARE(written["id"].dump(), std::string("7"));
        for (auto it = std::next(written.begin()); it != written.end(); ++it)
            QVERIFY2(it.value().is_null(), it.key().c_str());
    }

    void copyWithChangesOnlyThePrice()
    {
        // The later comparisons with source.dump() hold just when the sample has the record's keys
        // in the order toJson() writes them.
        Json source = sample("Produto", 1);
        source["valorVenda"] = 12.0;
        const Produto original = Produto::fromJson(source);

        const Produto copy = original.copyWith(9.5);
        Json expected = source;
        expected["valorVenda"] = 9.5;
        QCOMPARE(copy.toJson().dump(), expected.dump());
        QCOMPARE(*original.valorVenda, 12.0);
        QCOMPARE(original.toJson().dump(), source.dump());

        // A missing argument and an explicit nullopt both mean "keep the price", so copyWith()
        // can't be used to clear it.
        QCOMPARE(original.copyWith().toJson().dump(), source.dump());
        QCOMPARE(original.copyWith(std::nullopt).toJson().dump(), source.dump());
    }

    void copyWithPricesAProductWithoutPrice()
    {
        const Produto original = Produto::fromJson({{"id", 7}, {"descricao", "Café"}});
        const Produto copy = original.copyWith(4.0);
        QCOMPARE(*copy.valorVenda, 4.0);
        QCOMPARE(*copy.descricao, QStringLiteral("Café"));
        QVERIFY(!original.valorVenda);
        // With no price given and none in the original, the copy's price stays empty and doesn't
        // become 0.
        QVERIFY(!original.copyWith().valorVenda);
    }

    void readsAGroup()
    {
        // The id arrives as 12.0 and is accepted as a whole number, so it is written as 12. The
        // keys subgrupos and empresaId are not part of the record and vanish from the output.
        const ProdutoGrupo g = ProdutoGrupo::fromJson(Json::parse(
            R"({"id": 12.0, "descricao": "Salgados", "inativo": false, "naoExibirAplicativosExternos": true,
                "subgrupos": [], "empresaId": 1})"));
        QCOMPARE(*g.id, 12);
        QCOMPARE(*g.descricao, QStringLiteral("Salgados"));
        QCOMPARE(*g.inativo, false);
        QCOMPARE(*g.naoExibirAplicativosExternos, true);
        QCOMPARE(g.toJson().dump(),
                 std::string(R"({"id":12,"descricao":"Salgados","inativo":false,"naoExibirAplicativosExternos":true})"));

        // The text "false" is not converted to a flag: reading throws, and the error carries the
        // key at fault. QFAIL is reached when no exception comes, which would mean the text was
        // accepted.
        try {
            ProdutoGrupo::fromJson({{"id", 1}, {"inativo", "false"}});
            QFAIL("read a text as a flag");
        } catch (const RecordTypeError &e) {
            QCOMPARE(e.key(), std::string("inativo"));
        }
    }
};

// The test class is declared in this source file, so its moc output has to be included after it;
// the base class's moc output is compiled in here as well.
QTEST_GUILESS_MAIN(TestProductRecords)
#include "tst_product_records.moc"
#include "moc_record_table_tests.cpp"
