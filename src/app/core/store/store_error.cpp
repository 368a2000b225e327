/*
 * Composes the one-line message of a store failure and keeps its parts for the getters. The
 * shorter constructors end in the three-argument one, which passes box, key and problem through
 * describe() for what().
 */
#include "app/core/store/store_error.h"

namespace vorda {

namespace {
// Empty names are left out: box a, key b and problem c give local store, box "a", key "b": c,
// while a problem alone gives local store: c.
std::string describe(const QString &box, const QString &key, const QString &problem)
{
    QString where;
    if (!box.isEmpty())
        where = QStringLiteral("box \"%1\"").arg(box);
    if (!key.isEmpty())
        where += (where.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("key \"%1\"").arg(key);
    const QString text = where.isEmpty() ? QStringLiteral("local store: %1").arg(problem)
                                         : QStringLiteral("local store, %1: %2").arg(where, problem);
    return text.toStdString();
}
} // namespace

StoreError::StoreError(const QString &box, const QString &key, const QString &problem)
    : std::runtime_error(describe(box, key, problem))
    , m_box(box)
    , m_key(key)
    , m_problem(problem)
{
}

StoreError::StoreError(const QString &problem) : StoreError(QString(), QString(), problem) {}

ShortInputError::ShortInputError(qsizetype wanted, qsizetype left)
    : StoreError(QStringLiteral("short input: %1 byte(s) wanted, %2 left").arg(wanted).arg(left))
{
}

} // namespace vorda
