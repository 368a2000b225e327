#pragma once

#include <QtGlobal>

#include <vector>

namespace vorda::fakes {

// A socket on 127.0.0.1 that listens with the smallest backlog and never accepts, its queue
// filled by a few connections of its own: a further connect to it hangs until the client's
// connect time-out.
class UnacceptingListener {
public:
    UnacceptingListener();
    ~UnacceptingListener();
    UnacceptingListener(const UnacceptingListener &) = delete;
    UnacceptingListener &operator=(const UnacceptingListener &) = delete;

    // 0 when the socket could not be set up.
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    quint16 m_port = 0;
};

} // namespace vorda::fakes
