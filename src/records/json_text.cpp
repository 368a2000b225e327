#include "records/json_text.h"

#include <algorithm>
#include <vector>

namespace vorda::records {

namespace {

// The keys seen so far in each object being read, innermost last. Objects are short, and
// the ordered object itself finds a key by walking its members, so a list does as well
// as a set here.
class KeyCheck {
public:
    bool operator()(int depth, Json::parse_event_t event, Json &parsed)
    {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            // `depth` counts the containers around this one.
            if (depth >= kMaxJsonDepth)
                throw JsonTextError("JSON nested deeper than " + std::to_string(kMaxJsonDepth)
                                    + " levels");
            if (event == Json::parse_event_t::object_start)
                m_open.emplace_back();
            break;
        case Json::parse_event_t::key: {
            std::vector<std::string> &keys = m_open.back();
            const std::string &key = parsed.get_ref<const std::string &>();
            if (std::find(keys.begin(), keys.end(), key) != keys.end())
                throw JsonTextError("duplicate key \"" + key + "\" in a JSON object");
            keys.push_back(key);
            break;
        }
        case Json::parse_event_t::object_end:
            m_open.pop_back();
            break;
        case Json::parse_event_t::array_end:
        case Json::parse_event_t::value:
            break;
        }
        return true;
    }

private:
    std::vector<std::vector<std::string>> m_open;
};

} // namespace

Json parseJson(QByteArrayView text)
{
    KeyCheck check;
    try {
        return Json::parse(text.begin(), text.end(),
                           [&check](int depth, Json::parse_event_t event, Json &parsed) {
                               return check(depth, event, parsed);
                           });
    } catch (const Json::exception &error) {
        // Syntax errors, and numbers past the range of a double.
        throw JsonTextError(error.what());
    }
}

std::optional<Json> tryParseJson(QByteArrayView text)
{
    try {
        return parseJson(text);
    } catch (const JsonTextError &) {
        return std::nullopt;
    }
}

std::string jsonText(const Json &value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

QByteArray jsonBytes(const Json &value)
{
    return QByteArray::fromStdString(jsonText(value));
}

} // namespace vorda::records
