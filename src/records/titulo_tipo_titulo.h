#pragma once

#include <QString>

#include <optional>

namespace vorda {

// The kind of a payment title. The title's `tipoTitulo` code n, from 1, is the n-th member.
enum class TituloTipoTitulo {
    dinheiro = 1,
    cheque,
    cartaocredito,
    cartaodebito,
    creditoloja,
    valealimentacao,
    valerefeicao,
    valepresente,
    valecombustivel,
    duplicatamercantil,
    boletobancario,
    sempagamento,
    outro,
    depositobancario,
    pagamentoinstantaneopix,
    transferenciabancaria,
    programadefidelidade,
    valecredito,
    pagamentoPosterior,
};

// The member of a `tipoTitulo` code; absent for an absent code and any code outside 1 to 19.
std::optional<TituloTipoTitulo> tituloTipoTituloFromCode(std::optional<qint64> code);

// The code a title carries for the member.
constexpr qint64 tituloTipoTituloCode(TituloTipoTitulo tipo)
{
    return static_cast<qint64>(tipo);
}

// The member's name ("pagamentoinstantaneopix").
QString tituloTipoTituloName(TituloTipoTitulo tipo);

// The text form of the member ("TituloTipoTitulo.dinheiro").
QString toString(TituloTipoTitulo tipo);

} // namespace vorda
