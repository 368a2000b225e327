#pragma once

#include "records/conta_corrente.h"
#include "records/json_record.h"

#include <utility>

namespace vorda {

// The link that gives a person an account. The server nests the account under
// "contaCorrente"; the reader skips it and sign-in reads it apart with the account reader.
struct PessoaContaCorrente {
#define VORDA_PESSOA_CONTA_CORRENTE_FIELDS(X)                                                   \
    X(id, qint64, "id")                                                                         \
    X(pessoaId, qint64, "pessoaId")                                                             \
    X(contaCorrenteId, qint64, "contaCorrenteId")                                               \
    X(padrao, bool, "padrao")
    VORDA_PESSOA_CONTA_CORRENTE_FIELDS(VORDA_RECORD_FIELD)
    VORDA_RECORD_JSON(PessoaContaCorrente)
};

// One account of a person: the link first, its account second.
using PessoaContaCorrentePar = std::pair<PessoaContaCorrente, ContaCorrente>;

} // namespace vorda
