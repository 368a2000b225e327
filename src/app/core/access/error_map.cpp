/*
 * Builds the access layer's error map and answers questions about it. The constructor makes sure
 * that the map is a JSON object and renders its text once, so the readers can look up keys
 * directly and what() can return a lasting pointer. The two free functions sort any exception by
 * its status for callers that must decide about a send.
 */
#include "app/core/access/error_map.h"

namespace vorda {

const QString ErrorMap::kConnectionText =
    QStringLiteral("Não foi possível confirmar a operação com o servidor. Verifique a conexão.");

ErrorMap::ErrorMap(records::Json map, QString trace, bool messageFromReply)
    : m_map(std::move(map))
    , m_trace(std::move(trace))
    , m_messageFromReply(messageFromReply)
{
    // A bare value is wrapped, so "x" becomes {"message":"x","status":500}. The lookups below rely
    // on an object.
    if (!m_map.is_object())
        m_map = records::Json{{"message", m_map}, {"status", 500}};
    // The replace handler puts a substitute character for invalid UTF-8, where the default one
    // would throw while a failure is being built.
    m_text = QByteArray::fromStdString(
        m_map.dump(-1, ' ', false, records::Json::error_handler_t::replace));
}

ErrorMap ErrorMap::local(const QString &message, int status, QString trace)
{
    records::Json map = records::Json::object();
    map["message"] = records::toStdString(message);
    map["status"] = status;
    return ErrorMap(std::move(map), std::move(trace));
}

const records::Json &ErrorMap::message() const
{
    // A lasting null value, so that a reference can be returned when the key is absent.
    static const records::Json none;
    const auto it = m_map.find("message");
    return it == m_map.end() ? none : *it;
}

QString ErrorMap::messageText() const
{
    const records::Json &value = message();
    if (value.is_string())
        return records::toQString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump(-1, ' ', false, records::Json::error_handler_t::replace));
}

std::optional<int> ErrorMap::status() const
{
    const auto it = m_map.find("status");
    // A status of another type counts as absent, which isUncertainFailure reads as uncertain.
    if (it == m_map.end() || !it->is_number())
        return std::nullopt;
    return it->get<int>();
}

bool ErrorMap::hasUncertainKey() const
{
    return m_map.contains("uncertain");
}

bool ErrorMap::uncertain() const
{
    const auto it = m_map.find("uncertain");
    return it != m_map.end() && it->is_boolean() && it->get<bool>();
}

bool isUncertainFailure(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorMap &map) {
        const std::optional<int> status = map.status();
        // A 404 without the uncertain flag gives false here and also in isDefiniteRejection: the
        // two are not opposites.
        return map.uncertain() || !status || *status >= 500;
    } catch (...) {
        return true;
    }
}

bool isDefiniteRejection(std::exception_ptr failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ErrorMap &map) {
        const std::optional<int> status = map.status();
        return status == 400 || status == 409;
    } catch (...) {
        return false;
    }
}

} // namespace vorda
