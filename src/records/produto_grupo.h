/*
 * Keeps one product group as a small record whose members and JSON code both come from one field
 * list.
 */
#pragma once

#include "records/json_record.h"

namespace vorda {

// A product group of the back office's stock.
struct ProdutoGrupo {
// Entries are member, type and JSON key; a new field needs one entry here and no other edit in the
// record.
#define VORDA_PRODUTO_GRUPO_FIELDS(X)                                                           \
    X(id, qint64, "id")                                                                         \
    X(descricao, QString, "descricao")                                                          \
    X(inativo, bool, "inativo")                                                                 \
    X(naoExibirAplicativosExternos, bool, "naoExibirAplicativosExternos")
    // Turns the list into data members, in list order.
    VORDA_PRODUTO_GRUPO_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(ProdutoGrupo)
};

} // namespace vorda
