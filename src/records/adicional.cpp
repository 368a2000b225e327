/*
 * Generates the JSON reader, writer and key list of Adicional.
 */
#include "records/adicional.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(Adicional, VORDA_ADICIONAL_FIELDS)

} // namespace vorda
