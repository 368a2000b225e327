#pragma once

#include "app/core/store/store_error.h"
#include "app/core/store/type_adapter.h"
#include "records/json_record.h"

#include <QString>
#include <QStringList>

#include <any>
#include <memory>
#include <utility>
#include <vector>

namespace vorda {

namespace store_detail {
class BoxFile;
}

// One untyped box: text keys to JSON values, kept in the box's own SQLite file. Every
// value comes back with the type it was written with. Positions count the entries in
// the order of their key texts (byte order of the UTF-8 text).
class Box {
public:
    ~Box();
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    const QString &name() const { return m_name; }
    bool isOpen() const;
    // The QtSql connection of this box (one per box), for checks from outside.
    QString connectionName() const;

    // null when the key was never written.
    records::Json read(const QString &key) const;
    // Fails with StoreError when the box has no such position.
    records::Json readAt(qint64 position) const;
    void write(const QString &key, const records::Json &value);
    // Replaces the value at the position; fails with StoreError when there is none.
    void writeAt(qint64 position, const records::Json &value);
    // Removing a key that is not there does nothing.
    void remove(const QString &key);
    void clear();
    qint64 count() const;
    QStringList keys() const;

private:
    friend class Store;
    Box(QString name, std::unique_ptr<store_detail::BoxFile> file);
    void close();

    QString m_name;
    std::unique_ptr<store_detail::BoxFile> m_file;
};

// One typed box: records of registered types, under whole-number keys the box assigns.
// Opening it loads every record through its type's adapter.
class RecordBox {
public:
    ~RecordBox();
    RecordBox(const RecordBox &) = delete;
    RecordBox &operator=(const RecordBox &) = delete;

    const QString &name() const { return m_name; }
    bool isOpen() const;
    QString connectionName() const;

    // Key and record, in key order.
    const std::vector<std::pair<qint64, std::any>> &entries() const { return m_entries; }
    qint64 count() const { return static_cast<qint64>(m_entries.size()); }
    // Stores the record (its type must have a registered adapter) and gives its key.
    qint64 add(const std::any &record);
    void remove(qint64 key);
    void clear();

private:
    friend class Store;
    RecordBox(QString name, std::unique_ptr<store_detail::BoxFile> file);
    void load();
    // Names in a debug line every stored record that cannot be read.
    void logUnreadable() const;
    void close();

    QString m_name;
    std::unique_ptr<store_detail::BoxFile> m_file;
    std::vector<std::pair<qint64, std::any>> m_entries;
};

// The station's local store: one SQLite database file per box in one folder. Boxes open
// on first use and stay open; asking for an open box gives the same box.
class Store {
public:
    // Points the store at its folder (the application-data folder at start-up) and
    // creates it. Boxes still open from an earlier folder are closed first.
    static void initialize(const QString &folder);
    static bool isInitialized();
    static QString folder();
    // The database file of a box (existing or not).
    static QString boxFilePath(const QString &boxName);

    // The boxes that must survive a power cut once a write returned: synchronous=FULL,
    // and secure_delete so a removed entry does not linger in the file.
    static bool isJournalBox(const QString &boxName);

    static std::shared_ptr<Box> openBox(const QString &boxName);
    static std::shared_ptr<RecordBox> openRecordBox(const QString &boxName);
    // Removes every record of a typed box. A box that is not open yet is emptied without
    // loading it first, so a record that cannot be read (damaged, or of a type without an
    // adapter) never blocks it; each such record is named in a debug line.
    static void clearRecordBox(const QString &boxName);
    // Closes the box if open; handles that hold it open it again on their next operation.
    static void closeBox(const QString &boxName);
    static void closeAll();

    // Adapters are registered once at start-up, before any typed box is opened.
    // Registering an equal adapter again is harmless; another adapter under a type id
    // or a record type already taken fails with StoreError.
    static void registerAdapter(std::shared_ptr<const TypeAdapter> adapter);
    static std::shared_ptr<const TypeAdapter> adapterForTypeId(int typeId);
    static std::shared_ptr<const TypeAdapter> adapterForType(std::type_index type);
};

} // namespace vorda
