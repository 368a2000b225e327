/*
 * Expands the header's field list into the JSON definitions of NotaFiscalReboque.
 */
#include "records/nota_fiscal_reboque.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(NotaFiscalReboque, VORDA_NOTA_FISCAL_REBOQUE_FIELDS)

} // namespace vorda
