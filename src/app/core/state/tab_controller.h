#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace vorda {

// Which tab of a row of tabs is chosen, as a plain model. A change animates: the index
// moves at once with indexIsChanging() true, and the change settles after the animation
// time with a second notification. Listeners that must act once per choice wait for the
// notification with indexIsChanging() false.
//
// It also reads as a tab view (a currentIndex property and currentChanged), so the design's
// two-segment switch can follow it.
class TabController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ index NOTIFY currentChanged)
public:
    static constexpr std::chrono::milliseconds kDefaultAnimation{300};

    explicit TabController(int length, int initialIndex = 0, QObject *parent = nullptr);

    int length() const { return m_length; }
    int index() const { return m_index; }
    int previousIndex() const { return m_previousIndex; }
    bool indexIsChanging() const { return m_changing; }

    // Moves to the tab (clamped to the tabs there are) with the animation.
    void animateTo(int index);
    // Moves at once: one notification, never "changing".
    void setIndex(int index);

    // The animation time of every controller made afterwards (tests shorten it).
    static void setAnimationDuration(std::chrono::milliseconds duration);
    static std::chrono::milliseconds animationDuration();

Q_SIGNALS:
    // Every change: the index moved, or its move settled.
    void changed();
    // The index moved (once per move, as it starts).
    void currentChanged(int index);

private:
    int clamp(int index) const;

    int m_length;
    int m_index;
    int m_previousIndex;
    bool m_changing = false;
    QTimer m_settle;
};

} // namespace vorda
