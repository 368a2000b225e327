#pragma once

#include "records/json_record.h"

namespace vorda {

// What a payment title may receive now, and the sale's net value paid with it.
struct PaymentPreview {
    // The most the title may receive now.
    double valorPagamento = 0;
    // The sale's net value paid with this title, its promotion applied.
    double valorLiquido = 0;
    double descontoItens = 0;
    double baseDesconto = 0;

    // Each field: a JSON number as it is; anything else, absent included, is 0.
    static PaymentPreview fromJson(const records::Json &json);
};

} // namespace vorda
