#pragma once

#include <QCoroTask>

#include <chrono>

namespace vorda {

// Server setup's question to the back office.
class InitialRepository {
public:
    static constexpr std::chrono::seconds kConnectTimeout{10};
    static constexpr std::chrono::seconds kReceiveTimeout{10};

    // Whether the back office at the saved ClientKeys.baseUrl accepts the station: GET
    // "/autenticar/identificacao/status" answered with {"data": {"identificacaoVorda": 1}}.
    // Runs on a client of its own without the session's interceptor. Never fails: no
    // address, no server, a time-out, a bad status or another body all answer false.
    static QCoro::Task<bool> testConnection(std::chrono::milliseconds connectTimeout = kConnectTimeout,
                                            std::chrono::milliseconds receiveTimeout = kReceiveTimeout);
};

} // namespace vorda
