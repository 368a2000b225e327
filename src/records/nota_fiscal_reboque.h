#pragma once

#include "records/json_record.h"

namespace vorda {

// A trailer of the vehicle that carries the goods of a fiscal note.
struct NotaFiscalReboque {
#define VORDA_NOTA_FISCAL_REBOQUE_FIELDS(X)                                                 \
    X(id, qint64, "id")                                                                     \
    X(notaFiscalId, qint64, "notaFiscalId")                                                 \
    X(placa, QString, "placa")                                                              \
    X(uf, QString, "uf")                                                                    \
    X(rntrc, QString, "rntrc")
    VORDA_NOTA_FISCAL_REBOQUE_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(NotaFiscalReboque)
};

} // namespace vorda
