/*
 * Defines the JSON code of NotaFiscal and its copy with changes, and checks at compile time that
 * each replaceable field has the same type in both structs.
 */
#include "records/nota_fiscal.h"

#include <type_traits>

namespace vorda {

VORDA_DEFINE_RECORD_JSON(NotaFiscal, VORDA_NOTA_FISCAL_FIELDS)

#define VORDA_NOTA_FISCAL_SAME_TYPE(name, type, key)                                        \
    static_assert(std::is_same_v<decltype(NotaFiscalChanges::name), decltype(NotaFiscal::name)>, \
                  "a change must have its field's type");
VORDA_NOTA_FISCAL_CHANGE_FIELDS(VORDA_NOTA_FISCAL_SAME_TYPE)
#undef VORDA_NOTA_FISCAL_SAME_TYPE

NotaFiscal NotaFiscal::copyWith(const NotaFiscalChanges &changes) const
{
    NotaFiscal copy = *this;
// This tests presence, not the value, so a given 0, false or empty string is applied.
#define VORDA_NOTA_FISCAL_APPLY_CHANGE(name, type, key)                                     \
    if (changes.name)                                                                       \
        copy.name = changes.name;
    VORDA_NOTA_FISCAL_CHANGE_FIELDS(VORDA_NOTA_FISCAL_APPLY_CHANGE)
#undef VORDA_NOTA_FISCAL_APPLY_CHANGE
    return copy;
}

} // namespace vorda
