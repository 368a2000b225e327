/*
 * Keeps named boxes in SQLite files, one file per box, and hands out shared Box and RecordBox
 * objects. Store turns a name into a lower-case id, finds or opens the BoxFile behind it and
 * remembers the open object in the process-wide StoreState. Box holds values as JSON text;
 * RecordBox holds bytes made by a registered TypeAdapter and mirrors its rows in m_entries.
 * Store::initialize has to run before a box is opened, and adapters have to be registered before a
 * typed box with their records is loaded. SQL and decoding failures surface as StoreError.
 */
#include "app/core/store/store.h"

#include "app/core/store/box_names.h"
#include "app/core/store/store_bytes.h"
#include "app/core/utils/debug_log.h"
#include "records/json_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <map>
#include <unordered_map>

namespace vorda {

namespace store_detail {

// The SQLite file of one box and its own QtSql connection. All SQL is fixed text;
// keys and values only ever travel as bound parameters.
class BoxFile {
public:
    BoxFile(QString box, const QString &path, bool journal, const QString &schema);
    ~BoxFile() { close(); }

    bool isOpen() const { return m_open; }
    bool isJournal() const { return m_journal; }
    const QString &connectionName() const { return m_connection; }
    // The false argument stops QtSql from reopening a closed connection behind the box's back.
    QSqlDatabase database() const { return QSqlDatabase::database(m_connection, false); }

    QSqlQuery prepare(const QString &sql, const QString &key) const;
    void exec(QSqlQuery &query, const QString &key) const;
    void execute(const QString &sql, const QString &key = QString()) const;
    void begin(const QString &key) const;
    void commit(const QString &key) const;
    void rollback() const;
    // Folds the write-ahead log back into the file and empties it, so what a journal box
    // removed does not linger in the log either.
    void checkpoint() const;

    // Throws StoreError with the box, the key and the driver's text; callers rely on it not
    // returning.
    [[noreturn]] void fail(const QString &key, const QString &what, const QSqlError &error) const;

    void close();

private:
    QString m_box;
    QString m_connection;
    bool m_journal = false;
    bool m_open = false;
};

// Opens the connection, switches the file to WAL, sets durability and then creates the table. It
// throws StoreError if a step fails, leaving no connection registered.
BoxFile::BoxFile(QString box, const QString &path, bool journal, const QString &schema)
    : m_box(std::move(box))
    , m_journal(journal)
{
    // The counter gives each BoxFile its own connection name, so a box opened a second time gets,
    // say, vorda-store-2 and cannot clash with vorda-store-1.
    static int serial = 0;
    m_connection = QStringLiteral("vorda-store-%1").arg(++serial);
    QSqlError openError;
    bool opened = false;
    {
        // The handle lives in its own block because removeDatabase expects no QSqlDatabase object
        // to be using the connection any more. The error is copied out for the same reason.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        opened = db.open();
        if (!opened)
            openError = db.lastError();
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(m_connection);
        throw StoreError(m_box, QString(),
                         QStringLiteral("cannot open the box file %1: %2")
                             .arg(QDir::toNativeSeparators(path), openError.text()));
    }
    // Set before the statements below, since prepare refuses to work on a box that is not open.
    m_open = true;
    try {
        // The first statement reads the file's header: a file that is not a database
        // fails here, before anything is written to it.
        QSqlQuery mode = prepare(QStringLiteral("PRAGMA journal_mode=WAL"), QString());
        exec(mode, QString());
        if (!mode.next() || mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            throw StoreError(m_box, QString(), QStringLiteral("the box file cannot use WAL mode"));
        mode.finish();
        // In WAL mode FULL syncs the log at every commit. NORMAL skips that sync, so a power cut
        // may drop the latest commits but leaves the file consistent.
        execute(journal ? QStringLiteral("PRAGMA synchronous=FULL")
                        : QStringLiteral("PRAGMA synchronous=NORMAL"));
        if (journal)
            execute(QStringLiteral("PRAGMA secure_delete=ON"));
        execute(schema);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the connection
        // has to be closed here.
        close();
        throw;
    }
}

QSqlQuery BoxFile::prepare(const QString &sql, const QString &key) const
{
    if (!m_open)
        throw StoreError(m_box, key, QStringLiteral("the box is closed"));
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(key, QStringLiteral("cannot prepare a statement"), query.lastError());
    return query;
}

void BoxFile::exec(QSqlQuery &query, const QString &key) const
{
    if (!query.exec())
        fail(key, QStringLiteral("statement failed"), query.lastError());
}

void BoxFile::execute(const QString &sql, const QString &key) const
{
    QSqlQuery query = prepare(sql, key);
    exec(query, key);
}

// A plain write commits by itself; this is for work that needs several statements to succeed or
// fail together.
void BoxFile::begin(const QString &key) const
{
    QSqlDatabase db = database();
    if (!db.transaction())
        fail(key, QStringLiteral("cannot start a transaction"), db.lastError());
}

void BoxFile::commit(const QString &key) const
{
    QSqlDatabase db = database();
    if (!db.commit())
        fail(key, QStringLiteral("cannot commit"), db.lastError());
}

// Ignores the result and does not throw, because it runs while another exception is being handled
// and that one should reach the caller.
void BoxFile::rollback() const
{
    QSqlDatabase db = database();
    db.rollback();
}

void BoxFile::checkpoint() const
{
    execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void BoxFile::fail(const QString &key, const QString &what, const QSqlError &error) const
{
    throw StoreError(m_box, key, QStringLiteral("%1: %2").arg(what, error.text()));
}

// Safe to call repeatedly: the constructor's failure path, Store and the destructor can all reach
// it, and m_open lets the first call do the work. The inner block drops the handle before
// removeDatabase, as in the constructor.
void BoxFile::close()
{
    if (!m_open)
        return;
    m_open = false;
    {
        QSqlDatabase db = database();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

} // namespace store_detail

namespace {

using store_detail::BoxFile;
using records::Json;

// The text key has SQLite's default binary collation, which is what makes ORDER BY key a byte
// order and gives Box positions their meaning.
const QString kEntriesSchema = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)");
// AUTOINCREMENT keeps a key from being handed out twice: after records 1, 2 and 3, removing 3 or
// clearing the table still makes the next key 4.
const QString kRecordsSchema = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS records (key INTEGER PRIMARY KEY AUTOINCREMENT, "
    "type_id INTEGER NOT NULL, data BLOB NOT NULL)");

// Both box maps are keyed by the lower-case id from boxId. The two adapter maps hold the same
// adapters under different keys and are filled together by registerAdapter.
struct StoreState {
    QString folder;
    std::map<QString, std::shared_ptr<Box>> boxes;
    std::map<QString, std::shared_ptr<RecordBox>> recordBoxes;
    std::map<int, std::shared_ptr<const TypeAdapter>> adaptersById;
    std::unordered_map<std::type_index, std::shared_ptr<const TypeAdapter>> adaptersByType;
    bool cleanupRegistered = false;
};

StoreState &state()
{
    static StoreState s;
    return s;
}

// Box names become file names: keep them to plain, portable characters. Names are
// compared without case, as the file systems of the station's platforms do.
QString boxId(const QString &boxName)
{
    // One letter or digit, then at most 119 characters that may also be dot, underscore or hyphen.
    // "Cart.1" becomes "cart.1", while "../x" fails because of its first character and the slash.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.-]{0,119}$"));
    if (!plain.match(boxName).hasMatch())
        throw StoreError(boxName, QString(), QStringLiteral("not a valid box name"));
    return boxName.toLower();
}

void requireInitialized()
{
    if (state().folder.isEmpty())
        throw StoreError(QStringLiteral("the local store was not initialised"));
}

// Adds the exit routine once per process, however many boxes are opened. The routine calls
// closeAll when the application object is destroyed.
void registerCleanup()
{
    if (state().cleanupRegistered)
        return;
    state().cleanupRegistered = true;
    // Connections must be closed while the SQL driver is still loaded.
    qAddPostRoutine([] { Store::closeAll(); });
}

// Checks the folder first and registers the cleanup before a connection exists. The file is named
// from the lower-case id, but errors show the name as the caller spelled it.
std::unique_ptr<BoxFile> openFile(const QString &boxName, const QString &schema)
{
    requireInitialized();
    registerCleanup();
    return std::make_unique<BoxFile>(boxName, Store::boxFilePath(boxName),
                                     Store::isJournalBox(boxName), schema);
}

// A decimal that is not finite has no JSON text and would come back as null.
void requireStorable(const Json &value, const QString &box, const QString &key)
{
    if (value.is_number_float() && !std::isfinite(value.get<double>()))
        throw StoreError(box, key, QStringLiteral("a decimal that is not finite cannot be stored"));
    // Looping over an object visits its member values, so nested content is checked too: {"a":
    // [1.5, NaN]} is refused two levels down.
    if (value.is_structured()) {
        for (const auto &item : value)
            requireStorable(item, box, key);
    }
}

QString encode(const Json &value, const QString &box, const QString &key)
{
    // Has to come before dump, which would write a NaN as null without complaint.
    requireStorable(value, box, key);
    try {
        return QString::fromStdString(value.dump());
    } catch (const std::exception &e) {
        // Turns a failure of dump, such as text that is not valid UTF-8, into a StoreError that
        // names the box and key.
        throw StoreError(box, key, QStringLiteral("value cannot be stored: %1").arg(e.what()));
    }
}

Json decode(const QVariant &stored, const QString &box, const QString &key)
{
    // Accepts the column as either bytes or text, so the parser gets UTF-8 in both cases.
    const QByteArray text = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray()
                                                                      : stored.toString().toUtf8();
    try {
        return records::parseJson(text);
    } catch (const records::JsonTextError &error) {
        throw StoreError(box, key,
                         QStringLiteral("the stored value is not valid JSON: %1").arg(QString::fromUtf8(error.what())));
    }
}

QString positionText(qint64 position)
{
    return QStringLiteral("position %1").arg(position);
}

} // namespace

// ---- Box ----

Box::Box(QString name, std::unique_ptr<BoxFile> file) : m_name(std::move(name)), m_file(std::move(file)) {}

// Defined here and not in the header, where BoxFile is only declared: unique_ptr needs the
// complete type to delete it.
Box::~Box() = default;

bool Box::isOpen() const
{
    return m_file && m_file->isOpen();
}

QString Box::connectionName() const
{
    return m_file->connectionName();
}

void Box::close()
{
    m_file->close();
}

// A missing row and a stored null both give null. To tell them apart, look in keys(), which lists
// the key of a stored null.
Json Box::read(const QString &key) const
{
    QSqlQuery query = m_file->prepare(QStringLiteral("SELECT value FROM entries WHERE key = ?"), key);
    query.addBindValue(key);
    m_file->exec(query, key);
    if (!query.next())
        return nullptr;
    return decode(query.value(0), m_name, key);
}

Json Box::readAt(qint64 position) const
{
    const QString where = positionText(position);
    // SQLite treats a negative OFFSET as 0, so without this check position -1 would return the
    // first entry.
    if (position < 0)
        throw StoreError(m_name, where, QStringLiteral("the box has no such position"));
    // Positions are worked out afresh on each call and shift when entries come or go. With keys
    // "a", "B" and "c", position 0 is "B", as upper case sorts first in byte order.
    QSqlQuery query = m_file->prepare(
        QStringLiteral("SELECT key, value FROM entries ORDER BY key LIMIT 1 OFFSET ?"), where);
    query.addBindValue(position);
    m_file->exec(query, where);
    if (!query.next())
        throw StoreError(m_name, where, QStringLiteral("the box has no such position"));
    return decode(query.value(1), m_name, query.value(0).toString());
}

// Encodes before preparing the statement, so a value that cannot be stored leaves the old one in
// place. Insert and replace are one statement and need no transaction.
void Box::write(const QString &key, const Json &value)
{
    const QString text = encode(value, m_name, key);
    QSqlQuery query = m_file->prepare(
        QStringLiteral("INSERT INTO entries (key, value) VALUES (?, ?) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
        key);
    query.addBindValue(key);
    query.addBindValue(text);
    m_file->exec(query, key);
}

void Box::writeAt(qint64 position, const Json &value)
{
    const QString where = positionText(position);
    if (position < 0)
        throw StoreError(m_name, where, QStringLiteral("the box has no such position"));
    // Encoding happens before the transaction starts, so a bad value fails with nothing to roll
    // back.
    const QString text = encode(value, m_name, where);
    // The transaction ties the lookup to the update, so the key found is still the one at that
    // position when its value is replaced. It begins outside the try block because a failed begin
    // leaves nothing to undo.
    m_file->begin(where);
    try {
        QSqlQuery find = m_file->prepare(
            QStringLiteral("SELECT key FROM entries ORDER BY key LIMIT 1 OFFSET ?"), where);
        find.addBindValue(position);
        m_file->exec(find, where);
        if (!find.next())
            throw StoreError(m_name, where, QStringLiteral("the box has no such position"));
        const QString key = find.value(0).toString();
        // Ends the read before the update and the commit run on the same connection.
        find.finish();
        QSqlQuery update =
            m_file->prepare(QStringLiteral("UPDATE entries SET value = ? WHERE key = ?"), key);
        update.addBindValue(text);
        update.addBindValue(key);
        m_file->exec(update, key);
        update.finish();
        m_file->commit(key);
    } catch (...) {
        // Reached for a missing position, a failed statement or a failed commit. Both queries are
        // already destroyed by then, as they live inside the try block.
        m_file->rollback();
        throw;
    }
}

void Box::remove(const QString &key)
{
    QSqlQuery query = m_file->prepare(QStringLiteral("DELETE FROM entries WHERE key = ?"), key);
    query.addBindValue(key);
    m_file->exec(query, key);
    // Has to be read before finish, after which the query is inactive and reports -1.
    const bool removed = query.numRowsAffected() > 0;
    query.finish();
    // Only a journal box pays for a checkpoint, and only when a row really went; the delete is
    // already committed at this point.
    if (removed && m_file->isJournal())
        m_file->checkpoint();
}

void Box::clear()
{
    m_file->execute(QStringLiteral("DELETE FROM entries"));
    if (m_file->isJournal())
        m_file->checkpoint();
}

qint64 Box::count() const
{
    QSqlQuery query = m_file->prepare(QStringLiteral("SELECT COUNT(*) FROM entries"), QString());
    m_file->exec(query, QString());
    return query.next() ? query.value(0).toLongLong() : 0;
}

QStringList Box::keys() const
{
    QSqlQuery query = m_file->prepare(QStringLiteral("SELECT key FROM entries ORDER BY key"), QString());
    m_file->exec(query, QString());
    QStringList keys;
    while (query.next())
        keys.append(query.value(0).toString());
    return keys;
}

// ---- RecordBox ----

RecordBox::RecordBox(QString name, std::unique_ptr<BoxFile> file)
    : m_name(std::move(name))
    , m_file(std::move(file))
{
}

RecordBox::~RecordBox() = default;

bool RecordBox::isOpen() const
{
    return m_file && m_file->isOpen();
}

QString RecordBox::connectionName() const
{
    return m_file->connectionName();
}

void RecordBox::close()
{
    m_file->close();
}

// Reads the rows in key order and fails on the first one that has no adapter or cannot be decoded.
// The type id stored beside the bytes picks the adapter.
void RecordBox::load()
{
    QSqlQuery query = m_file->prepare(
        QStringLiteral("SELECT key, type_id, data FROM records ORDER BY key"), QString());
    m_file->exec(query, QString());
    // Collected aside and moved into m_entries at the end, so a failed load leaves no half-filled
    // list.
    std::vector<std::pair<qint64, std::any>> entries;
    while (query.next()) {
        const qint64 key = query.value(0).toLongLong();
        const QString keyText = QString::number(key);
        const int typeId = query.value(1).toInt();
        const auto adapter = Store::adapterForTypeId(typeId);
        if (!adapter)
            throw StoreError(m_name, keyText,
                             QStringLiteral("no adapter is registered for type id %1").arg(typeId));
        StoreByteReader reader(query.value(2).toByteArray());
        try {
            entries.emplace_back(key, adapter->read(reader));
        } catch (const std::exception &e) {
            // The adapter's own failure stays reachable as the nested exception.
            std::throw_with_nested(StoreError(
                m_name, keyText, QStringLiteral("the stored record cannot be read: %1").arg(e.what())));
        }
    }
    m_entries = std::move(entries);
}

// Walks the same rows as load but notes a failure and carries on, so one bad record does not hide
// the next. Decoded records are dropped. It has to run before clear, while the rows are still
// there.
void RecordBox::logUnreadable() const
{
    QSqlQuery query = m_file->prepare(
        QStringLiteral("SELECT key, type_id, data FROM records ORDER BY key"), QString());
    m_file->exec(query, QString());
    while (query.next()) {
        const qint64 key = query.value(0).toLongLong();
        const int typeId = query.value(1).toInt();
        QString problem;
        if (const auto adapter = Store::adapterForTypeId(typeId)) {
            StoreByteReader reader(query.value(2).toByteArray());
            try {
                adapter->read(reader);
            } catch (const std::exception &e) {
                problem = QString::fromUtf8(e.what());
            }
        } else {
            problem = QStringLiteral("no adapter is registered for type id %1").arg(typeId);
        }
        if (!problem.isEmpty())
            debugLog(QStringLiteral("Store"), QStringLiteral("%1 key %2 cannot be read and is removed: %3")
                                                  .arg(m_name, QString::number(key), problem));
    }
}

// Picks the adapter by the record's exact C++ type, unlike load, which goes by the stored type id.
// Bytes are produced first, then the row is inserted, and m_entries changes last, so a failure in
// the adapter or in SQL leaves the list matching the file.
qint64 RecordBox::add(const std::any &record)
{
    const auto adapter = Store::adapterForType(std::type_index(record.type()));
    if (!adapter)
        throw StoreError(m_name, QString(),
                         QStringLiteral("no adapter is registered for the type %1")
                             .arg(QString::fromLatin1(record.type().name())));
    StoreByteWriter writer;
    adapter->write(writer, record);
    QSqlQuery query = m_file->prepare(
        QStringLiteral("INSERT INTO records (type_id, data) VALUES (?, ?)"), QString());
    query.addBindValue(adapter->typeId());
    query.addBindValue(writer.bytes());
    m_file->exec(query, QString());
    const qint64 key = query.lastInsertId().toLongLong();
    // Appending keeps m_entries in key order, because each new key is larger than the earlier
    // ones.
    m_entries.emplace_back(key, record);
    return key;
}

void RecordBox::remove(qint64 key)
{
    const QString keyText = QString::number(key);
    QSqlQuery query = m_file->prepare(QStringLiteral("DELETE FROM records WHERE key = ?"), keyText);
    query.addBindValue(key);
    m_file->exec(query, keyText);
    // Runs after the delete has succeeded, so the list does not lose a record the file still has.
    // An unknown key changes neither.
    std::erase_if(m_entries, [key](const auto &entry) { return entry.first == key; });
}

void RecordBox::clear()
{
    m_file->execute(QStringLiteral("DELETE FROM records"));
    if (m_file->isJournal())
        m_file->checkpoint();
    m_entries.clear();
}

// ---- Store ----

void Store::initialize(const QString &folder)
{
    if (folder.isEmpty())
        throw StoreError(QStringLiteral("no folder given for the local store"));
    // The box maps know ids and not folders, so a box left open from the old folder would
    // otherwise be returned for the new one. If creating the folder then fails, the boxes are
    // closed but the previous folder stays set.
    closeAll();
    if (!QDir().mkpath(folder))
        throw StoreError(QStringLiteral("cannot create the store folder %1")
                             .arg(QDir::toNativeSeparators(folder)));
    // Kept absolute, so a later change of working directory does not move the box files.
    state().folder = QDir(folder).absolutePath();
}

bool Store::isInitialized()
{
    return !state().folder.isEmpty();
}

QString Store::folder()
{
    return state().folder;
}

QString Store::boxFilePath(const QString &boxName)
{
    requireInitialized();
    return QDir(state().folder).filePath(boxId(boxName) + QStringLiteral(".sqlite"));
}

bool Store::isJournalBox(const QString &boxName)
{
    // Compares without case because boxId folds case: two spellings of a journal box reach the
    // same file and must get the same durability settings.
    return boxName.compare(kCheckoutJournalBox, Qt::CaseInsensitive) == 0 ||
           boxName.compare(kDeliveryJournalBox, Qt::CaseInsensitive) == 0;
}

std::shared_ptr<Box> Store::openBox(const QString &boxName)
{
    const QString id = boxId(boxName);
    auto &s = state();
    if (const auto open = s.boxes.find(id); open != s.boxes.end() && open->second->isOpen())
        return open->second;
    // Typed and untyped boxes of one name share one file path, so a name can be open in one form
    // at a time; closeBox frees it for the other.
    if (const auto typed = s.recordBoxes.find(id); typed != s.recordBoxes.end() && typed->second->isOpen())
        throw StoreError(boxName, QString(), QStringLiteral("the box is already open as a typed box"));
    // Uses new because the constructor is private to Box and its friend Store, which make_shared
    // could not reach.
    std::shared_ptr<Box> box(new Box(boxName, openFile(boxName, kEntriesSchema)));
    s.boxes[id] = box;
    return box;
}

std::shared_ptr<RecordBox> Store::openRecordBox(const QString &boxName)
{
    const QString id = boxId(boxName);
    auto &s = state();
    if (const auto open = s.recordBoxes.find(id); open != s.recordBoxes.end() && open->second->isOpen())
        return open->second;
    if (const auto plain = s.boxes.find(id); plain != s.boxes.end() && plain->second->isOpen())
        throw StoreError(boxName, QString(), QStringLiteral("the box is already open as an untyped box"));
    std::shared_ptr<RecordBox> box(new RecordBox(boxName, openFile(boxName, kRecordsSchema)));
    // Loads before the box is remembered. If a record cannot be read, the exception destroys the
    // box, which closes its file, and a later call starts afresh.
    box->load();
    s.recordBoxes[id] = box;
    return box;
}

void Store::clearRecordBox(const QString &boxName)
{
    const QString id = boxId(boxName);
    auto &s = state();
    // An open box clears itself, so pointers held elsewhere see the emptied entries.
    if (const auto open = s.recordBoxes.find(id); open != s.recordBoxes.end() && open->second->isOpen()) {
        open->second->clear();
        return;
    }
    if (const auto plain = s.boxes.find(id); plain != s.boxes.end() && plain->second->isOpen())
        throw StoreError(boxName, QString(), QStringLiteral("the box is already open as an untyped box"));
    std::shared_ptr<RecordBox> box(new RecordBox(boxName, openFile(boxName, kRecordsSchema)));
    box->logUnreadable();
    // Nothing was loaded, so m_entries is empty already and clear just empties the table. The box
    // is then remembered as open and can take new records.
    box->clear();
    s.recordBoxes[id] = box;
}

void Store::closeBox(const QString &boxName)
{
    // Lower-cases directly instead of calling boxId, so a name that is not valid finds nothing
    // here and does not throw.
    const QString id = boxName.toLower();
    auto &s = state();
    if (const auto found = s.boxes.find(id); found != s.boxes.end()) {
        // Closed explicitly, since erasing the map entry would not destroy a box that is still
        // shared. Reading through such a pointer afterwards throws StoreError.
        found->second->close();
        s.boxes.erase(found);
    }
    if (const auto found = s.recordBoxes.find(id); found != s.recordBoxes.end()) {
        found->second->close();
        s.recordBoxes.erase(found);
    }
}

// Leaves the folder and the adapters in place, so boxes can be opened again without another
// initialize. With nothing open it does nothing.
void Store::closeAll()
{
    auto &s = state();
    for (auto &[id, box] : s.boxes)
        box->close();
    for (auto &[id, box] : s.recordBoxes)
        box->close();
    s.boxes.clear();
    s.recordBoxes.clear();
}

void Store::registerAdapter(std::shared_ptr<const TypeAdapter> adapter)
{
    if (!adapter)
        throw StoreError(QStringLiteral("no adapter given"));
    auto &s = state();
    // Taken now because the adapter pointer is moved away in the last line.
    const std::type_index type = adapter->recordType();
    const auto byId = s.adaptersById.find(adapter->typeId());
    const auto byType = s.adaptersByType.find(type);
    // A second ProdutoGrupoAdapter ends here: type id 130 is taken, but by an equal adapter. A
    // different class using 130 goes on to the first error, and one with a free id but the same
    // record type to the second.
    if (byId != s.adaptersById.end() && byId->second->equals(adapter.get()) &&
        byType != s.adaptersByType.end())
        return;
    if (byId != s.adaptersById.end())
        throw StoreError(QStringLiteral("another adapter is registered for type id %1")
                             .arg(adapter->typeId()));
    if (byType != s.adaptersByType.end())
        throw StoreError(QStringLiteral("another adapter is registered for the type %1")
                             .arg(QString::fromLatin1(adapter->typeName())));
    // Both checks come before either insert, so a refused adapter is in neither map.
    s.adaptersById.emplace(adapter->typeId(), adapter);
    s.adaptersByType.emplace(type, std::move(adapter));
}

// Gives null for an unknown id and leaves the reaction to the caller: load throws, logUnreadable
// reports the record.
std::shared_ptr<const TypeAdapter> Store::adapterForTypeId(int typeId)
{
    const auto &s = state();
    const auto found = s.adaptersById.find(typeId);
    return found == s.adaptersById.end() ? nullptr : found->second;
}

std::shared_ptr<const TypeAdapter> Store::adapterForType(std::type_index type)
{
    const auto &s = state();
    const auto found = s.adaptersByType.find(type);
    return found == s.adaptersByType.end() ? nullptr : found->second;
}

} // namespace vorda
