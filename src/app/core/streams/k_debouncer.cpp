#include "app/core/streams/k_debouncer.h"

#include "app/core/state/global_notifier.h"

#include <algorithm>
#include <utility>

namespace vorda {

KDebouncer::KDebouncer(std::optional<int> milliseconds)
    : m_milliseconds(milliseconds.value_or(globalNotifier().tempoEsperaPesquisaProduto()))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The action may start another burst on this debouncer: take it out first.
        auto action = std::exchange(m_action, nullptr);
        if (action)
            action();
    });
}

void KDebouncer::run(std::function<void()> action)
{
    m_timer.stop();
    m_action = std::move(action);
    m_timer.start(std::max(m_milliseconds, 0));
}

} // namespace vorda
