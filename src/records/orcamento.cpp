/*
 * Defines the JSON code of Orcamento and its copyWith, which copies the whole record, drops the
 * side data and then overwrites the fields that were given.
 */
#include "records/orcamento.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(Orcamento, VORDA_ORCAMENTO_FIELDS)

namespace {
// Both arguments must hold the same T. Only presence counts: a given 0, false or empty text still
// overwrites the field.
template <typename T>
void replaceWhenGiven(std::optional<T> &field, const std::optional<T> &given)
{
    if (given)
        field = given;
}
} // namespace

Orcamento Orcamento::copyWith(const Changes &changes) const
{
    Orcamento copy = *this;
    // A changed copy is a new record: what was kept beside this one does not apply to it.
    copy.side.reset();
    // Each member of Changes needs its own line here; without one, its change would be dropped
    // silently.
    replaceWhenGiven(copy.clienteId, changes.clienteId);
    replaceWhenGiven(copy.clienteNome, changes.clienteNome);
    replaceWhenGiven(copy.clienteSemCadastro, changes.clienteSemCadastro);
    replaceWhenGiven(copy.entregaBairro, changes.entregaBairro);
    replaceWhenGiven(copy.entregaCidadeId, changes.entregaCidadeId);
    replaceWhenGiven(copy.entregaLogradouro, changes.entregaLogradouro);
    replaceWhenGiven(copy.entregaNumero, changes.entregaNumero);
    replaceWhenGiven(copy.entregaTelefoneCliente, changes.entregaTelefoneCliente);
    replaceWhenGiven(copy.entregaUf, changes.entregaUf);
    replaceWhenGiven(copy.observacoes, changes.observacoes);
    replaceWhenGiven(copy.situacaoBloqueio, changes.situacaoBloqueio);
    replaceWhenGiven(copy.tipoPedido, changes.tipoPedido);
    return copy;
}

} // namespace vorda
