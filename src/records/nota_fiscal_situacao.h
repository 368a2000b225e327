#pragma once

#include <QString>

#include <optional>

namespace vorda {

// The state of a fiscal note. The note's `situacao` code n, from 1, is the n-th member.
enum class NotaFiscalSituacao {
    aberto = 1,
    contingencia,
    autorizado,
    processando,
    cancelado,
};

// The member of a `situacao` code; absent for an absent code and any code outside 1 to 5.
std::optional<NotaFiscalSituacao> notaFiscalSituacaoFromCode(std::optional<qint64> code);

// The code a note carries for the member.
constexpr qint64 notaFiscalSituacaoCode(NotaFiscalSituacao situacao)
{
    return static_cast<qint64>(situacao);
}

// The member's name ("autorizado").
QString notaFiscalSituacaoName(NotaFiscalSituacao situacao);

// The text form of the member ("NotaFiscalSituacao.autorizado").
QString toString(NotaFiscalSituacao situacao);

} // namespace vorda
