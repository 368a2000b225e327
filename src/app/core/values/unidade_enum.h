#pragma once

#include "app/core/values/enum_text.h"

#include <QString>

#include <optional>

namespace vorda {

// The sale units; the unit whose back-office id is n is the n-th member (from 1).
enum class UnidadeEnum {
    un, kg, bal, band, bar, bis, blc, ba, bob, caps,
    cart, cent, cj, cm, cm2, cx, cx2, cx3, cx5, cx6,
    cx9, cx10, cx12, cx15, cx20, cx25, cx50, cx100, disp, dz,
    embal, fd, folha, fra, gl, gf, gr, jg, amp, kit,
    lta, lit, m, m2, m3, milhei, ml, mwh, pct, plt,
    pares, pc, amigo, k, resma, rolo, sc, scl, tb, tq,
    ton, vasil, vd,
};

template <>
struct EnumNames<UnidadeEnum> {
    static constexpr std::string_view enumName = "UnidadeEnum";
    static constexpr std::array<std::string_view, 63> members{
        "un", "kg", "bal", "band", "bar", "bis", "blc", "ba",
        "bob", "caps", "cart", "cent", "cj", "cm", "cm2", "cx",
        "cx2", "cx3", "cx5", "cx6", "cx9", "cx10", "cx12", "cx15",
        "cx20", "cx25", "cx50", "cx100", "disp", "dz", "embal", "fd",
        "folha", "fra", "gl", "gf", "gr", "jg", "amp", "kit",
        "lta", "lit", "m", "m2", "m3", "milhei", "ml", "mwh",
        "pct", "plt", "pares", "pc", "amigo", "k", "resma", "rolo",
        "sc", "scl", "tb", "tq", "ton", "vasil", "vd",
    };
};

// The upper-cased unit name of a back-office unit id ("KG" for 2); absent outside 1 to 63.
std::optional<QString> unidadeEnumFromId(std::optional<qint64> id);

} // namespace vorda
