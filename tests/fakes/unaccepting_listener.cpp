/*
 * Fills the queue of a loopback listener with connections of its own and publishes the port as the
 * last step, so an early return leaves port() at 0.
 */
#include "fakes/unaccepting_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorda::fakes {

UnacceptingListener::UnacceptingListener()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listener < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then writes the choice into address, which the
    // fillers connect to.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 0) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        return;
    }
    // Linux queues backlog + 1 finished handshakes; a few more than that fill it for sure.
    for (int i = 0; i < 4; ++i) {
        // Made non-blocking because a connect to the full queue would hang the constructor; it
        // stays open until the destructor to keep its place.
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (filler < 0)
            continue;
        ::fcntl(filler, F_SETFL, ::fcntl(filler, F_GETFL) | O_NONBLOCK);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof(address));
        m_fillers.push_back(filler);
    }
    m_port = ntohs(address.sin_port);
}

UnacceptingListener::~UnacceptingListener()
{
    for (int filler : m_fillers)
        ::close(filler);
    if (m_listener >= 0)
        ::close(m_listener);
}

} // namespace vorda::fakes
