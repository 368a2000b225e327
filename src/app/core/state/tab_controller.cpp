/*
 * Keeps the chosen tab between 0 and length - 1 and announces its moves. animateTo moves the
 * index, raises the changing flag and starts a single-shot timer, whose timeout lowers the flag
 * and emits changed() again; setIndex stops that timer and finishes in one step. Both update the
 * fields before emitting, so listeners read the new index.
 */
#include "app/core/state/tab_controller.h"

#include <algorithm>

namespace vorda {

namespace {
std::chrono::milliseconds &duration()
{
    static std::chrono::milliseconds value = TabController::kDefaultAnimation;
    return value;
}
} // namespace

// A length below 1 counts as 1, because std::clamp needs an upper bound no smaller than 0.
TabController::TabController(int length, int initialIndex, QObject *parent)
    : QObject(parent)
    , m_length(std::max(1, length))
    , m_index(0)
    , m_previousIndex(0)
{
    m_index = m_previousIndex = clamp(initialIndex);
    m_settle.setSingleShot(true);
    m_settle.setInterval(duration());
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_changing = false;
        Q_EMIT changed();
    });
}

int TabController::clamp(int index) const
{
    return std::clamp(index, 0, m_length - 1);
}

void TabController::animateTo(int index)
{
    index = clamp(index);
    if (index == m_index)
        return;
    m_previousIndex = m_index;
    m_index = index;
    m_changing = true;
    Q_EMIT changed();
    Q_EMIT currentChanged(m_index);
    m_settle.start();
}

void TabController::setIndex(int index)
{
    index = clamp(index);
    // Choosing the current tab during an animation still passes: it settles the change now, with
    // changed() but no currentChanged.
    if (index == m_index && !m_changing)
        return;
    m_settle.stop();
    const bool moved = index != m_index;
    m_previousIndex = m_index;
    m_index = index;
    m_changing = false;
    Q_EMIT changed();
    if (moved)
        Q_EMIT currentChanged(m_index);
}

void TabController::setAnimationDuration(std::chrono::milliseconds value)
{
    duration() = value;
}

std::chrono::milliseconds TabController::animationDuration()
{
    return duration();
}

} // namespace vorda
