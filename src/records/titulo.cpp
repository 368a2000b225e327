/*
 * Expands the title's field list into its JSON code, in one source file.
 */
#include "records/titulo.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(Titulo, VORDA_TITULO_FIELDS)

} // namespace vorda
