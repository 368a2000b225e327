#pragma once

#include <memory>
#include <string_view>
#include <typeinfo>

namespace vorda::records {

// Data that a higher layer keeps beside one record value (the price engine's price data of
// a product, the promotion total of a sale). The back office sends these values with the
// record, but they are no field of it: they are neither read nor written with its JSON.
//
// The slot travels with the value: a plain copy (into a list, a notifier, a model) is the
// same record and keeps the data; a record's copyWith is a new record and starts empty.
// The data is immutable and shared between copies; setting it replaces it on this value
// only, so copies made earlier keep what they had.
class SideSlot {
public:
    // The data that `owner` (the side table's identity) stored, or null.
    template <typename T>
    const T *get(const void *owner) const
    {
        if (!m_value || m_owner != owner || *m_type != typeid(T))
            return nullptr;
        return static_cast<const T *>(m_value.get());
    }

    template <typename T>
    void set(const void *owner, T value)
    {
        m_owner = owner;
        m_type = &typeid(T);
        m_value = std::make_shared<const T>(std::move(value));
    }

    void reset()
    {
        m_owner = nullptr;
        m_type = nullptr;
        m_value.reset();
    }

    bool isEmpty() const { return !m_value; }

private:
    const void *m_owner = nullptr;
    const std::type_info *m_type = nullptr;
    std::shared_ptr<const void> m_value;
};

// One kind of side data of one record type, under a name for diagnostics:
//
//   static const SideTable<Produto, ProductPriceData> kData("W9 product price");
//   kData.set(product, data);            // this value and its later plain copies
//   const ProductPriceData *d = kData.get(product);
//
// The entry lives in the record's `side` slot, so it ends with the record value.
template <typename Record, typename Value>
class SideTable {
public:
    explicit constexpr SideTable(std::string_view name)
        : m_name(name)
    {
    }

    std::string_view name() const { return m_name; }

    const Value *get(const Record &record) const { return record.side.template get<Value>(this); }
    void set(Record &record, Value value) const { record.side.template set<Value>(this, std::move(value)); }

private:
    std::string_view m_name;
};

} // namespace vorda::records
