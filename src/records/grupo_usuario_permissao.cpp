/*
 * Generates the JSON members of GrupoUsuarioPermissao and decides whether a group's own right is
 * enough for a routine.
 */
#include "records/grupo_usuario_permissao.h"

#include <algorithm>

namespace vorda {

VORDA_DEFINE_RECORD_JSON(GrupoUsuarioPermissao, VORDA_GRUPO_USUARIO_PERMISSAO_FIELDS)

bool GrupoUsuarioPermissao::ownRightSuffices(const std::vector<GrupoUsuarioPermissao> &rights,
                                             const QString &routineCode)
{
    const auto right = std::find_if(rights.begin(), rights.end(), [&](const auto &r) {
        return r.objeto && r.objeto->compare(routineCode, Qt::CaseSensitive) == 0;
    });
    // With duplicate rights for one routine, just the first in list order counts.
    if (right == rights.end())
        return false;
    // Absent flags count as false.
    return right->liberar.value_or(false) && !right->confirmar.value_or(false);
}

} // namespace vorda
