/*
 * Tests for ASCII digits, refusing empty text first because std::all_of accepts an empty range.
 */
#include "app/core/values/digits.h"

#include <algorithm>

namespace vorda {

bool isAllDigits(QStringView text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace vorda
