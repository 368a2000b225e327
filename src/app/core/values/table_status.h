#pragma once

#include "app/core/values/enum_text.h"

#include <QString>

#include <optional>

namespace vorda {

// The state of a table or order card on screen.
enum class TableStatus { open, busy, closing, closed };

template <>
struct EnumNames<TableStatus> {
    static constexpr std::string_view enumName = "TableStatus";
    static constexpr std::array<std::string_view, 4> members{"open", "busy", "closing", "closed"};
};

// "Livre", "Ocupada", "Fechamento", "Faturada".
QString tableStatusLabel(TableStatus status);

// The state of a sale's table from its situation codes: situacao 1 is busy (closing
// when closing was requested, situacaoBloqueio 2), 4 is closing, anything else closed.
TableStatus tableStatusFromSituacao(std::optional<qint64> situacao,
                                    std::optional<qint64> situacaoBloqueio);

// No sale is a free table.
template <typename Sale>
TableStatus tableStatusOf(const std::optional<Sale> &sale)
{
    if (!sale)
        return TableStatus::open;
    return tableStatusFromSituacao(sale->situacao, sale->situacaoBloqueio);
}

template <typename Sale>
TableStatus tableStatusOf(const Sale *sale)
{
    if (!sale)
        return TableStatus::open;
    return tableStatusFromSituacao(sale->situacao, sale->situacaoBloqueio);
}

} // namespace vorda
