#pragma once

#include <any>
#include <cstddef>
#include <typeindex>

namespace vorda {

class StoreByteReader;
class StoreByteWriter;

// Reads and writes one record type in a typed box. The store tags every stored record
// with the adapter's type id and finds the adapter by it when it loads the record.
class TypeAdapter {
public:
    virtual ~TypeAdapter() = default;

    virtual int typeId() const = 0;
    // The C++ type the adapter reads and writes, held in the std::any values below.
    virtual std::type_index recordType() const = 0;
    // The record's type name (for the box of a type: "ProdutoGrupo").
    virtual const char *typeName() const = 0;

    virtual std::any read(StoreByteReader &reader) const = 0;
    // Refuses a value of another type with a type error before writing a byte.
    virtual void write(StoreByteWriter &writer, const std::any &record) const = 0;

    virtual std::size_t hashCode() const = 0;
    // An absent adapter (nullptr) is never equal.
    virtual bool equals(const TypeAdapter *other) const = 0;
};

} // namespace vorda
