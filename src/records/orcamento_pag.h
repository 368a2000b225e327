/*
 * Declares a payment record from one field list, which gives the struct its members here and the
 * JSON definitions in the .cpp. A payment points to its sale by number through `orcamentoId`.
 */
#pragma once

#include "records/json_record.h"

namespace vorda {

// One payment of a sale.
struct OrcamentoPag {
// Card details sit in the same record as the other payment fields and are optional like them, so a
// payment without a card can leave them absent. `codigoAutCartao` is text, which keeps leading
// zeros and letters.
#define VORDA_ORCAMENTO_PAG_FIELDS(X)                                                           \
    X(id, qint64, "id")                                                                         \
    X(orcamentoId, qint64, "orcamentoId")                                                       \
    X(sequencia, qint64, "sequencia")                                                           \
    X(vencimento, QString, "vencimento")                                                        \
    X(valorPago, double, "valorPago")                                                           \
    X(valorInformado, double, "valorInformado")                                                 \
    X(tituloId, qint64, "tituloId")                                                             \
    X(receberId, qint64, "receberId")                                                           \
    X(funcionarioId, qint64, "funcionarioId")                                                   \
    X(valeCreditoId, qint64, "valeCreditoId")                                                   \
    X(orcamentoOrigemId, qint64, "orcamentoOrigemId")                                           \
    X(bandeiraCartaoId, qint64, "bandeiraCartaoId")                                             \
    X(codigoAutCartao, QString, "codigoAutCartao")                                              \
    X(codigoUnicoPagamentoParcial, QString, "codigoUnicoPagamentoParcial")                      \
    X(parcelasCartao, qint64, "parcelasCartao")                                                 \
    X(observacoesCartao, QString, "observacoesCartao")
    // `valorPago` and `valorInformado` are separate members; setting one does not adjust the
    // other.
    VORDA_ORCAMENTO_PAG_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(OrcamentoPag)
};

} // namespace vorda
