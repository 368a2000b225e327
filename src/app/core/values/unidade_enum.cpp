/*
 * Turns a unit id into its upper-cased member name, or nothing when none matches.
 */
#include "app/core/values/unidade_enum.h"

namespace vorda {

std::optional<QString> unidadeEnumFromId(std::optional<qint64> id)
{
    const auto unit = enumFromCode<UnidadeEnum>(id);
    if (!unit)
        return std::nullopt;
    return enumMemberName(*unit).toUpper();
}

} // namespace vorda
