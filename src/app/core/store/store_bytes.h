#pragma once

#include "records/json_record.h"

#include <QByteArray>

namespace vorda {

// The kind tag in front of every value the store writes in binary form (typed boxes).
// A value is one JSON value: null is the absent value, a whole number an integer, any
// other number a decimal, a string a text, a boolean a flag, an array a list and an
// object a map with text keys.
enum class StoreValueKind : quint8 {
    absent = 0,
    integer = 1,
    decimal = 2,
    text = 3,
    flag = 4,
    list = 5,
    map = 6,
};

// Appends bytes and kind-tagged values. Integers and lengths are little-endian.
class StoreByteWriter {
public:
    void writeByte(quint8 byte);
    void writeUint32(quint32 value);
    void writeInt64(qint64 value);
    void writeDouble(double value);
    // A text without kind tag: its UTF-8 length, then the bytes.
    void writeText(const std::string &utf8);
    // A kind-tagged value; a JSON value the store cannot keep fails with StoreError
    // before anything is appended.
    void writeValue(const records::Json &value);

    const QByteArray &bytes() const { return m_bytes; }

private:
    void appendValue(QByteArray &out, const records::Json &value, int depth) const;

    QByteArray m_bytes;
};

// Reads what StoreByteWriter wrote. Input that runs out fails with ShortInputError, an
// unknown kind tag or a nesting too deep for the reader with StoreError.
class StoreByteReader {
public:
    explicit StoreByteReader(QByteArray bytes);

    quint8 readByte();
    quint32 readUint32();
    qint64 readInt64();
    double readDouble();
    std::string readText();
    records::Json readValue();

    qsizetype remaining() const { return m_bytes.size() - m_position; }
    bool atEnd() const { return remaining() == 0; }

private:
    records::Json readValue(int depth);
    const char *take(qsizetype count);

    QByteArray m_bytes;
    qsizetype m_position = 0;
};

} // namespace vorda
