/*
 * Takes key presses and releases out of Qt's usual delivery and decides where each one ends. The
 * event filter runs the app-wide handlers, finds the navigator for the receiving widget and offers
 * a press to its top route; what nobody takes is sent on as a copy. That copy comes through the
 * same filter again, so m_forwarding lists the copies to let through. m_pressedOn ties the repeats
 * of a held key to the route on which its press began.
 */
#include "app/core/navigation/key_dispatcher.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route_layer.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

namespace vorda {

KeyDispatcher &KeyDispatcher::instance()
{
    static QPointer<KeyDispatcher> dispatcher;
    // Needs a live application object, which becomes the parent. The QPointer turns null when the
    // dispatcher goes with it, so a later application object gets a new one.
    if (!dispatcher) {
        dispatcher = new KeyDispatcher(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(dispatcher);
    }
    return *dispatcher;
}

KeyDispatcher::KeyDispatcher(QObject *parent)
    : QObject(parent)
{
}

int KeyDispatcher::addGlobalHandler(GlobalHandler handler)
{
    const int id = m_nextId++;
    m_handlers.push_back({id, std::move(handler)});
    return id;
}

void KeyDispatcher::removeGlobalHandler(int id)
{
    std::erase_if(m_handlers, [id](const Handler &h) { return h.id == id; });
}

void KeyDispatcher::registerNavigator(NavigatorState *navigator)
{
    m_navigators.emplace_back(navigator);
}

void KeyDispatcher::unregisterNavigator(NavigatorState *navigator)
{
    std::erase_if(m_navigators, [navigator](const QPointer<NavigatorState> &n) {
        return !n || n == navigator;
    });
}

NavigatorState *KeyDispatcher::navigatorFor(QWidget *receiver) const
{
    // A navigator that contains the receiver wins at once; one that merely shares its window is
    // the fallback, and among several of those the last registered is used.
    NavigatorState *sameWindow = nullptr;
    for (const auto &navigator : m_navigators) {
        if (!navigator)
            continue;
        if (navigator == receiver || navigator->isAncestorOf(receiver))
            return navigator;
        if (navigator->window() == receiver->window())
            sameWindow = navigator;
    }
    return sameWindow;
}

bool KeyDispatcher::focusWantsKey(QWidget *receiver, const QKeyEvent *event)
{
    // The question Qt asks before firing a shortcut: a text input claims the keys that
    // edit it.
    QKeyEvent query(QEvent::ShortcutOverride, event->key(), event->modifiers(), event->text(),
                    event->isAutoRepeat(), quint16(event->count()));
    // The query has to start out ignored, so that acceptance afterwards means a widget claimed the
    // key.
    query.ignore();
    QCoreApplication::sendEvent(receiver, &query);
    return query.isAccepted();
}

void KeyDispatcher::forward(QWidget *receiver, QKeyEvent *event)
{
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                   event->isAutoRepeat(), quint16(event->count()), event->device());
    copy.setTimestamp(event->timestamp());
    QPointer<KeyDispatcher> self(this);
    // A list and not a single pointer, because a delivery can start a nested event loop that
    // forwards more keys before this one returns.
    m_forwarding.push_back(&copy);
    QCoreApplication::sendEvent(receiver, &copy);
    if (self)
        std::erase(m_forwarding, &copy);
    // The original stops here whatever became of the copy: it must not propagate again.
    event->accept();
}

bool KeyDispatcher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!watched->isWidgetType())
        return false; // the window hands it to its focus widget next
    if (std::find(m_forwarding.begin(), m_forwarding.end(), event) != m_forwarding.end())
        return false;

    auto *receiver = static_cast<QWidget *>(watched);
    auto *key = static_cast<QKeyEvent *>(event);

    // A copy: a handler may add or remove handlers.
    const auto handlers = m_handlers;
    // Presses and releases both come through here, so a handler that cares has to check the event
    // type itself.
    for (const Handler &h : handlers) {
        if (h.handler && h.handler(key)) {
            key->accept();
            return true;
        }
    }

    // A held key can be reported as release and press pairs flagged as auto-repeat; only the real
    // release forgets where the press began.
    if (type == QEvent::KeyRelease && !key->isAutoRepeat())
        m_pressedOn.erase(key->key());

    NavigatorState *navigator = navigatorFor(receiver);
    Route *top = navigator ? navigator->topRoute() : nullptr;
    if (!top) {
        forward(receiver, key);
        return true;
    }
    if (type == QEvent::KeyPress) {
        // Recorded before any action runs. Example: Esc pressed on dialog B closes it and page A
        // is on top; the repeats find B, or null once B is deleted, which differs from A, and are
        // swallowed.
        if (!key->isAutoRepeat()) {
            m_pressedOn[key->key()] = Press{navigator, top};
        } else if (const auto began = m_pressedOn.find(key->key());
                   began != m_pressedOn.end() && began->second.navigator && began->second.route != top) {
            // The press began on another route (since closed or covered): the repeat does
            // nothing here.
            key->accept();
            return true;
        }
    }
    QWidget *layer = top->m_layer;
    const bool insideTop = layer && (receiver == layer || layer->isAncestorOf(receiver));
    if (type == QEvent::KeyRelease) {
        if (insideTop)
            forward(receiver, key);
        else
            key->accept();
        return true;
    }
    if (!insideTop) {
        // The receiver is outside the top route, so its wish for the key does not count and even a
        // yielding binding fires.
        navigator->dispatchKeyToTop(key, false);
        key->accept();
        return true;
    }
    if (navigator->dispatchKeyToTop(key, focusWantsKey(receiver, key))) {
        key->accept();
        return true;
    }
    forward(receiver, key);
    return true;
}

} // namespace vorda
