/*
 * Asks the server at the stored base URL for its status and reduces the outcome to true or false,
 * with exceptions from the store or the request also ending as false.
 */
#include "app/modules/initial/initial_repository.h"

#include "app/core/http/http_client.h"
#include "app/core/store/client_memory.h"
#include "records/json_record.h"
#include "records/json_text.h"

namespace vorda {

QCoro::Task<bool> InitialRepository::testConnection(std::chrono::milliseconds connectTimeout,
                                                    std::chrono::milliseconds receiveTimeout)
{
    try {
        const std::optional<QString> baseUrl = co_await ClientMemory::read(ClientKeys::baseUrl);
        if (!baseUrl || baseUrl->trimmed().isEmpty())
            co_return false;
        const HttpClient client({.baseUrl = baseUrl->trimmed(),
                                 .connectTimeout = connectTimeout,
                                 .receiveTimeout = receiveTimeout});
        HttpRequest request{.method = HttpMethod::get, .path = QStringLiteral("/autenticar/identificacao/status")};
        const HttpReply reply = co_await client.send(std::move(request));
        // A body that is not JSON becomes a null value, which the object check below turns into
        // false.
        const records::Json body = records::tryParseJson(reply.body).value_or(records::Json());
        if (!body.is_object())
            co_return false;
        const auto data = body.find("data");
        if (data == body.end() || !data->is_object())
            co_return false;
        const auto flag = data->find("identificacaoVorda");
        // The flag must be the number 1: the text "1" and a JSON true both fail the number check.
        co_return flag != data->end() && flag->is_number() && *flag == 1;
    } catch (...) {
        co_return false;
    }
}

} // namespace vorda
