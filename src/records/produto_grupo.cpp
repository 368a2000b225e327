/*
 * Expands the group's field list into its JSON code, in one source file.
 */
#include "records/produto_grupo.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(ProdutoGrupo, VORDA_PRODUTO_GRUPO_FIELDS)

} // namespace vorda
