#pragma once

#include "app/core/http/http_client.h"

namespace vorda {

// The two HTTP clients every request of the station runs on: the main client (base
// address = the server address, with the session interceptor) and the bare client (no
// base address, no time-outs of its own, no interceptor) for full addresses. Built and
// registered in the service registry by AppBinds::initialize and looked up by type for
// every request.
class AppClientProvider {
public:
    AppClientProvider(HttpClient mainClient, HttpClient bareClient)
        : m_main(std::move(mainClient))
        , m_bare(std::move(bareClient))
    {
    }

    const HttpClient &mainClient() const { return m_main; }
    const HttpClient &bareClient() const { return m_bare; }
    // A path that begins with "http" goes as it is on the bare client; any other path to
    // the main client, below the server address.
    const HttpClient &clientFor(const QString &path) const;

private:
    HttpClient m_main;
    HttpClient m_bare;
};

} // namespace vorda
