/*
 * Expands the header's field list into the JSON definitions of OrcamentoItem.
 */
#include "records/orcamento_item.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(OrcamentoItem, VORDA_ORCAMENTO_ITEM_FIELDS)

} // namespace vorda
