/*
 * Generates the JSON reader, writer and key list of Cidade.
 */
#include "records/cidade.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(Cidade, VORDA_CIDADE_FIELDS)

} // namespace vorda
