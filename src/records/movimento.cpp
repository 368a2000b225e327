/*
 * Generates the JSON code of Movimento from its field list.
 */
#include "records/movimento.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(Movimento, VORDA_MOVIMENTO_FIELDS)

} // namespace vorda
