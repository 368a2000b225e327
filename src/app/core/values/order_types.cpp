/*
 * Links sale modules to order-type codes and gives the codes their names. The reverse lookup
 * searches the forward switch, so a module's code is set in one place.
 */
#include "app/core/values/order_types.h"

namespace vorda {

const QMap<int, QString> &kTypeDescription()
{
    // kOrderTypeDelivery has no entry, so a lookup must allow for a missing name.
    static const QMap<int, QString> names{
        {kOrderTypeTable, QStringLiteral("Mesa")},
        {kOrderTypeTicket, QStringLiteral("Ficha")},
        {kOrderTypeFastCash, QStringLiteral("Balcão")},
        {kOrderTypeCard, QStringLiteral("Comanda")},
    };
    return names;
}

QString numeroMesaText(qint64 number)
{
    // Three is a minimum width: 7 gives "007", 1234 stays "1234".
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

int moduleOrderType(Modules module)
{
    switch (module) {
    case Modules::fastCash:
        return kOrderTypeFastCash;
    case Modules::card:
        return kOrderTypeCard;
    case Modules::table:
        return kOrderTypeTable;
    case Modules::ticket:
        return kOrderTypeTicket;
    }
    return 0;
}

std::optional<Modules> moduleForOrderType(int orderType)
{
    for (Modules module : enumValues<Modules>()) {
        if (moduleOrderType(module) == orderType)
            return module;
    }
    // Delivery's code 7 ends here too, as no module maps to it.
    return std::nullopt;
}

} // namespace vorda
