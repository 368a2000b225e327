#pragma once

#include <QString>

namespace vorda {

// A value for a request's query, encoded the way HTML forms encode it: UTF-8, letters,
// digits and "-", "_", ".", "~" as they are, a blank as "+", everything else (a "+", "&",
// "=", "#", "%" included) percent-encoded, so a typed text can never add or end a key.
QString encodeQueryComponent(const QString &value);

} // namespace vorda
