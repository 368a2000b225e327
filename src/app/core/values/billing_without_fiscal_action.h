#pragma once

#include "app/core/values/enum_text.h"

#include <QString>
#include "records/json_record.h"

#include <optional>

namespace vorda {

// What the checkout does after a sale is billed without a fiscal document
// (setting Keys.faturarSemNfceAcao holds the code).
enum class BillingWithoutFiscalAction { none, askPrint, printOptions };

template <>
struct EnumNames<BillingWithoutFiscalAction> {
    static constexpr std::string_view enumName = "BillingWithoutFiscalAction";
    static constexpr std::array<std::string_view, 3> members{"none", "askPrint", "printOptions"};
};

// "nenhuma", "perguntar", "opcoes": the stored value.
QString billingWithoutFiscalActionCode(BillingWithoutFiscalAction action);
QString billingWithoutFiscalActionLabel(BillingWithoutFiscalAction action);
QString billingWithoutFiscalActionDescription(BillingWithoutFiscalAction action);

// The member whose code is the value's text; `none` for an absent value or another text.
BillingWithoutFiscalAction parseBillingWithoutFiscalAction(const std::optional<QString> &value);
// The same on a stored value: only a text can name a code.
BillingWithoutFiscalAction parseBillingWithoutFiscalAction(const records::Json &value);

} // namespace vorda
