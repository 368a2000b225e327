/*
 * Declares a record from one field list that serves both the struct members and the JSON
 * definitions in the .cpp, so a field added to the list reaches both.
 */
#pragma once

#include "records/json_record.h"

namespace vorda {

// An instalment or payment of a fiscal note. It travels only inside its note.
struct NotaFiscalFatura {
// The amounts are doubles, so sums can carry binary rounding: 0.1 + 0.2 is not exactly 0.3, and an
// == test on totals is unreliable. `dataVencimento` is plain text, which this struct does not
// check as a date.
#define VORDA_NOTA_FISCAL_FATURA_FIELDS(X)                                                  \
    X(id, qint64, "id")                                                                     \
    X(notaFiscalId, qint64, "notaFiscalId")                                                 \
    X(tituloId, qint64, "tituloId")                                                         \
    X(sequencia, qint64, "sequencia")                                                       \
    X(numero, QString, "numero")                                                            \
    X(dataVencimento, QString, "dataVencimento")                                            \
    X(valorInformado, double, "valorInformado")                                             \
    X(valorPago, double, "valorPago")                                                       \
    X(valorDesconto, double, "valorDesconto")                                               \
    X(valorOutrasDespesas, double, "valorOutrasDespesas")                                   \
    X(valorFrete, double, "valorFrete")                                                     \
    X(valorSeguro, double, "valorSeguro")                                                   \
    X(valorOriginal, double, "valorOriginal")                                               \
    X(bandeiraCartaoId, qint64, "bandeiraCartaoId")                                         \
    X(codigoAutCartao, QString, "codigoAutCartao")
    // The amounts are independent members: setting `valorDesconto` leaves `valorPago` and
    // `valorOriginal` as they were.
    VORDA_NOTA_FISCAL_FATURA_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(NotaFiscalFatura)
};

} // namespace vorda
