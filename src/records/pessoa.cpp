/*
 * Defines the JSON code of Pessoa, its two factories and a copyWith that overwrites only the given
 * fields.
 */
#include "records/pessoa.h"

namespace vorda {

VORDA_DEFINE_RECORD_JSON(Pessoa, VORDA_PESSOA_FIELDS)

Pessoa Pessoa::create(std::optional<QString> razaoSocial, Pessoa fields)
{
    // This overwrites a name already set in `fields`, even when the argument is absent.
    fields.razaoSocial = std::move(razaoSocial);
    return fields;
}

Pessoa Pessoa::create(std::optional<QString> razaoSocial)
{
    return create(std::move(razaoSocial), Pessoa{});
}

Pessoa Pessoa::copyWith(const Changes &changes) const
{
    Pessoa copy = *this;
    // Presence decides, not content: a given empty text replaces the old value.
    const auto take = [](auto &field, const auto &change) {
        if (change)
            field = change;
    };
    take(copy.bairro, changes.bairro);
    take(copy.cidadeId, changes.cidadeId);
    take(copy.cnpjCpf, changes.cnpjCpf);
    take(copy.ieRg, changes.ieRg);
    take(copy.logradouro, changes.logradouro);
    take(copy.numero, changes.numero);
    take(copy.razaoSocial, changes.razaoSocial);
    take(copy.uf, changes.uf);
    return copy;
}

} // namespace vorda
