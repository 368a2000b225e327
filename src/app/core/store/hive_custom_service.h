#pragma once

#include "app/core/store/store.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace vorda {

// A handle on one typed box of records of type T (whose adapter is registered), opened
// on the first operation and again after the store closed it.
template <typename T>
class HiveCustomService {
public:
    explicit HiveCustomService(QString boxName) : m_handle(std::make_shared<Handle>())
    {
        m_handle->boxName = std::move(boxName);
    }

    const QString &boxName() const { return m_handle->boxName; }

    // Removes every record of the box, also those that can no longer be read (they are
    // logged): emptying the box must never depend on reading it.
    QCoro::Task<void> clear() const
    {
        const auto handle = m_handle;
        Store::clearRecordBox(handle->boxName);
        co_return;
    }

    QCoro::Task<std::vector<T>> values() const
    {
        const auto handle = m_handle;
        std::vector<T> records;
        const RecordBox &box = handle->open();
        for (const auto &[key, stored] : box.entries()) {
            const T *record = std::any_cast<T>(&stored);
            if (!record)
                throw StoreError(box.name(), QString::number(key),
                                 QStringLiteral("the record is not of the box's type"));
            records.push_back(*record);
        }
        co_return records;
    }

    // Stores the record under a key the box assigns, and gives that key.
    QCoro::Task<qint64> add(T record) const
    {
        const auto handle = m_handle;
        co_return handle->open().add(std::any(std::move(record)));
    }

private:
    struct Handle {
        QString boxName;
        std::shared_ptr<RecordBox> box;

        RecordBox &open()
        {
            if (!box || !box->isOpen())
                box = Store::openRecordBox(boxName);
            return *box;
        }
    };

    std::shared_ptr<Handle> m_handle;
};

} // namespace vorda
