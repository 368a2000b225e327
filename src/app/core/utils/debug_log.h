#pragma once

#include <QString>

namespace vorda {

// The station's one debug line: "[tag]>> text". Never pass secrets (identifications,
// tokens, sign-in or permission bodies) in the text.
void debugLog(const QString &tag, const QString &text);

// A debug line of a fixed form of its own (the fiscal trail's "[NFCE_DEBUG] ..."), under the
// same rule: no secrets.
void debugLine(const QString &line);

} // namespace vorda
