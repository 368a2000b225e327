#pragma once

#include "records/json_record.h"

namespace vorda {

// A city of the back office; the IBGE code travels as text and stays text.
struct Cidade {
#define VORDA_CIDADE_FIELDS(X)                                                                  \
    X(id, qint64, "id")                                                                         \
    X(nome, QString, "nome")                                                                    \
    X(uf, QString, "uf")                                                                        \
    X(codigoIbge, QString, "codigoIbge")                                                        \
    X(codigoGeral, QString, "codigoGeral")
    VORDA_CIDADE_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(Cidade)

    // Field by field: a city list tells its entries apart this way.
    bool operator==(const Cidade &) const = default;
};

} // namespace vorda
