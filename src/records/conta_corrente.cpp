/*
 * Generates the JSON reader, writer and key list of ContaCorrente.
 */
#include "records/conta_corrente.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(ContaCorrente, VORDA_CONTA_CORRENTE_FIELDS)

} // namespace vorda
