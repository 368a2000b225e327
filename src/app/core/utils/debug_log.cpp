/*
 * Writes debug lines through qDebug(), with noquote() keeping the text free of added quotes and
 * escapes.
 */
#include "app/core/utils/debug_log.h"

#include <QDebug>

namespace vorda {

void debugLog(const QString &tag, const QString &text)
{
    qDebug().noquote() << QStringLiteral("[%1]>> %2").arg(tag, text);
}

void debugLine(const QString &line)
{
    qDebug().noquote() << line;
}

} // namespace vorda
