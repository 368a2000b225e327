/*
 * Keeps the hot-key names in a JSON file. Each read or write first resolves the path through
 * file(), which may copy an older file into place, so even reading can write to disk. Reads then
 * pass through decode(), and write() reads the whole object, changes one member and replaces the
 * file. Failures to read or write throw std::runtime_error, while unusable content throws its
 * subclass KeyboardShortcutFileError.
 */
#include "app/core/keyboard/keyboard_shortcut_storage.h"
#include "records/json_text.h"

#include "app/core/utils/debug_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vorda {

namespace {

const QString kFolder = QStringLiteral("config");
const QString kFileName = QStringLiteral("atalhos.json");

QString fileUnder(const QString &folder)
{
    // The folder "/a" gives "/a/config/atalhos.json"; the target and the legacy places share this
    // layout.
    return QDir(QDir(folder).filePath(kFolder)).filePath(kFileName);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Não foi possível ler o arquivo de atalhos %1: %2")
                .arg(QDir::toNativeSeparators(path), file.errorString())
                .toStdString());
    return file.readAll();
}

// Replaces the file whole: a crash mid-write leaves the old file, never half a file.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    // QSaveFile does not create missing folders, so this comes first; mkpath() also succeeds when
    // the folder already exists.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta %1")
                                     .arg(QDir::toNativeSeparators(folder))
                                     .toStdString());
    QSaveFile file(path);
    // The order matters: commit() puts the new file in place only after a full write. On a short
    // write it is not called, and QSaveFile drops its temporary file when destroyed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo de atalhos %1: %2")
                .arg(QDir::toNativeSeparators(path), file.errorString())
                .toStdString());
}

} // namespace

// The folders are passed as functions and asked for at each use, so a change to the application
// name or working folder after construction still counts.
KeyboardShortcutStorage::KeyboardShortcutStorage()
    : KeyboardShortcutStorage(
          [] { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); },
          &KeyboardShortcutStorage::defaultLegacyFolders)
{
}

QStringList KeyboardShortcutStorage::defaultLegacyFolders()
{
    return QStringList{QDir::currentPath(), QCoreApplication::applicationDirPath()};
}

KeyboardShortcutStorage::KeyboardShortcutStorage(FolderProvider appSupportFolder,
                                                 FoldersProvider legacyFolders)
    : m_appSupportFolder(std::move(appSupportFolder))
    , m_legacyFolders(std::move(legacyFolders))
{
}

// Only works out the path; unlike file(), it copies nothing and does not look whether the file
// exists.
QString KeyboardShortcutStorage::targetPath() const
{
    return QFileInfo(fileUnder(m_appSupportFolder())).absoluteFilePath();
}

QString KeyboardShortcutStorage::file() const
{
    const QString target = targetPath();
    // An existing target wins even when it is broken; the legacy folders are not tried as a
    // replacement.
    if (QFileInfo::exists(target))
        return target;
    for (const QString &folder : m_legacyFolders()) {
        // An empty name would resolve against the working folder instead of meaning no folder.
        if (folder.isEmpty())
            continue;
        const QString candidate = QFileInfo(fileUnder(folder)).absoluteFilePath();
        if (QDir::cleanPath(candidate) == QDir::cleanPath(target) || !QFileInfo::exists(candidate))
            continue;
        // Only a usable file is copied in; a broken one fails here, before anything is copied.
        const QByteArray text = readBytes(candidate);
        // Called only for its exceptions. A broken candidate ends the search with an error rather
        // than passing on to the next folder.
        decode(text, candidate);
        writeBytes(target, text);
        break;
    }
    // May name a file that does not exist, when no legacy file was found either.
    return target;
}

records::Json KeyboardShortcutStorage::decode(const QByteArray &text, const QString &path)
{
    // Empty text is not valid JSON, so it is handled before the parser can refuse it.
    if (text.trimmed().isEmpty())
        return records::Json::object();
    std::optional<records::Json> parsed = records::tryParseJson(text);
    if (!parsed)
        throw KeyboardShortcutFileError(
            QStringLiteral("O arquivo de atalhos %1 não é um JSON válido.")
                .arg(QDir::toNativeSeparators(path))
                .toStdString());
    // Text such as [1] parses but has no members to look up by action name.
    if (!parsed->is_object())
        throw KeyboardShortcutFileError(
            QStringLiteral("O arquivo de atalhos %1 não contém um objeto JSON.")
                .arg(QDir::toNativeSeparators(path))
                .toStdString());
    return std::move(*parsed);
}

QCoro::Task<records::Json> KeyboardShortcutStorage::readAll() const
{
    const QString path = file();
    // Checked again because file() returns the target path even when nothing is there.
    if (!QFileInfo::exists(path))
        co_return records::Json::object();
    co_return decode(readBytes(path), path);
}

// Both arguments are references read after the await, so they must live until the task ends. Two
// overlapping writes could each start from the same old object, and the later one would then lose
// the other's key.
QCoro::Task<void> KeyboardShortcutStorage::write(const QString &actionName,
                                                 const QString &keyLabel) const
{
    const records::Json read = co_await readAll();
    // A member whose value is not a text only ever gives its action the default key; it
    // goes with the first key the operator saves, so the editor repairs the file.
    records::Json map = records::Json::object();
    for (auto it = read.begin(); it != read.end(); ++it) {
        if (it->is_string())
            map[it.key()] = *it;
        else
            debugLog(QStringLiteral("KeyboardShortcutStorage"),
                     QStringLiteral("dropping %1: its value is not a text")
                         .arg(records::toQString(it.key())));
    }
    // Set after the filter, so an action whose old value was dropped still gets its new key.
    map[records::toStdString(actionName)] = records::toStdString(keyLabel);
    save(map);
}

void KeyboardShortcutStorage::save(const records::Json &map) const
{
    // Turned into text before the file is opened, so a failure here leaves the stored keys as they
    // were.
    const std::string text = map.dump();
    writeBytes(file(), QByteArray::fromStdString(text));
}

KeyboardShortcutStorage &keyboardShortcutStorage()
{
    static KeyboardShortcutStorage instance;
    return instance;
}

} // namespace vorda
