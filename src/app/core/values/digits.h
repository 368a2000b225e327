#pragma once

#include <QStringView>

namespace vorda {

// Text made only of the ASCII digits 0 to 9, at least one. The one "all digits" test of
// typed numbers, codes, ports and tax ids: other scripts' digits and blanks are no digits.
bool isAllDigits(QStringView text);

} // namespace vorda
