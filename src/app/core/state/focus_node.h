#pragma once

#include <QObject>

namespace vorda {

// Where the keyboard focus should be, as a plain model: code asks for the focus through
// it, and the widget bound to it takes the focus and reports whether it holds it.
class FocusNode : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool hasFocus() const { return m_hasFocus; }
    // Asks the bound widget to take the focus.
    void requestFocus() { Q_EMIT focusRequested(); }
    // Asks the bound widget to give the focus up.
    void unfocus() { Q_EMIT unfocusRequested(); }
    // The bound widget tells whether it holds the focus.
    void setHasFocus(bool focused)
    {
        if (m_hasFocus == focused)
            return;
        m_hasFocus = focused;
        Q_EMIT changed();
    }

Q_SIGNALS:
    void focusRequested();
    void unfocusRequested();
    void changed();

private:
    bool m_hasFocus = false;
};

} // namespace vorda
