/*
 * Expands the field list from the header into this record's JSON code, in one source file.
 */
#include "records/pessoa_conta_corrente.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(PessoaContaCorrente, VORDA_PESSOA_CONTA_CORRENTE_FIELDS)

} // namespace vorda
