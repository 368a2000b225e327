/*
 * Declares the account record from a single field list that yields both its members and its JSON
 * form. The list is expanded once here for the members and again in the source file for the
 * reader, writer and key list, so a new field needs just one new row.
 */
#pragma once

#include "records/json_record.h"

namespace vorda {

// A bank or cash account.
struct ContaCorrente {
// Row order is also the order of keys in the written JSON. Numbers such as agencia, conta and
// their Dv companions are text, so a value like "0012" keeps its leading zeros; a bare JSON number
// under those keys fails the whole read. The double fields saldo, boletoJuros and boletoMulta must
// be finite, or writing the record throws.
#define VORDA_CONTA_CORRENTE_FIELDS(X)                                                          \
    X(id, qint64, "id")                                                                         \
    X(descricao, QString, "descricao")                                                          \
    X(tipoConta, qint64, "tipoConta")                                                           \
    X(saldo, double, "saldo")                                                                   \
    X(banco, QString, "banco")                                                                  \
    X(agencia, QString, "agencia")                                                              \
    X(agenciaDv, QString, "agenciaDv")                                                          \
    X(conta, QString, "conta")                                                                  \
    X(contaDv, QString, "contaDv")                                                              \
    X(cedente, QString, "cedente")                                                              \
    X(cedenteDv, QString, "cedenteDv")                                                          \
    X(carteira, QString, "carteira")                                                            \
    X(carteiraVariacao, QString, "carteiraVariacao")                                            \
    X(tipoCarteira, QString, "tipoCarteira")                                                    \
    X(formaCadastramento, qint64, "formaCadastramento")                                         \
    X(ultimoNossoNumero, QString, "ultimoNossoNumero")                                          \
    X(diretorioRemessa, QString, "diretorioRemessa")                                            \
    X(protestarAposVencimento, bool, "protestarAposVencimento")                                 \
    X(diasProtesto, qint64, "diasProtesto")                                                     \
    X(layoutRemessa, qint64, "layoutRemessa")                                                   \
    X(boletoJuros, double, "boletoJuros")                                                       \
    X(boletoMulta, double, "boletoMulta")                                                       \
    X(boletoCarencia, qint64, "boletoCarencia")                                                 \
    X(boletoInstrucao, QString, "boletoInstrucao")                                              \
    X(boletoLocalPagamento, QString, "boletoLocalPagamento")                                    \
    X(boletoAceite, QString, "boletoAceite")                                                    \
    X(boletoTipoProtesto, qint64, "boletoTipoProtesto")                                         \
    X(codigoConvenio, QString, "codigoConvenio")
    // Members start out empty, and an absent value differs from a zero or false one: a null
    // protestarAposVencimento stays empty and is written back as null, so callers must check for a
    // value before using it.
    VORDA_CONTA_CORRENTE_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(ContaCorrente)
};

} // namespace vorda
