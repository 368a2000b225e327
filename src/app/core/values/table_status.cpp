/*
 * Maps a sale's situation codes to a table status, and a status to its label. The mapping never
 * yields open; the header's tableStatusOf gives that when there is no sale.
 */
#include "app/core/values/table_status.h"

namespace vorda {

QString tableStatusLabel(TableStatus status)
{
    switch (status) {
    case TableStatus::open:
        return QStringLiteral("Livre");
    case TableStatus::busy:
        return QStringLiteral("Ocupada");
    case TableStatus::closing:
        return QStringLiteral("Fechamento");
    case TableStatus::closed:
        return QStringLiteral("Faturada");
    }
    return QString();
}

TableStatus tableStatusFromSituacao(std::optional<qint64> situacao,
                                    std::optional<qint64> situacaoBloqueio)
{
    // An absent code equals no number, so it falls through to closed.
    if (situacao == 1)
        return situacaoBloqueio == 2 ? TableStatus::closing : TableStatus::busy;
    if (situacao == 4)
        return TableStatus::closing;
    return TableStatus::closed;
}

} // namespace vorda
