#pragma once

#include "records/json_record.h"

#include <vector>

namespace vorda {

// One right of a user group on one routine.
struct GrupoUsuarioPermissao {
#define VORDA_GRUPO_USUARIO_PERMISSAO_FIELDS(X)                                                 \
    X(grupoUsuarioId, qint64, "grupoUsuarioId")                                                 \
    X(tipo, QString, "tipo")                                                                    \
    X(objeto, QString, "objeto")                                                                \
    X(alterar, bool, "alterar")                                                                 \
    X(incluir, bool, "incluir")                                                                 \
    X(excluir, bool, "excluir")                                                                 \
    X(liberar, bool, "liberar")                                                                 \
    X(confirmar, bool, "confirmar")
    VORDA_GRUPO_USUARIO_PERMISSAO_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(GrupoUsuarioPermissao)

    // Whether the employee may run the routine without a supervisor: the first right whose
    // `objeto` is the routine code (case-sensitive) must have `liberar` true and `confirmar`
    // not true. No right for the routine asks a supervisor.
    static bool ownRightSuffices(const std::vector<GrupoUsuarioPermissao> &rights,
                                 const QString &routineCode);
};

} // namespace vorda
