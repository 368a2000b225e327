/*
 * Declares a record whose members and JSON keys come from a single list: the struct expands it
 * into data members, and the .cpp expands it again for the JSON definitions.
 */
#pragma once

#include "records/json_record.h"

namespace vorda {

// A document that a fiscal note refers to. Here `numero` is text, unlike the note's.
struct NotaFiscalDocRef {
// Each entry gives the member, its value type and its JSON key. `numero` and `serie` are text, so
// "001" and "1" stay different, while `modelo` is a number. The macro stays defined after the
// struct because the .cpp needs it.
#define VORDA_NOTA_FISCAL_DOC_REF_FIELDS(X)                                                 \
    X(id, qint64, "id")                                                                     \
    X(notaFiscalId, qint64, "notaFiscalId")                                                 \
    X(tipo, qint64, "tipo")                                                                 \
    X(numero, QString, "numero")                                                            \
    X(serie, QString, "serie")                                                              \
    X(modelo, qint64, "modelo")                                                             \
    X(emissorTipoDoc, qint64, "emissorTipoDoc")                                             \
    X(emissorCnpjCpf, QString, "emissorCnpjCpf")                                            \
    X(emissorIe, QString, "emissorIe")                                                      \
    X(uf, QString, "uf")                                                                    \
    X(chaveAcesso, QString, "chaveAcesso")                                                  \
    X(dataEmissao, QString, "dataEmissao")                                                  \
    X(numeroRegistroExportacao, QString, "numeroRegistroExportacao")                        \
    X(notaFiscalItemId, qint64, "notaFiscalItemId")
    // Members are declared in list order, which is also the order that designated initialisers
    // must follow.
    VORDA_NOTA_FISCAL_DOC_REF_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(NotaFiscalDocRef)
};

} // namespace vorda
