#pragma once

#include "app/core/store/keys.h"
#include "records/json_record.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

namespace vorda {

class Box;

// A key of an untyped box: a text (a Keys or ClientKeys member stands for its text form)
// or a whole number, which names a position of the box.
class StoreKey {
public:
    StoreKey(const QString &text) : m_key(text) {}
    StoreKey(const char *text) : m_key(QString::fromUtf8(text)) {}
    StoreKey(Keys key) : m_key(keyText(key)) {}
    StoreKey(ClientKeys key) : m_key(keyText(key)) {}
    StoreKey(int position) : m_key(qint64(position)) {}
    StoreKey(qint64 position) : m_key(position) {}

    bool isPosition() const { return std::holds_alternative<qint64>(m_key); }
    qint64 position() const { return std::get<qint64>(m_key); }
    // The key's text form; a position's is its decimal text.
    QString text() const;

private:
    std::variant<QString, qint64> m_key;
};

// A handle on one untyped box, opened on the first operation and again after the store
// closed it. Copies share the handle, so the read and write operations can be handed to
// another service as function values and outlive the copy they came from.
class HiveSimpleService {
public:
    using ReadFunction = std::function<QCoro::Task<records::Json>(StoreKey)>;
    using WriteFunction = std::function<QCoro::Task<void>(StoreKey, records::Json)>;

    explicit HiveSimpleService(QString boxName);

    const QString &boxName() const;

    // A position reads the value there (failing when the box has no such position);
    // any other key reads the value under its text form. null when absent.
    QCoro::Task<records::Json> readMethod(StoreKey key) const;
    // A position first replaces the value there and then also stores the value under the
    // number's decimal text; any other key stores under its text form.
    QCoro::Task<void> writeMethod(StoreKey key, records::Json value) const;
    // Deletes the entry under the key's text form; a missing entry is no failure.
    QCoro::Task<void> deleteMethod(StoreKey key) const;

    ReadFunction readFunction() const;
    WriteFunction writeFunction() const;

private:
    struct Handle;
    std::shared_ptr<Handle> m_handle;
};

// The same on the box "client", keyed by ClientKeys members. Values go in as they are
// given; ClientMemory protects the token before it gets here.
class HiveSimpleClientService {
public:
    HiveSimpleClientService();

    QCoro::Task<records::Json> readMethod(ClientKeys key) const;
    QCoro::Task<void> writeMethod(ClientKeys key, QString value) const;
    QCoro::Task<void> deleteMethod(ClientKeys key) const;

private:
    HiveSimpleService m_service;
};

} // namespace vorda
