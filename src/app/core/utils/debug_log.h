#pragma once

#include <QString>

namespace vorda {

// The station's one debug line: "[tag]>> text". Never pass secrets (identifications,
// tokens, sign-in or permission bodies) in the text.
void debugLog(const QString &tag, const QString &text);

} // namespace vorda
