/*
 * Expands the header's field list into the JSON definitions of NotaFiscalItem.
 */
#include "records/nota_fiscal_item.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(NotaFiscalItem, VORDA_NOTA_FISCAL_ITEM_FIELDS)

} // namespace vorda
