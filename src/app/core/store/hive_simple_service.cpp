/*
 * Carries out reads, writes and deletions on an untyped box through a handle shared by all copies
 * of a service. The handle opens the box on demand, and StoreKey decides whether an operation goes
 * by position or by text. The client service forwards to the same operations with its box name
 * fixed.
 */
#include "app/core/store/hive_simple_service.h"

#include "app/core/store/box_names.h"
#include "app/core/store/store.h"

namespace vorda {

QString StoreKey::text() const
{
    if (const auto *position = std::get_if<qint64>(&m_key))
        return QString::number(*position);
    return std::get<QString>(m_key);
}

struct HiveSimpleService::Handle {
    QString boxName;
    std::shared_ptr<Box> box;

    Box &open()
    {
        // A box closed by the store is still held by this pointer, so isOpen() is checked on each
        // operation, not just the pointer.
        if (!box || !box->isOpen())
            box = Store::openBox(boxName);
        return *box;
    }

    records::Json read(const StoreKey &key)
    {
        Box &b = open();
        return key.isPosition() ? b.readAt(key.position()) : b.read(key.text());
    }

    void write(const StoreKey &key, const records::Json &value)
    {
        Box &b = open();
        // There is no return after this write: position 3 is replaced first, then the value is
        // also stored under "3". If writeAt throws, the text entry stays untouched.
        if (key.isPosition())
            b.writeAt(key.position(), value);
        b.write(key.text(), value);
    }

    void remove(const StoreKey &key) { open().remove(key.text()); }
};

HiveSimpleService::HiveSimpleService(QString boxName) : m_handle(std::make_shared<Handle>())
{
    m_handle->boxName = std::move(boxName);
}

const QString &HiveSimpleService::boxName() const
{
    return m_handle->boxName;
}

// The store answers at once; the operations stay tasks so callers do not depend on that.
QCoro::Task<records::Json> HiveSimpleService::readMethod(StoreKey key) const
{
    // The copy lives in the coroutine frame and keeps the handle alive even if the service is
    // destroyed before the task ends.
    const auto handle = m_handle;
    co_return handle->read(key);
}

QCoro::Task<void> HiveSimpleService::writeMethod(StoreKey key, records::Json value) const
{
    const auto handle = m_handle;
    handle->write(key, value);
    co_return;
}

QCoro::Task<void> HiveSimpleService::deleteMethod(StoreKey key) const
{
    const auto handle = m_handle;
    handle->remove(key);
    co_return;
}

HiveSimpleService::ReadFunction HiveSimpleService::readFunction() const
{
    return [service = *this](StoreKey key) { return service.readMethod(std::move(key)); };
}

HiveSimpleService::WriteFunction HiveSimpleService::writeFunction() const
{
    return [service = *this](StoreKey key, records::Json value) {
        return service.writeMethod(std::move(key), std::move(value));
    };
}

HiveSimpleClientService::HiveSimpleClientService() : m_service(kClientBox) {}

QCoro::Task<records::Json> HiveSimpleClientService::readMethod(ClientKeys key) const
{
    return m_service.readMethod(key);
}

QCoro::Task<void> HiveSimpleClientService::writeMethod(ClientKeys key, QString value) const
{
    // Stored as a JSON string, the type ClientMemory::read insists on.
    return m_service.writeMethod(key, records::toStdString(value));
}

QCoro::Task<void> HiveSimpleClientService::deleteMethod(ClientKeys key) const
{
    return m_service.deleteMethod(key);
}

} // namespace vorda
