#pragma once

#include "app/core/values/enum_text.h"

#include <QString>

#include <array>
#include <string_view>

namespace vorda {

// The station's pages; each has a named route on the navigator.
enum class Kpages { home, initial, login, cashDesk };

template <>
struct EnumNames<Kpages> {
    static constexpr std::string_view enumName = "Kpages";
    static constexpr std::array<std::string_view, 4> members{"home", "initial", "login",
                                                             "cashDesk"};
};

namespace Router {
// The page's route name: "/" + member + "/" ("/cashDesk/", case kept).
QString route(Kpages page);
} // namespace Router

} // namespace vorda
