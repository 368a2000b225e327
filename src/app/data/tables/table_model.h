#pragma once

#include "app/core/values/table_status.h"
#include "records/orcamento.h"

#include <optional>

namespace vorda {

// The on-screen handle of a place: the sale behind it (absent for a free table), its
// status, the table or card number (0 for the counter sale), the order type and the net
// total. Immutable; it has no equality of its own: places are compared by number.
class TableModel {
public:
    // What copyWith may replace; an absent member keeps the current value.
    struct Changes {
        std::optional<int> invoiceType{};
        std::optional<TableStatus> status{};
        std::optional<double> total{};
    };

    TableModel() = default;
    TableModel(std::optional<Orcamento> invoice, TableStatus status, int number,
               std::optional<int> invoiceType = std::nullopt, std::optional<double> total = std::nullopt);

    const std::optional<Orcamento> &invoice() const { return m_invoice; }
    TableStatus status() const { return m_status; }
    int number() const { return m_number; }
    const std::optional<int> &invoiceType() const { return m_invoiceType; }
    const std::optional<double> &total() const { return m_total; }

    // The place's order type: the sale's `tipoPedido` first (the sale the back office holds
    // is the truth), then the model's type, else a table (kOrderTypeTable).
    int orderType() const;
    // A counter sale ("Balcão"): its order type is kOrderTypeFastCash.
    bool isCounter() const;

    // A new model with the given sale and changes; an absent sale keeps the current one, so
    // a sale is never cleared this way (a place that becomes free is built anew). The
    // number never changes.
    TableModel copyWith(std::optional<Orcamento> invoice, const Changes &changes) const;
    TableModel copyWith(std::optional<Orcamento> invoice) const;

private:
    std::optional<Orcamento> m_invoice;
    TableStatus m_status = TableStatus::open;
    int m_number = 0;
    std::optional<int> m_invoiceType;
    std::optional<double> m_total;
};

} // namespace vorda
