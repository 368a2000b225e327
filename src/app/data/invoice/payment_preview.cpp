/*
 * Turns a preview reply into plain amounts, never failing on a missing or mistyped field.
 */
#include "app/data/invoice/payment_preview.h"

namespace vorda {

namespace {

double numberOr0(const records::Json &json, const char *key)
{
    if (!json.is_object())
        return 0;
    const auto found = json.find(key);
    // The type test keeps get from throwing on text or null; an amount sent as the text "5.50"
    // therefore reads as 0, not 5.5.
    if (found == json.end() || !found->is_number())
        return 0;
    return found->get<double>();
}

} // namespace

PaymentPreview PaymentPreview::fromJson(const records::Json &json)
{
    PaymentPreview preview;
    preview.valorPagamento = numberOr0(json, "valorPagamento");
    preview.valorLiquido = numberOr0(json, "valorLiquido");
    preview.descontoItens = numberOr0(json, "descontoItens");
    preview.baseDesconto = numberOr0(json, "baseDesconto");
    return preview;
}

} // namespace vorda
