#pragma once

#include "records/json_record.h"

namespace vorda {

// An extra that can be added to a product in a sale item.
struct Adicional {
#define VORDA_ADICIONAL_FIELDS(X)                                                               \
    X(id, qint64, "id")                                                                         \
    X(unidadeId, qint64, "unidadeId")                                                           \
    X(valorUnitario, double, "valorUnitario")                                                   \
    X(inativo, bool, "inativo")                                                                 \
    X(descricao, QString, "descricao")
    VORDA_ADICIONAL_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Adicional)
};

} // namespace vorda
