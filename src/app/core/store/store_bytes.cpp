/*
 * Turns plain numbers, texts and JSON values into a little-endian byte string and back. The writer
 * puts a one-byte kind tag in front of a JSON value and follows it with the payload, nesting lists
 * and maps by recursion; the reader takes the tag, picks the matching branch and recurses the same
 * way. Plain numbers and texts carry no tag, so a reader must make its calls in the order the
 * writer made them. Reading moves one position forward through the reader's byte array, and both
 * sides apply the same depth limit.
 */
#include "app/core/store/store_bytes.h"

#include "app/core/store/store_error.h"
#include "records/json_text.h"

#include <QtEndian>

#include <bit>
#include <cstring>
#include <limits>

namespace vorda {

namespace {
// Deep enough for any setting; shallow enough that a crafted record cannot exhaust the stack.
constexpr int kMaxDepth = records::kMaxJsonDepth;

void appendUint32(QByteArray &out, quint32 value)
{
    // Fixing the byte order before the raw copy makes the layout independent of the host: 258
    // (0x0102) gives the bytes 02 01 00 00.
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void appendUint64(QByteArray &out, quint64 value)
{
    const quint64 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void appendText(QByteArray &out, const std::string &utf8)
{
    // The length prefix has 32 bits. Without this check the cast below would wrap, and the reader
    // would take the rest of the text for the next value.
    if (utf8.size() > std::numeric_limits<quint32>::max())
        throw StoreError(QStringLiteral("text too long to store"));
    appendUint32(out, static_cast<quint32>(utf8.size()));
    out.append(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void appendCount(QByteArray &out, std::size_t count)
{
    if (count > std::numeric_limits<quint32>::max())
        throw StoreError(QStringLiteral("list or map too long to store"));
    appendUint32(out, static_cast<quint32>(count));
}
} // namespace

void StoreByteWriter::writeByte(quint8 byte)
{
    m_bytes.append(static_cast<char>(byte));
}

void StoreByteWriter::writeUint32(quint32 value)
{
    appendUint32(m_bytes, value);
}

void StoreByteWriter::writeInt64(qint64 value)
{
    // The cast keeps the two's complement bits, so -1 becomes eight FF bytes and readInt64() casts
    // it back to -1.
    appendUint64(m_bytes, static_cast<quint64>(value));
}

void StoreByteWriter::writeDouble(double value)
{
    // Storing the bit pattern instead of a decimal text brings the number back without rounding.
    appendUint64(m_bytes, std::bit_cast<quint64>(value));
}

void StoreByteWriter::writeText(const std::string &utf8)
{
    appendText(m_bytes, utf8);
}

void StoreByteWriter::writeValue(const records::Json &value)
{
    // Built aside first so a value that cannot be stored leaves the output untouched.
    QByteArray encoded;
    appendValue(encoded, value, 0);
    m_bytes.append(encoded);
}

void StoreByteWriter::appendValue(QByteArray &out, const records::Json &value, int depth) const
{
    // The outermost value has depth 0, so a value at depth kMaxDepth is still stored and one level
    // more is refused. readValue() has the same test; changing just one side would let the writer
    // store what the reader rejects.
    if (depth > kMaxDepth)
        throw StoreError(QStringLiteral("value nested too deeply to store"));
    using Type = records::Json::value_t;
    switch (value.type()) {
    case Type::null:
    // Shares the tag of null, so a discarded value comes back as null.
    case Type::discarded:
        out.append(static_cast<char>(StoreValueKind::absent));
        return;
    case Type::boolean:
        out.append(static_cast<char>(StoreValueKind::flag));
        out.append(static_cast<char>(value.get<bool>() ? 1 : 0));
        return;
    case Type::number_integer:
        out.append(static_cast<char>(StoreValueKind::integer));
        appendUint64(out, static_cast<quint64>(value.get<std::int64_t>()));
        return;
    case Type::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        // There is no unsigned kind, and readValue() reads an integer as signed.
        // 9223372036854775807 is stored; one more would come back negative, so it is refused.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throw StoreError(QStringLiteral("whole number too large to store"));
        out.append(static_cast<char>(StoreValueKind::integer));
        appendUint64(out, number);
        return;
    }
    case Type::number_float:
        out.append(static_cast<char>(StoreValueKind::decimal));
        appendUint64(out, std::bit_cast<quint64>(value.get<double>()));
        return;
    case Type::string:
        out.append(static_cast<char>(StoreValueKind::text));
        appendText(out, value.get_ref<const std::string &>());
        return;
    case Type::array:
        out.append(static_cast<char>(StoreValueKind::list));
        appendCount(out, value.size());
        for (const auto &item : value)
            appendValue(out, item, depth + 1);
        return;
    case Type::object:
        out.append(static_cast<char>(StoreValueKind::map));
        appendCount(out, value.size());
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The key goes in without a kind tag, because the reader fetches it with readText()
            // and expects a tag just for the value behind it.
            appendText(out, it.key());
            appendValue(out, it.value(), depth + 1);
        }
        return;
    case Type::binary:
        // The other cases return, so leaving the switch here leads to the throw below it.
        break;
    }
    throw StoreError(QStringLiteral("binary values cannot be stored"));
}

StoreByteReader::StoreByteReader(QByteArray bytes) : m_bytes(std::move(bytes)) {}

const char *StoreByteReader::take(qsizetype count)
{
    // Comparing with what is left, instead of adding count to the position, cannot overflow. The
    // check comes before the position moves, so a refused take consumes nothing.
    if (count < 0 || count > remaining())
        throw ShortInputError(count, remaining());
    // Points into m_bytes without a copy; the callers convert or copy the bytes at once.
    const char *start = m_bytes.constData() + m_position;
    m_position += count;
    return start;
}

quint8 StoreByteReader::readByte()
{
    return static_cast<quint8>(*take(1));
}

quint32 StoreByteReader::readUint32()
{
    return qFromLittleEndian<quint32>(take(4));
}

qint64 StoreByteReader::readInt64()
{
    return static_cast<qint64>(qFromLittleEndian<quint64>(take(8)));
}

double StoreByteReader::readDouble()
{
    return std::bit_cast<double>(qFromLittleEndian<quint64>(take(8)));
}

std::string StoreByteReader::readText()
{
    const quint32 length = readUint32();
    // Checked against what is left before allocating, so a corrupt length cannot ask
    // for gigabytes.
    const char *start = take(static_cast<qsizetype>(length));
    return std::string(start, length);
}

records::Json StoreByteReader::readValue()
{
    return readValue(0);
}

records::Json StoreByteReader::readValue(int depth)
{
    if (depth > kMaxDepth)
        throw StoreError(QStringLiteral("stored value nested too deeply"));
    const quint8 tag = readByte();
    switch (static_cast<StoreValueKind>(tag)) {
    case StoreValueKind::absent:
        return nullptr;
    case StoreValueKind::integer:
        return readInt64();
    case StoreValueKind::decimal:
        return readDouble();
    case StoreValueKind::text:
        return readText();
    case StoreValueKind::flag:
        // Any byte other than 0 reads as true, although the writer stores just 0 or 1.
        return readByte() != 0;
    case StoreValueKind::list: {
        // The count is not used to reserve memory. An item takes at least its tag byte, so a count
        // larger than the input ends in ShortInputError once the bytes run out.
        const quint32 count = readUint32();
        records::Json list = records::Json::array();
        for (quint32 i = 0; i < count; ++i)
            list.push_back(readValue(depth + 1));
        return list;
    }
    case StoreValueKind::map: {
        const quint32 count = readUint32();
        records::Json map = records::Json::object();
        for (quint32 i = 0; i < count; ++i) {
            // The key lies before its value in the bytes, so it is read in a statement of its own.
            // If a key occurs twice, the later value replaces the earlier one.
            std::string key = readText();
            map[key] = readValue(depth + 1);
        }
        return map;
    }
    }
    // A tag outside the enum matches no case and ends up here.
    throw StoreError(QStringLiteral("unknown value kind %1 in stored bytes").arg(tag));
}

} // namespace vorda
