#pragma once

#include "app/core/values/enum_text.h"

namespace vorda {

// The scale label's value field carries the weight (`peso`) or the price (`valor`).
enum class BalancaTipoCaptura { peso, valor };

template <>
struct EnumNames<BalancaTipoCaptura> {
    static constexpr std::string_view enumName = "BalancaTipoCaptura";
    static constexpr std::array<std::string_view, 2> members{"peso", "valor"};
};

} // namespace vorda
