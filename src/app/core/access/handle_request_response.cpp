/*
 * Turns whatever a request threw into the failure that callers of the access layer handle.
 * rethrowAsAccessFailure rethrows the error to learn its type, then builds an ErrorMap or lets the
 * failure pass; for an HTTP failure serverMessage first looks for the server's own words in the
 * reply. The helpers above name JSON and C++ types for conversion texts and traces.
 */
#include "app/core/access/handle_request_response.h"

#include "app/core/http/http_failure.h"
#include "records/json_text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace vorda {

namespace access_detail {

QString jsonTypeName(const records::Json &value)
{
    return QString::fromLatin1(value.type_name());
}

void conversionFailure(const char *expected, const records::Json &found)
{
    throw ConversionFailure(std::string("conversion failed: expected ") + expected + ", got "
                            + found.type_name());
}

QString typeName(const std::type_info &type)
{
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
    // fails, the raw name is used.
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : type.name());
}

} // namespace access_detail

namespace {

// The server's message: the first of these keys of a JSON object body that is not null,
// as it is.
records::Json serverMessage(const HttpFailure &failure)
{
    if (!failure.reply())
        return nullptr;
    std::optional<records::Json> parsed = records::tryParseJson(failure.reply()->body);
    if (!parsed || !parsed->is_object())
        return nullptr;
    // The order decides: {"message":null,"error":"x"} gives "x", since a null is passed over. An
    // empty text is not null and does count.
    for (const char *key : {"message", "Message", "error", "Error"}) {
        const auto it = parsed->find(key);
        if (it != parsed->end() && !it->is_null())
            return std::move(*it);
    }
    return nullptr;
}

} // namespace

void rethrowAsAccessFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure &failure) {
        records::Json message = serverMessage(failure);
        // Must be read before the fallback below fills the message in, or each message would seem
        // to come from the server.
        const bool fromReply = !message.is_null();
        if (!fromReply) {
            message = records::toStdString(failure.cause().isEmpty() ? ErrorMap::kConnectionText
                                                                      : failure.cause());
        }
        records::Json map = records::Json::object();
        map["message"] = std::move(message);
        if (const std::optional<int> status = failure.status())
            map["status"] = *status;
        else
            map["status"] = nullptr;
        map["uncertain"] = failure.isUncertain();
        // A throw inside a handler leaves the whole try statement, so the ErrorMap handler below
        // does not catch this one.
        throw ErrorMap(std::move(map), QString::fromUtf8(failure.what()), fromReply);
    } catch (const ErrorMap &) {
        // A plain rethrow keeps the same object, with its trace and its messageFromReply mark.
        throw;
    } catch (const TextFailure &) {
        throw;
    } catch (const std::exception &other) {
        // typeid on the reference gives the thrown object's own type, so the trace names the
        // derived class.
        throw ErrorMap::local(QString::fromUtf8(other.what()), 500,
                              access_detail::typeName(typeid(other)));
    } catch (...) {
        throw ErrorMap::local(QStringLiteral("unknown failure"), 500);
    }
}

} // namespace vorda
