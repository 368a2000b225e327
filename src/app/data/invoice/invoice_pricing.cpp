/*
 * Reads sales with either spelling of the customer document, keeps a promotion total beside a
 * sale, and compares two readings of a sale to confirm its billing. attachItems must run on a sale
 * value before discount can answer for it. confirmsInvoicing combines the billed check with the
 * customer and value comparisons.
 */
#include "app/data/invoice/invoice_pricing.h"

#include "app/core/values/money_tolerance.h"
#include "app/data/invoice/item_promotion.h"
#include "records/side_slot.h"

#include <cmath>

namespace vorda {

namespace {

const records::SideTable<Orcamento, double> kDiscount(InvoicePricing::kDiscountTableName);

} // namespace

Orcamento InvoicePricing::fromJson(const records::Json &json)
{
    if (!json.is_object())
        return Orcamento::fromJson(json);
    records::Json copy = json;
    const auto document = copy.find("clienteCnpjCpf");
    // The other spelling is used only when this one is absent or null, so an empty text stays as
    // it is. With neither present the field becomes null.
    if (document == copy.end() || document->is_null())
        copy["clienteCnpjCpf"] = json.value("clienteCNPJCPF", records::Json());
    return Orcamento::fromJson(copy);
}

void InvoicePricing::attachItems(Orcamento &sale, const std::vector<OrcamentoItem> &items)
{
    double total = 0.0;
    for (const OrcamentoItem &item : items) {
        // An item whose flag is absent counts as not cancelled: discounts of 2.5 (flag absent),
        // 1.0 (cancelled) and 0.5 (not cancelled) total 3.0.
        if (item.cancelado != true)
            total += ItemPromotion::of(item).descontoPromocional;
    }
    kDiscount.set(sale, total);
}

std::optional<double> InvoicePricing::discount(const Orcamento &sale)
{
    const double *stored = kDiscount.get(sale);
    // Keeps a stored total of 0.0 apart from no total at all.
    return stored ? std::optional<double>(*stored) : std::nullopt;
}

bool InvoicePricing::confirmsInvoicing(const Orcamento &expected, const Orcamento &reread)
{
    return OrcamentoSituacao::isBilled(reread.situacao) && sameCustomer(expected, reread)
        && sameReviewedValues(expected, reread);
}

bool InvoicePricing::sameReviewedValues(const Orcamento &a, const Orcamento &b)
{
    return MoneyTolerance::within(a.valorLiquido, b.valorLiquido)
        && MoneyTolerance::within(a.valorInformado, b.valorInformado);
}

bool InvoicePricing::sameCustomer(const Orcamento &a, const Orcamento &b)
{
    return a.clienteId == b.clienteId
        && normalizeDocument(a.clienteCnpjCpf) == normalizeDocument(b.clienteCnpjCpf);
}

QString InvoicePricing::normalizeDocument(const std::optional<QString> &text)
{
    if (!text)
        return QString();
    const QString upper = text->toUpper();
    QString kept;
    kept.reserve(upper.size());
    for (const QChar c : upper) {
        // Punctuation and accented letters are dropped, so "12.3a-4" becomes "123A4". A document
        // of punctuation alone becomes empty and equals an absent one in sameCustomer.
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            kept.append(c);
    }
    return kept;
}

} // namespace vorda
