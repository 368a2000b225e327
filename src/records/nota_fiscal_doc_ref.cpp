/*
 * Expands the header's field list into the JSON definitions of NotaFiscalDocRef.
 */
#include "records/nota_fiscal_doc_ref.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(NotaFiscalDocRef, VORDA_NOTA_FISCAL_DOC_REF_FIELDS)

} // namespace vorda
