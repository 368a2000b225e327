#pragma once

#include <QObject>

#include <utility>

namespace vorda {

// The signal half of ValueNotifier (a class template cannot declare signals).
class ValueNotifierBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The value changed; listeners read it again.
    void changed();
};

// A value that tells its listeners when it changes (setting an equal value is silent).
template <typename T>
class ValueNotifier : public ValueNotifierBase {
public:
    explicit ValueNotifier(T value = T(), QObject *parent = nullptr)
        : ValueNotifierBase(parent)
        , m_value(std::move(value))
    {
    }

    const T &value() const { return m_value; }

    void setValue(T value)
    {
        if (m_value == value)
            return;
        m_value = std::move(value);
        Q_EMIT changed();
    }

private:
    T m_value;
};

} // namespace vorda
