/*
 * Converts a ProdutoGrupo to and from the store's byte form, through Json values in between.
 * Writing turns the optional fields into four index and value pairs; reading collects the pairs
 * into a map first and then picks fields by index, so their stored order does not matter. A value
 * of the wrong kind raises RecordTypeError, while an absent one becomes an empty optional.
 */
#include "app/core/store/produto_grupo_adapter.h"

#include "app/core/store/store_bytes.h"

#include <functional>
#include <map>

namespace vorda {

namespace {
using records::Json;

// Must equal the number of index and value pairs writeGroup emits, because a reader loops by this
// byte.
constexpr quint8 kFieldCount = 4;
constexpr const char *kRecord = "ProdutoGrupo";

const char *kindName(const Json &value)
{
    if (value.is_number_integer())
        return "integer";
    if (value.is_number_float())
        return "decimal";
    if (value.is_string())
        return "text";
    if (value.is_boolean())
        return "flag";
    if (value.is_array())
        return "list";
    if (value.is_object())
        return "map";
    return "absent";
}

[[noreturn]] void wrongKind(const char *key, const char *expected, const Json &found)
{
    throw records::RecordTypeError(kRecord, key, expected, kindName(found));
}

// Null gives an empty optional, but a decimal such as 3.0 is rejected, not rounded.
std::optional<qint64> takeInteger(const Json &value, const char *key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number_integer())
        wrongKind(key, "integer", value);
    return value.get<qint64>();
}

std::optional<QString> takeText(const Json &value, const char *key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        wrongKind(key, "text", value);
    return records::toQString(value.get_ref<const std::string &>());
}

std::optional<bool> takeFlag(const Json &value, const char *key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        wrongKind(key, "flag", value);
    return value.get<bool>();
}

template <typename T>
Json storeValue(const std::optional<T> &field)
{
    if (!field)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return records::toStdString(*field);
    else
        return *field;
}
} // namespace

std::any ProdutoGrupoAdapter::read(StoreByteReader &reader) const
{
    return readGroup(reader);
}

void ProdutoGrupoAdapter::write(StoreByteWriter &writer, const std::any &record) const
{
    // The pointer form of any_cast gives null on a mismatch, which lets the error name the type
    // found.
    const auto *group = std::any_cast<ProdutoGrupo>(&record);
    if (!group)
        throw records::RecordTypeError(kRecord, "", kRecord,
                                       record.has_value() ? record.type().name() : "absent");
    writeGroup(writer, *group);
}

ProdutoGrupo ProdutoGrupoAdapter::readGroup(StoreByteReader &reader) const
{
    const quint8 count = reader.readByte();
    std::map<quint8, Json> fields;
    // The loop follows the stored count, not kFieldCount: a record with count 2 and indexes 0 and
    // 2 leaves descricao and naoExibirAplicativosExternos empty. An unknown index such as 7 still
    // has its value read, to move the reader on, and is then ignored.
    for (quint8 i = 0; i < count; ++i) {
        const quint8 index = reader.readByte();
        fields[index] = reader.readValue(); // a repeated index keeps the later value
    }
    const auto field = [&fields](quint8 index) -> const Json & {
        // Static, so the reference returned for a missing index outlives the lambda call.
        static const Json absent;
        const auto found = fields.find(index);
        return found == fields.end() ? absent : found->second;
    };
    ProdutoGrupo group;
    group.id = takeInteger(field(0), "id");
    group.descricao = takeText(field(1), "descricao");
    group.inativo = takeFlag(field(2), "inativo");
    group.naoExibirAplicativosExternos = takeFlag(field(3), "naoExibirAplicativosExternos");
    return group;
}

void ProdutoGrupoAdapter::writeGroup(StoreByteWriter &writer, const ProdutoGrupo &group) const
{
    writer.writeByte(kFieldCount);
    writer.writeByte(0);
    writer.writeValue(storeValue(group.id));
    writer.writeByte(1);
    writer.writeValue(storeValue(group.descricao));
    writer.writeByte(2);
    writer.writeValue(storeValue(group.inativo));
    writer.writeByte(3);
    writer.writeValue(storeValue(group.naoExibirAplicativosExternos));
}

std::size_t ProdutoGrupoAdapter::hashCode() const
{
    return std::hash<int>{}(kTypeId);
}

bool ProdutoGrupoAdapter::equals(const TypeAdapter *other) const
{
    // The adapter has no state, so two instances count as equal, which lets Store::registerAdapter
    // accept a second one.
    return other != nullptr && dynamic_cast<const ProdutoGrupoAdapter *>(other) != nullptr;
}

} // namespace vorda
