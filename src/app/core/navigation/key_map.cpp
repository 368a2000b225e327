/*
 * Keeps key bindings in the order they were bound and decides whether one takes a press. The first
 * match may yield to the focused input, swallow a repeat or run its action; a press without a
 * match goes to the fallback, unless the focused widget wants it.
 */
#include "app/core/navigation/key_map.h"

#include <algorithm>

namespace vorda {

namespace {
constexpr Qt::KeyboardModifiers kIgnoredModifiers = Qt::GroupSwitchModifier;

bool sameKeys(QKeyCombination a, QKeyCombination b)
{
    return a.key() == b.key() && a.keyboardModifiers() == b.keyboardModifiers();
}

bool eventMatches(const QKeyEvent &event, QKeyCombination keys)
{
    if (event.key() != keys.key())
        return false;
    Qt::KeyboardModifiers modifiers = event.modifiers() & ~kIgnoredModifiers;
    // Bound as plain 5, a keypad 5 matches because the flag is dropped here; Ctrl+5 does not,
    // since Ctrl stays in the comparison.
    if (!(keys.keyboardModifiers() & Qt::KeypadModifier))
        modifiers &= ~Qt::KeypadModifier;
    return modifiers == keys.keyboardModifiers();
}
} // namespace

void KeyMap::bind(QKeyCombination keys, Action action)
{
    bind(keys, std::move(action), Options{});
}

void KeyMap::bind(QKeyCombination keys, Action action, Options options)
{
    unbind(keys);
    m_bindings.push_back({keys, std::move(action), options});
}

void KeyMap::unbind(QKeyCombination keys)
{
    std::erase_if(m_bindings, [&](const Binding &b) { return sameKeys(b.keys, keys); });
}

bool KeyMap::isBound(QKeyCombination keys) const
{
    return std::any_of(m_bindings.begin(), m_bindings.end(),
                       [&](const Binding &b) { return sameKeys(b.keys, keys); });
}

void KeyMap::setFallback(Fallback fallback)
{
    m_fallback = std::move(fallback);
}

void KeyMap::clear()
{
    m_bindings.clear();
    m_fallback = {};
}

const KeyMap::Binding *KeyMap::find(const QKeyEvent &event) const
{
    // The order matters when both 5 and keypad 5 are bound: a keypad press fits both, and the one
    // bound earlier wins. Rebinding moves a binding to the end.
    for (const Binding &binding : m_bindings) {
        if (eventMatches(event, binding.keys))
            return &binding;
    }
    return nullptr;
}

bool KeyMap::matches(const QKeyEvent &event) const
{
    const Binding *binding = find(event);
    // Answers false for a repeat of a non-repeating binding, although dispatch still consumes that
    // event.
    return binding && (binding->options.repeats || !event.isAutoRepeat());
}

bool KeyMap::dispatch(QKeyEvent *event, bool focusWantsKey) const
{
    if (event->type() != QEvent::KeyPress)
        return false;
    if (const Binding *binding = find(*event)) {
        if (focusWantsKey && binding->options.yieldToFocusedInput)
            return false;
        if (event->isAutoRepeat() && !binding->options.repeats)
            return true; // a held key does not fire again, and goes nowhere else
        // A copy: the action may rebind keys of this map.
        const Action action = binding->action;
        // An empty action is allowed and still consumes the key.
        if (action)
            action();
        return true;
    }
    if (m_fallback && !focusWantsKey) {
        // A copy, for the same reason.
        const Fallback fallback = m_fallback;
        return fallback(event);
    }
    return false;
}

} // namespace vorda
