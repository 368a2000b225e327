/*
 * Cuts a product number and a decimal amount out of a scale label's digits at configured
 * positions. isConfigured() checks that both fields lie behind the prefix, inside the code and
 * apart; isProdutoBalanca() adds the length, prefix and digit tests for one code. extrairDados()
 * passes through both before it cuts, so field() gets positions that lie within the text.
 */
#include "app/core/values/balanca_etiqueta_config.h"

#include "app/core/values/format_error.h"

#include <cmath>
#include <optional>

namespace vorda {

namespace {

QString prefixDigits(int prefixo)
{
    return QString::number(prefixo);
}

bool digitsOnly(const QString &text)
{
    // Compares with ASCII 0 to 9, because QChar::isDigit() would also accept the digits of other
    // scripts.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// The whole number of `length` digits from the 1-based position; none when it does not fit.
std::optional<qint64> field(const QString &code, int position, int length)
{
    bool fits = false;
    // Up to 18 digits fit a qint64; a longer field may not, and then gives none.
    const qint64 value = code.mid(position - 1, length).toLongLong(&fits);
    return fits ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

bool BalancaEtiquetaConfig::isConfigured() const
{
    if (tamanhoTotal < 1 || tamanhoTotal > 64 || prefixo < 0)
        return false;
    // The prefix is a number, so it has no leading zeros: 2 takes one digit, 20 takes two.
    const int p = int(prefixDigits(prefixo).size());
    if (p >= tamanhoTotal || tamanhoCodigoProduto <= 0 || tamanhoIdentificacao <= 0)
        return false;
    // Positions are 1-based: a field starting at position s covers the digits s-1 .. s-1+length
    // counted from 0. Widened, so a huge configured length cannot overflow the sums.
    const qint64 codeStart = qint64(inicioCodigo) - 1;
    const qint64 codeEnd = codeStart + tamanhoCodigoProduto;
    const qint64 valueStart = qint64(inicioIdentificacao) - 1;
    const qint64 valueEnd = valueStart + tamanhoIdentificacao;
    if (codeStart < p || valueStart < p || codeEnd > tamanhoTotal || valueEnd > tamanhoTotal)
        return false;
    // The ends are exclusive, so adjacent fields pass. With starts 2 and 7 and lengths 5 and 6,
    // the fields cover 1 to 6 and 6 to 12, and 6 < 6 is false.
    if (codeStart < valueEnd && valueStart < codeEnd)
        return false;
    return casasDecimais >= 0 && casasDecimais <= 6;
}

bool BalancaEtiquetaConfig::isProdutoBalanca(const QString &code) const
{
    return isConfigured() && code.size() == tamanhoTotal && code.startsWith(prefixDigits(prefixo))
        && digitsOnly(code);
}

std::pair<qint64, double> BalancaEtiquetaConfig::extrairDados(const QString &code) const
{
    if (!isProdutoBalanca(code))
        throw FormatError(QStringLiteral("Etiqueta de balança ou configuração inválida."));
    const std::optional<qint64> product = field(code, inicioCodigo, tamanhoCodigoProduto);
    const std::optional<qint64> raw = field(code, inicioIdentificacao, tamanhoIdentificacao);
    if (!product || !raw)
        throw FormatError(QStringLiteral("Etiqueta de balança com número longo demais."));
    if (*product < 1 || *raw < 1)
        throw FormatError(QStringLiteral("A etiqueta deve informar produto e peso/valor positivos."));
    // With casasDecimais 3, the digits 001250 give 1.25.
    return {*product, double(*raw) / std::pow(10.0, casasDecimais)};
}

} // namespace vorda
