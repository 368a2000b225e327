/*
 * Declares a wide, flat record whose members and JSON keys come from one list. The struct expands
 * the list into data members, and the .cpp expands the same list into the JSON definitions, so a
 * field is added, renamed or retyped in one place. The struct holds values and does no tax
 * arithmetic: bases, rates and amounts sit side by side as separate members. Whoever fills or
 * changes an item is therefore responsible for keeping them consistent.
 */
#pragma once

#include "records/json_record.h"

namespace vorda {

// An item line of a fiscal note, with its taxes. It travels only inside its note.
struct NotaFiscalItem {
// Each entry gives the member, its value type and its JSON key, and each line but the last ends in
// a backslash. A // comment inside the list would swallow the entries after it, because lines are
// joined before comments are removed. The `cst` codes, `cfop`, `ncm` and `cest` are text, so a
// code "00" stays different from "0". `codigoEnquadramentoIpi` is a number instead: a code written
// 099 is held as 99, and code that prints it must add the zeros itself.
#define VORDA_NOTA_FISCAL_ITEM_FIELDS(X)                                                    \
    X(id, qint64, "id")                                                                     \
    X(notaFiscalId, qint64, "notaFiscalId")                                                 \
    X(produtoId, qint64, "produtoId")                                                       \
    X(unidadeId, qint64, "unidadeId")                                                       \
    X(sequencia, qint64, "sequencia")                                                       \
    X(codigoBarra, QString, "codigoBarra")                                                  \
    X(descricao, QString, "descricao")                                                      \
    X(valorUnitario, double, "valorUnitario")                                               \
    X(quantidade, double, "quantidade")                                                     \
    X(valorBruto, double, "valorBruto")                                                     \
    X(valorDesconto, double, "valorDesconto")                                               \
    X(valorLiquido, double, "valorLiquido")                                                 \
    X(ncm, QString, "ncm")                                                                  \
    X(cest, QString, "cest")                                                                \
    X(modalidadeBC, qint64, "modalidadeBC")                                                 \
    X(modalidadeBCST, qint64, "modalidadeBCST")                                             \
    X(aliquotaInterna, double, "aliquotaInterna")                                           \
    X(mva, double, "mva")                                                                   \
    X(cfop, QString, "cfop")                                                                \
    X(cstIcms, QString, "cstIcms")                                                          \
    X(baseIcms, double, "baseIcms")                                                         \
    X(reducaoBCIcms, double, "reducaoBCIcms")                                               \
    X(aliquotaIcms, double, "aliquotaIcms")                                                 \
    X(valorIcms, double, "valorIcms")                                                       \
    X(baseIcmsSt, double, "baseIcmsSt")                                                     \
    X(reducaoBCIcmsSt, double, "reducaoBCIcmsSt")                                           \
    X(aliquotaIcmsSt, double, "aliquotaIcmsSt")                                             \
    X(valorIcmsSt, double, "valorIcmsSt")                                                   \
    X(cstPis, QString, "cstPis")                                                            \
    X(basePis, double, "basePis")                                                           \
    X(aliquotaPis, double, "aliquotaPis")                                                   \
    X(valorPis, double, "valorPis")                                                         \
    X(cstCofins, QString, "cstCofins")                                                      \
    X(baseCofins, double, "baseCofins")                                                     \
    X(aliquotaCofins, double, "aliquotaCofins")                                             \
    X(valorCofins, double, "valorCofins")                                                   \
    X(valorTributos, double, "valorTributos")                                               \
    X(percentualCreditoIcms, double, "percentualCreditoIcms")                               \
    X(valorCreditoIcms, double, "valorCreditoIcms")                                         \
    X(pesoBruto, double, "pesoBruto")                                                       \
    X(pesoLiquido, double, "pesoLiquido")                                                   \
    X(codigoAnp, QString, "codigoAnp")                                                      \
    X(descricaoAnp, QString, "descricaoAnp")                                                \
    X(tributoId, qint64, "tributoId")                                                       \
    X(tipoMovimentacaoId, qint64, "tipoMovimentacaoId")                                     \
    X(valorOutros, double, "valorOutros")                                                   \
    X(notaFiscalVendaId, qint64, "notaFiscalVendaId")                                       \
    X(valorFrete, double, "valorFrete")                                                     \
    X(valorSeguro, double, "valorSeguro")                                                   \
    X(valorIpi, double, "valorIpi")                                                         \
    X(valorBaseCalculoIpi, double, "valorBaseCalculoIpi")                                   \
    X(percentualIpi, double, "percentualIpi")                                               \
    X(cstIpi, QString, "cstIpi")                                                            \
    X(codigoEnquadramentoIpi, qint64, "codigoEnquadramentoIpi")                             \
    X(percentualGlp, double, "percentualGlp")                                               \
    X(percentualGnn, double, "percentualGnn")                                               \
    X(percentualGni, double, "percentualGni")                                               \
    X(valorPartida, double, "valorPartida")                                                 \
    X(aliquotaAdremIcmsRet, double, "aliquotaAdremIcmsRet")                                 \
    X(valorIcmsMonoRet, double, "valorIcmsMonoRet")                                         \
    X(baseIcmsUfDest, double, "baseIcmsUfDest")                                             \
    X(percentualUfDest, double, "percentualUfDest")                                         \
    X(aliquotaIcmsUfDest, double, "aliquotaIcmsUfDest")                                     \
    X(aliquotaIcmsInterestadual, double, "aliquotaIcmsInterestadual")                       \
    X(valorIcmsUfDest, double, "valorIcmsUfDest")                                           \
    X(valorIcmsUfRemet, double, "valorIcmsUfRemet")                                         \
    X(ocultarAliquotasNf, bool, "ocultarAliquotasNf")
    // Declares the members in list order, so moving an entry changes the order that designated
    // initialisers must follow. No member is computed from another: if `quantidade` goes from 2 to
    // 3 at a `valorUnitario` of 10, `valorBruto` stays at 20 until the caller sets it to 30, and
    // the same holds for the tax amounts when a base or a rate changes. Money, quantities, weights
    // and percentages are all doubles, so compare computed values with a tolerance. Each field is
    // an optional, so an absent amount differs from an amount of 0 and must be tested before it is
    // read.
    VORDA_NOTA_FISCAL_ITEM_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(NotaFiscalItem)
};

} // namespace vorda
