/*
 * Recognises a local path by its first characters alone, without checking that it exists.
 */
#include "app/core/values/local_path.h"

#include <QRegularExpression>

namespace vorda {

bool isLocalPath(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^([A-Za-z]:[\\/]|\\\\|/))"));
    return pattern.match(text.trimmed()).hasMatch();
}

} // namespace vorda
