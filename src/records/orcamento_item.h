/*
 * Declares one sale line as a flat record whose members and JSON keys come from a single list,
 * expanded here into data members and in the .cpp into the JSON definitions. A side slot stands
 * next to those members but outside the list, so data placed there does not reach the JSON. The
 * line refers to its sale, product and units by number and holds no pointers to them.
 */
#pragma once

#include "records/json_record.h"
#include "records/side_slot.h"

namespace vorda {

// One line of a sale. The promotion keys the server sends beside the fields are read by
// the promotion engine, not here.
struct OrcamentoItem {
// Each entry gives the member, its value type and its JSON key. Some names are close but stand for
// separate fields with separate keys: `qtdeDevolvida` and `quantidadeDevolvida` are both in the
// list, and setting one leaves the other as it was. The same goes for `percentualComissao` and
// `percentualComissaoProduto`. Check the exact key before merging or renaming any of them, since a
// renamed key changes the JSON format.
#define VORDA_ORCAMENTO_ITEM_FIELDS(X)                                                          \
    X(id, qint64, "id")                                                                         \
    X(orcamentoId, qint64, "orcamentoId")                                                       \
    X(sequencia, qint64, "sequencia")                                                           \
    X(produtoId, qint64, "produtoId")                                                           \
    X(unidadeId, qint64, "unidadeId")                                                           \
    X(descricao, QString, "descricao")                                                          \
    X(valorUnitario, double, "valorUnitario")                                                   \
    X(valorDesconto, double, "valorDesconto")                                                   \
    X(descontoVenda, double, "descontoVenda")                                                   \
    X(valorAcrescimo, double, "valorAcrescimo")                                                 \
    X(quantidade, double, "quantidade")                                                         \
    X(valorBruto, double, "valorBruto")                                                         \
    X(valorLiquido, double, "valorLiquido")                                                     \
    X(precoCusto, double, "precoCusto")                                                         \
    X(precoCompra, double, "precoCompra")                                                       \
    X(precoVenda, double, "precoVenda")                                                         \
    X(impresso, bool, "impresso")                                                               \
    X(cancelado, bool, "cancelado")                                                             \
    X(tipoPreco, QString, "tipoPreco")                                                          \
    X(valorIcmsSt, double, "valorIcmsSt")                                                       \
    X(qtdeDevolvida, double, "qtdeDevolvida")                                                   \
    X(funcionarioId, qint64, "funcionarioId")                                                   \
    X(data, QString, "data")                                                                    \
    X(hora, QString, "hora")                                                                    \
    X(observacao, QString, "observacao")                                                        \
    X(valorPago, double, "valorPago")                                                           \
    X(qtdePago, double, "qtdePago")                                                             \
    X(qtdeTransferido, double, "qtdeTransferido")                                               \
    X(percentualTaxaServico, double, "percentualTaxaServico")                                   \
    X(valorTaxaServico, double, "valorTaxaServico")                                             \
    X(quantidadeSecundaria, double, "quantidadeSecundaria")                                     \
    X(unidadeSecundariaId, qint64, "unidadeSecundariaId")                                       \
    X(produtoGradeId, qint64, "produtoGradeId")                                                 \
    X(percentualComissao, double, "percentualComissao")                                         \
    X(orcamentoGuid, QString, "orcamentoGuid")                                                  \
    X(orcamentoOrigemId, qint64, "orcamentoOrigemId")                                           \
    X(valorAdicionais, double, "valorAdicionais")                                               \
    X(percentualComissaoProduto, double, "percentualComissaoProduto")                           \
    X(funcionarioCancelamentoId, qint64, "funcionarioCancelamentoId")                           \
    X(quantidadeDevolvida, double, "quantidadeDevolvida")                                       \
    X(quantidadeReservada, double, "quantidadeReservada")                                       \
    X(valorInformado, double, "valorInformado")
    // Declares an optional member for each entry, so a quantity that is absent can be told from
    // one that is 0. The values do not follow one another: after a change of `quantidade`, the
    // caller must also set `valorBruto` and `valorLiquido`. A plain copy of the struct takes the
    // `side` member along as well, unlike Orcamento::copyWith, which resets it.
    VORDA_ORCAMENTO_ITEM_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(OrcamentoItem)

    // Kept beside the record, not read or written with it: the price engine's promotion data.
    records::SideSlot side{};
};

} // namespace vorda
