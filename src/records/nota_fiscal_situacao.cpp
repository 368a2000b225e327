/*
 * Converts the numeric `situacao` code to an enum member, testing the range before the cast, and
 * gives each member its text.
 */
#include "records/nota_fiscal_situacao.h"

namespace vorda {

std::optional<NotaFiscalSituacao> notaFiscalSituacaoFromCode(std::optional<qint64> code)
{
    // The test for an absent code comes first, since an empty optional must not be dereferenced.
    // The range test needs the members to be contiguous: 0 and 6 give nullopt, 3 gives autorizado.
    if (!code || *code < notaFiscalSituacaoCode(NotaFiscalSituacao::aberto)
        || *code > notaFiscalSituacaoCode(NotaFiscalSituacao::cancelado))
        return std::nullopt;
    return static_cast<NotaFiscalSituacao>(*code);
}

QString notaFiscalSituacaoName(NotaFiscalSituacao situacao)
{
    switch (situacao) {
    case NotaFiscalSituacao::aberto:
        return QStringLiteral("aberto");
    case NotaFiscalSituacao::contingencia:
        return QStringLiteral("contingencia");
    case NotaFiscalSituacao::autorizado:
        return QStringLiteral("autorizado");
    case NotaFiscalSituacao::processando:
        return QStringLiteral("processando");
    case NotaFiscalSituacao::cancelado:
        return QStringLiteral("cancelado");
    }
    // Reached only by a value that is no named member.
    return QString();
}

QString toString(NotaFiscalSituacao situacao)
{
    return QStringLiteral("NotaFiscalSituacao.") + notaFiscalSituacaoName(situacao);
}

} // namespace vorda
