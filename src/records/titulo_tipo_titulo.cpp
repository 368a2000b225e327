/*
 * Turns title codes into enum members and members into text. Codes start at 1 and array positions
 * at 0, so the name lookup shifts by one, and the checks here rely on the codes having no gaps.
 */
#include "records/titulo_tipo_titulo.h"

#include <array>

namespace vorda {

namespace {
// The order must follow the enum: position i holds the name of code i + 1, so position 0 is code 1
// (dinheiro) and position 14 is code 15 (pagamentoinstantaneopix).
constexpr std::array<const char *, 19> kNames{
    "dinheiro",
    "cheque",
    "cartaocredito",
    "cartaodebito",
    "creditoloja",
    "valealimentacao",
    "valerefeicao",
    "valepresente",
    "valecombustivel",
    "duplicatamercantil",
    "boletobancario",
    "sempagamento",
    "outro",
    "depositobancario",
    "pagamentoinstantaneopix",
    "transferenciabancaria",
    "programadefidelidade",
    "valecredito",
    "pagamentoPosterior",
};
// Ties the count to the last member's code, 19 on both sides. It compares the count and not the
// order, which has to be kept by hand.
static_assert(kNames.size() == tituloTipoTituloCode(TituloTipoTitulo::pagamentoPosterior));
} // namespace

std::optional<TituloTipoTitulo> tituloTipoTituloFromCode(std::optional<qint64> code)
{
    // The range is tested on the full 64-bit code, before the cast narrows it: 0 and 20 give
    // nothing, 1 and 19 pass.
    if (!code || *code < 1 || *code > static_cast<qint64>(kNames.size()))
        return std::nullopt;
    return static_cast<TituloTipoTitulo>(*code);
}

QString tituloTipoTituloName(TituloTipoTitulo tipo)
{
    // Code 19 reads position 18. A value forced into the enum from outside the range makes at()
    // throw instead of reading past the array; for 0 the subtraction wraps to a huge index.
    return QString::fromLatin1(kNames.at(static_cast<size_t>(tituloTipoTituloCode(tipo)) - 1));
}

QString toString(TituloTipoTitulo tipo)
{
    return QStringLiteral("TituloTipoTitulo.") + tituloTipoTituloName(tipo);
}

} // namespace vorda
