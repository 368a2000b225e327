/*
 * Expands the header's field list into the JSON definitions of NotaFiscalFatura.
 */
#include "records/nota_fiscal_fatura.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(NotaFiscalFatura, VORDA_NOTA_FISCAL_FATURA_FIELDS)

} // namespace vorda
