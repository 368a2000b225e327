#pragma once

#include "app/core/values/enum_text.h"

#include <QMap>
#include <QString>

#include <optional>

namespace vorda {

// Order-type codes of a sale (`tipoControlePedido`); the start screen uses the same
// codes and kOrderTypeDelivery for the delivery page.
inline constexpr int kOrderTypeFastCash = 2; // "Balcão", counter sale
inline constexpr int kOrderTypeCard = 4;     // "Comanda"
inline constexpr int kOrderTypeTable = 5;    // "Mesa"
inline constexpr int kOrderTypeTicket = 6;   // "Ficha"
inline constexpr int kOrderTypeDelivery = 7;

// Order-type code to its name.
const QMap<int, QString> &kTypeDescription();

// Table and card numbers travel zero-padded to three digits in `numeroMesa`, and are shown
// so on tiles, headers and dialogs.
QString numeroMesaText(qint64 number);

// The sale modules that the back office enables.
enum class Modules { fastCash, card, table, ticket };

template <>
struct EnumNames<Modules> {
    static constexpr std::string_view enumName = "Modules";
    static constexpr std::array<std::string_view, 4> members{"fastCash", "card", "table", "ticket"};
};

int moduleOrderType(Modules module);
std::optional<Modules> moduleForOrderType(int orderType);

} // namespace vorda
