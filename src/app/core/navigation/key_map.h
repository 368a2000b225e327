#pragma once

#include <QKeyCombination>
#include <QKeyEvent>

#include <functional>
#include <vector>

namespace vorda {

// The hot keys of one route. Only the route on top of the navigator receives keys; the
// key dispatcher hands each key press to that route's map before the focused widget.
//
//   route->keys().bind(Qt::Key_Escape, [] { KNavigator<bool>().pop(false); });
//   route->keys().bind(Qt::Key_F12, [] {});                // consumed, does nothing
//   route->keys().bind(Qt::CTRL | Qt::Key_P, print);
//
// Matching: the key and exactly the bound modifiers (the keypad flag counts only when the
// binding names it, so Qt::Key_Return is the main Enter and Qt::Key_Enter the keypad's).
// A binding yields to a focused text input that wants the key for itself (typing a letter
// or Backspace in a field bound as a hot key edits the field); function keys, Enter and
// Esc are not wanted by text inputs and reach the binding.
class KeyMap {
public:
    using Action = std::function<void()>;
    // Sees a key press that no binding took; true consumes it.
    using Fallback = std::function<bool(QKeyEvent *event)>;

    struct Options {
        // Held keys repeat the action.
        bool repeats = true;
        // false: fires even when the focused widget wants the key itself.
        bool yieldToFocusedInput = true;
    };

    // Binds the keys to the action, replacing an earlier binding of the same keys.
    void bind(QKeyCombination keys, Action action);
    void bind(QKeyCombination keys, Action action, Options options);
    void unbind(QKeyCombination keys);
    bool isBound(QKeyCombination keys) const;
    void setFallback(Fallback fallback);
    void clear();

    // Runs the binding or fallback for a key press; true when one took it.
    // focusWantsKey: the focused widget claims the key (text input).
    bool dispatch(QKeyEvent *event, bool focusWantsKey) const;

    // Whether a binding would take this press (no action runs).
    bool matches(const QKeyEvent &event) const;

private:
    struct Binding {
        QKeyCombination keys;
        Action action;
        Options options;
    };
    const Binding *find(const QKeyEvent &event) const;

    std::vector<Binding> m_bindings;
    Fallback m_fallback;
};

} // namespace vorda
