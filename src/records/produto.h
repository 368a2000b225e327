/*
 * Keeps one product as a flat record built from a single field list. This header expands the list
 * into data members, and produto.cpp hands the same list to the macro that defines the JSON code,
 * so the members and the JSON keys can't drift apart. Next to the listed fields sits a side slot
 * that a plain copy shares, while copyWith empties it in the copy before the price is considered.
 * A product at 10.0 gives 12.5 from copyWith(12.5) and 10.0 from copyWith(); since an absent
 * argument means keep, copyWith can't clear a price.
 */
#pragma once

#include "records/json_record.h"
#include "records/side_slot.h"

namespace vorda {

// A product of the back office's stock with its price, fiscal, scale and wholesale data.
struct Produto {
// Each entry gives the member name, its C++ type and its JSON key. The key is a separate string,
// so renaming a member leaves the key as it was, and changing the key changes what is exchanged as
// JSON. To add a field, add one entry here; both expansions pick it up. Each line but the last
// needs its closing backslash, and a line comment inside the list would swallow the entries after
// it, because lines are joined before comments are removed. Macros ignore namespaces, so the
// macro's name must stay distinct from those of the other records.
#define VORDA_PRODUTO_FIELDS(X)                                                                 \
    X(id, qint64, "id")                                                                         \
    X(codigoBarra, QString, "codigoBarra")                                                      \
    X(descricao, QString, "descricao")                                                          \
    X(estoque, double, "estoque")                                                               \
    X(estoqueMinimo, double, "estoqueMinimo")                                                   \
    X(estoqueInicial, double, "estoqueInicial")                                                 \
    X(dataValidade, QString, "dataValidade")                                                    \
    X(inativo, bool, "inativo")                                                                 \
    X(ncm, QString, "ncm")                                                                      \
    X(cest, QString, "cest")                                                                    \
    X(margemLucro, double, "margemLucro")                                                       \
    X(valorCompra, double, "valorCompra")                                                       \
    X(percentualCusto, double, "percentualCusto")                                               \
    X(valorCusto, double, "valorCusto")                                                         \
    X(valorVenda, double, "valorVenda")                                                         \
    X(naoControlarEstoque, bool, "naoControlarEstoque")                                         \
    X(modalidadeBC, qint64, "modalidadeBC")                                                     \
    X(modalidadeBCST, qint64, "modalidadeBCST")                                                 \
    X(origem, qint64, "origem")                                                                 \
    X(cstPisEnt, QString, "cstPisEnt")                                                          \
    X(cstPisSai, QString, "cstPisSai")                                                          \
    X(aliqPisDif, double, "aliqPisDif")                                                         \
    X(cstCofinsEnt, QString, "cstCofinsEnt")                                                    \
    X(cstCofinsSai, QString, "cstCofinsSai")                                                    \
    X(aliqCofinsDif, double, "aliqCofinsDif")                                                   \
    X(naoVendavel, bool, "naoVendavel")                                                         \
    X(comissaoVista, double, "comissaoVista")                                                   \
    X(comissaoPrazo, double, "comissaoPrazo")                                                   \
    X(balancaTeclado, qint64, "balancaTeclado")                                                 \
    X(balancaTecla, qint64, "balancaTecla")                                                     \
    X(tipoMercadoria, qint64, "tipoMercadoria")                                                 \
    X(tipoEstoque, qint64, "tipoEstoque")                                                       \
    X(percentualMVA, double, "percentualMVA")                                                   \
    X(pesoBruto, double, "pesoBruto")                                                           \
    X(pesoLiquido, double, "pesoLiquido")                                                       \
    X(aliquotaInterna, double, "aliquotaInterna")                                               \
    X(balancaCapturaAutomatica, bool, "balancaCapturaAutomatica")                               \
    X(anpCodigo, QString, "anpCodigo")                                                          \
    X(anpDescricao, QString, "anpDescricao")                                                    \
    X(estoqueReservado, double, "estoqueReservado")                                             \
    X(exigirSelecaoTecnico, bool, "exigirSelecaoTecnico")                                       \
    X(naoPermiteDesconto, bool, "naoPermiteDesconto")                                           \
    X(descontoMaximo, double, "descontoMaximo")                                                 \
    X(atacadoQuantidade, double, "atacadoQuantidade")                                           \
    X(atacadoValor, double, "atacadoValor")                                                     \
    X(unidadeId, qint64, "unidadeId")                                                           \
    X(balancaId, qint64, "balancaId")                                                           \
    X(fornecedorId, qint64, "fornecedorId")                                                     \
    X(tributoId, qint64, "tributoId")                                                           \
    X(grupoId, qint64, "grupoId")                                                               \
    X(subgrupoId, qint64, "subgrupoId")                                                         \
    X(fabricanteId, qint64, "fabricanteId")                                                     \
    X(familiaId, qint64, "familiaId")                                                           \
    X(msgFiscalId, qint64, "msgFiscalId")                                                       \
    X(imagemId, qint64, "imagemId")                                                             \
    X(marcaId, qint64, "marcaId")                                                               \
    X(perfilImpressaoId, qint64, "perfilImpressaoId")                                           \
    X(desabilitarTaxaServico, bool, "desabilitarTaxaServico")                                   \
    X(observacao, QString, "observacao")                                                        \
    X(codigoReferencia, QString, "codigoReferencia")                                            \
    X(imagemGuid, QString, "imagemGuid")                                                        \
    X(habilitarEstoqueMultiempresa, bool, "habilitarEstoqueMultiempresa")                       \
    X(producaoAutomatica, bool, "producaoAutomatica")                                           \
    X(localizacao, QString, "localizacao")                                                      \
    X(valorTaxaEntrega, double, "valorTaxaEntrega")                                             \
    X(estoqueEmpresaReferencial, double, "estoqueEmpresaReferencial")                           \
    X(valorPromocaoReferencial, double, "valorPromocaoReferencial")                             \
    X(token, QString, "token")                                                                  \
    X(codigoGeral, QString, "codigoGeral")                                                      \
    X(percentualGlp, double, "percentualGlp")                                                   \
    X(percentualGnn, double, "percentualGnn")                                                   \
    X(percentualGni, double, "percentualGni")                                                   \
    X(valorPartida, double, "valorPartida")                                                     \
    X(aliqAdremIcmsRet, double, "aliqAdremIcmsRet")                                             \
    X(naoExibirAplicativosExternos, bool, "naoExibirAplicativosExternos")                       \
    X(exigeEntrega, bool, "exigeEntrega")
    // Declares the members in list order. A field may be absent, which differs from zero, false or
    // an empty text: copyWith, for example, assigns an optional price straight to valorVenda. Code
    // that reads a field has to decide what absence means before using the value. A member written
    // by hand below, as the side slot is, stays out of the JSON because the list doesn't name it;
    // a value that must be exchanged belongs in the list instead.
    VORDA_PRODUTO_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Produto)

    // Kept beside the record, not read or written with it: the price engine's price data.
    records::SideSlot side{};

    // A copy priced at `valorVenda`; with no price given it keeps this one's. The copy
    // starts without side data.
    Produto copyWith(std::optional<double> valorVenda = std::nullopt) const;
};

} // namespace vorda
