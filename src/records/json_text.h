#pragma once

// JSON text in and out of the program: every reply body, stored value and settings file is
// read through parseJson, so no caller can forget the limits below.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QByteArrayView>

#include <optional>
#include <stdexcept>
#include <string>

namespace vorda::records {

using Json = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused. Copying, writing and freeing a
// value recurse once per level, so a body of a hundred thousand "[" from the network would
// otherwise end the process; no record of ours comes near this depth.
inline constexpr int kMaxJsonDepth = 256;

// JSON text that cannot be read: not JSON, nested too deep, or a key twice in one object.
class JsonTextError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads JSON text that came from outside the program. Fails with JsonTextError when it is
// not JSON, nests deeper than kMaxJsonDepth, or holds a key twice in one object (naming
// the key): a duplicate would otherwise silently win over the first value.
Json parseJson(QByteArrayView text);
// The same, absent instead of a failure.
std::optional<Json> tryParseJson(QByteArrayView text);

// The compact text of a value; broken UTF-8 inside strings is replaced, never thrown on.
std::string jsonText(const Json &value);
QByteArray jsonBytes(const Json &value);

} // namespace vorda::records
