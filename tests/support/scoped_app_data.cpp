/*
 * Redirects the three XDG base folders to subfolders of one temporary folder, then puts the old
 * values back in the destructor, whose body runs before m_dir deletes that folder.
 */
#include "support/scoped_app_data.h"

#include <QDir>
#include <QStandardPaths>

namespace vorda::test {

ScopedAppData::ScopedAppData()
    : m_oldData(qgetenv("XDG_DATA_HOME"))
    , m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    , m_oldCache(qgetenv("XDG_CACHE_HOME"))
{
    QDir root(m_dir.path());
    root.mkpath("data");
    root.mkpath("config");
    root.mkpath("cache");
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    qputenv("XDG_CACHE_HOME", root.filePath("cache").toUtf8());
}

ScopedAppData::~ScopedAppData()
{
    auto restore = [](const char *name, const QByteArray &old) {
        // qgetenv gives an empty array for an unset variable, so empty means remove it.
        if (old.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, old);
    };
    restore("XDG_DATA_HOME", m_oldData);
    restore("XDG_CONFIG_HOME", m_oldConfig);
    restore("XDG_CACHE_HOME", m_oldCache);
}

QString ScopedAppData::appDataPath() const
{
    // Qt appends the organisation and application names, so this lies below path()/data.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace vorda::test
