#pragma once

#include "app/core/access/error_map.h"
#include "app/core/access/text_failure.h"
#include "app/core/utils/debug_log.h"
#include "records/json_record.h"

#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace vorda {

// A reply's data of the wrong shape for the requested type (for example null where a
// reader needs an object). The access layer turns it into the map with status 500.
class ConversionFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace access_detail {

// The JSON type's name, for conversion texts and the debug line.
QString jsonTypeName(const records::Json &value);
[[noreturn]] void conversionFailure(const char *expected, const records::Json &found);
// The readable name of a C++ type (for failure traces).
QString typeName(const std::type_info &type);

template <typename T>
T plainValue(const records::Json &value)
{
    if constexpr (std::is_same_v<T, records::Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, QString>) {
        if (!value.is_string())
            conversionFailure("text", value);
        return records::toQString(value.get<std::string>());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!value.is_boolean())
            conversionFailure("flag", value);
        return value.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (!value.is_number_integer())
            conversionFailure("whole number", value);
        return value.get<T>();
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!value.is_number())
            conversionFailure("number", value);
        return value.get<T>();
    } else {
        // A record type read without a reader: the caller forgot KRequestOptions::fromJson.
        throw ConversionFailure("conversion failed: no reader for a record type");
    }
}

} // namespace access_detail

// Turns a reply's data into a list of T, and any failure into its outgoing form. Made for
// each request; it keeps nothing.
template <typename T>
class HandleRequestResponse {
public:
    // - With a reader: a list gives one T per element (each must be a JSON object); any
    //   other value must be an object and gives a one-element list.
    // - Without a reader (T is records::Json for "any", or a plain text, number or flag):
    //   a list gives its elements as T; anything else a one-element list holding the data
    //   itself (so {"data": null} gives [null] for records::Json).
    std::vector<T> convertTypes(const records::Json &data,
                                const std::function<T(const records::Json &)> &fromJson) const
    {
        std::vector<T> result;
        if (!fromJson) {
            debugLog(QStringLiteral("handler"), QStringLiteral("return data as special type ")
                                                    + access_detail::jsonTypeName(data));
            if (data.is_array()) {
                result.reserve(data.size());
                for (const records::Json &item : data)
                    result.push_back(access_detail::plainValue<T>(item));
            } else {
                result.push_back(access_detail::plainValue<T>(data));
            }
            return result;
        }
        if (data.is_array()) {
            result.reserve(data.size());
            for (const records::Json &item : data) {
                if (!item.is_object())
                    access_detail::conversionFailure("JSON object", item);
                result.push_back(fromJson(item));
            }
            return result;
        }
        if (!data.is_object())
            access_detail::conversionFailure("JSON object", data);
        result.push_back(fromJson(data));
        return result;
    }

    // Never returns: throws the failure in its outgoing form. An HTTP client failure
    // becomes the error map {"message", "status", "uncertain"}; an error map or a text goes
    // on unchanged; anything else becomes {"message": its text, "status": 500}.
    [[noreturn]] static void readMemoryBeforeError(std::exception_ptr error);
};

// The non-template body of readMemoryBeforeError.
[[noreturn]] void rethrowAsAccessFailure(std::exception_ptr error);

template <typename T>
void HandleRequestResponse<T>::readMemoryBeforeError(std::exception_ptr error)
{
    rethrowAsAccessFailure(error);
}

} // namespace vorda
