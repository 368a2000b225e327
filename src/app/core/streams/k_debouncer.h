#pragma once

#include <QTimer>

#include <functional>
#include <optional>

namespace vorda {

// Runs only the last action of a burst, a wait after the last call; used by search
// fields and the home shell's body switch. Pending actions die with the debouncer.
class KDebouncer {
public:
    // Without a wait, the product-search wait of the global state at this moment.
    explicit KDebouncer(std::optional<int> milliseconds = std::nullopt);
    KDebouncer(const KDebouncer &) = delete;
    KDebouncer &operator=(const KDebouncer &) = delete;

    int milliseconds() const { return m_milliseconds; }
    bool isPending() const { return m_timer.isActive(); }

    void run(std::function<void()> action);

private:
    int m_milliseconds;
    QTimer m_timer;
    std::function<void()> m_action;
};

} // namespace vorda
