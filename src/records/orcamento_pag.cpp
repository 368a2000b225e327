/*
 * Expands the header's field list into the JSON definitions of OrcamentoPag.
 */
#include "records/orcamento_pag.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(OrcamentoPag, VORDA_ORCAMENTO_PAG_FIELDS)

} // namespace vorda
