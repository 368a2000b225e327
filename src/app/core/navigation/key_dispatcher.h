#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

namespace vorda {

class NavigatorState;
class Route;

// The one key dispatcher of the application (an event filter on the application). It
// sees every key event before any widget and hands each on exactly once:
// 1. to the app-wide handlers, in the order they were added (the full-screen shortcut);
//    a handler answering true consumes the event;
// 2. in a window holding a navigator, a key press goes to the top route only: its KeyMap
//    first (a binding yields to a focused text input that wants the key), then a
//    dismissible modal route closes on Esc, then the focused widget of the top route.
//    Keys aimed at widgets of lower routes or of the overlay layer go to the top route's
//    KeyMap and no further. A held key acts only on the route its press began on: once
//    another route is on top (the screen it pressed closed, a dialog opened), its repeats
//    do nothing.
// 3. elsewhere (other windows) the event goes its usual way.
// No QShortcut is used: several actions share keys, and Qt fires neither of two
// ambiguous shortcuts.
class KeyDispatcher : public QObject {
    Q_OBJECT
public:
    using GlobalHandler = std::function<bool(QKeyEvent *event)>;

    // Made on first use and installed on the application.
    static KeyDispatcher &instance();

    // Adds an app-wide handler; the id removes it.
    int addGlobalHandler(GlobalHandler handler);
    void removeGlobalHandler(int id);

    void registerNavigator(NavigatorState *navigator);
    void unregisterNavigator(NavigatorState *navigator);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit KeyDispatcher(QObject *parent);
    NavigatorState *navigatorFor(QWidget *receiver) const;
    // Delivers a copy of the event to the receiver the usual way (with propagation to its
    // parents), recognised by this filter so it is not handled twice.
    void forward(QWidget *receiver, QKeyEvent *event);
    static bool focusWantsKey(QWidget *receiver, const QKeyEvent *event);

    struct Handler {
        int id;
        GlobalHandler handler;
    };
    std::vector<Handler> m_handlers;
    int m_nextId = 1;
    std::vector<QPointer<NavigatorState>> m_navigators;
    std::vector<const QEvent *> m_forwarding;
    // Where each held key was pressed: the route on top then, in its navigator. A press
    // whose navigator has gone (its window closed) is forgotten.
    struct Press {
        QPointer<NavigatorState> navigator;
        QPointer<Route> route;
    };
    std::map<int, Press> m_pressedOn;
};

} // namespace vorda
