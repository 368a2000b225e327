#pragma once

#include <QByteArray>
#include <QTemporaryDir>

namespace vorda::test {

// Points the application-data, configuration and cache folders at a fresh temporary
// folder for the life of the object, so a test never reads or writes a real station's
// settings and tests running side by side never share a store.
class ScopedAppData {
public:
    ScopedAppData();
    ~ScopedAppData();
    ScopedAppData(const ScopedAppData &) = delete;
    ScopedAppData &operator=(const ScopedAppData &) = delete;

    QString path() const { return m_dir.path(); }
    // The folder QStandardPaths::AppDataLocation now names.
    QString appDataPath() const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
    QByteArray m_oldCache;
};

} // namespace vorda::test
