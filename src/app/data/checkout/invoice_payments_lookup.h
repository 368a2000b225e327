#pragma once

#include <QtGlobal>

#include <optional>

namespace vorda {

// The cached payment lists of sales, read for the payment summaries beside a sale.
class InvoicePaymentsLookup {
public:
    // Drops the cached payment list of the sale; nothing for none. Nothing is cached yet:
    // the payment summaries still show no payments.
    static void invalidate(std::optional<qint64> saleId);
};

} // namespace vorda
