#pragma once

#include "app/core/http/http_request.h"
#include "app/core/session/run_context.h"
#include "records/json_record.h"

#include <functional>
#include <optional>

namespace vorda {

// The options of one request made through EndPoint, for elements of type T.
template <typename T>
struct KRequestOptions {
    // The body of a post or put; absent: no body.
    std::optional<records::Json> body{};
    // Post and put: do not read the reply. Absent counts as true.
    std::optional<bool> ignoreResponse{};
    // Turns each JSON object of the reply's data into a T; none: the data as it is.
    std::function<T(const records::Json &)> fromJson{};
    // The authorised run the request belongs to (AccessRepository hands it to the run's
    // action); absent outside a run. Its supervisor tokens ride on write requests.
    std::optional<RunContext> context{};
    // Cancels a read that is no longer wanted (a refresh replaced by a newer one).
    std::optional<HttpCancelToken> cancel{};
};

} // namespace vorda
