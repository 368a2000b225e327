#pragma once

#include "records/json_record.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace vorda {

// A hot-key file that cannot be used: not JSON, or not an object.
class KeyboardShortcutFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operator's hot keys, kept in "config/atalhos.json" under the application-support
// folder as one JSON object from action name to key label ({"finishPayment":"F1"}).
// When that file is missing, one left by an older installation in "config" under the
// working folder or beside the program is copied in (and left where it was).
class KeyboardShortcutStorage {
public:
    using FolderProvider = std::function<QString()>;
    using FoldersProvider = std::function<QStringList()>;

    // Without providers: the application-support folder, then the working folder and the
    // program's folder as legacy places.
    KeyboardShortcutStorage();
    KeyboardShortcutStorage(FolderProvider appSupportFolder, FoldersProvider legacyFolders);

    // The file's object (member order kept), or an empty object when there is no file.
    // A blank file counts as an empty object.
    QCoro::Task<records::Json> readAll() const;
    // Reads the whole object, sets the one member and writes it back atomically; members
    // whose value is not a text are left out. Callers await each write before the next.
    QCoro::Task<void> write(const QString &actionName, const QString &keyLabel) const;

    // Where the file is (after copying a legacy file in when needed).
    QString file() const;
    QString targetPath() const;

    static records::Json decode(const QByteArray &text, const QString &path);
    // Where older installations kept the file, in the order they are tried: the working
    // folder, then the program's folder.
    static QStringList defaultLegacyFolders();

private:
    void save(const records::Json &map) const;

    FolderProvider m_appSupportFolder;
    FoldersProvider m_legacyFolders;
};

// The one instance, made on first use.
KeyboardShortcutStorage &keyboardShortcutStorage();

} // namespace vorda
