#pragma once

// Golden files for larger outputs (a request body byte for byte). A mismatch writes
// "<name>.actual" beside the golden file, so the difference can be looked at with diff.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vorda::test {

// The golden file's bytes without the trailing newline editors add; empty when missing.
inline QByteArray goldenBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    while (bytes.endsWith('\n') || bytes.endsWith('\r'))
        bytes.chop(1);
    return bytes;
}

// Whether `actual` equals the golden file; on a mismatch "<path>.actual" holds it.
inline bool matchesGolden(const QString &path, const QByteArray &actual)
{
    if (goldenBytes(path) == actual) {
        QFile::remove(path + QStringLiteral(".actual"));
        return true;
    }
    QFile out(path + QStringLiteral(".actual"));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(actual + '\n');
    return false;
}

} // namespace vorda::test
