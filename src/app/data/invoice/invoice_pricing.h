#pragma once

#include "records/json_record.h"
#include "records/orcamento.h"
#include "records/orcamento_item.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace vorda {

// The price engine's sale side: the sale reader, the promotion total kept beside a sale,
// and the comparisons that tell whether a billing went through.
class InvoicePricing {
public:
    static constexpr std::string_view kDiscountTableName = "W9 promotion total";

    // Reads a sale; "clienteCnpjCpf" absent or null takes "clienteCNPJCPF". The caller's
    // map is not changed.
    static Orcamento fromJson(const records::Json &json);

    // Keeps beside this sale value the promotion discount of its items that are not
    // cancelled (0.0 for none), replacing an earlier total.
    static void attachItems(Orcamento &sale, const std::vector<OrcamentoItem> &items);
    // The kept promotion total; absent when attachItems never ran for this sale value.
    static std::optional<double> discount(const Orcamento &sale);

    // The sale read again is billed, for the same customer, with the same values.
    static bool confirmsInvoicing(const Orcamento &expected, const Orcamento &reread);
    // valorLiquido and valorInformado each differ by at most 0.005 (absent counts as 0; a
    // difference that is not a number differs). Taken in double precision.
    static bool sameReviewedValues(const Orcamento &a, const Orcamento &b);
    // Equal clienteId (both absent is equal) and equal normalised documents.
    static bool sameCustomer(const Orcamento &a, const Orcamento &b);
    // Upper case, with everything but 0-9 and A-Z removed; absent is "".
    static QString normalizeDocument(const std::optional<QString> &text);
};

} // namespace vorda
