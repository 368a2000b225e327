#pragma once

#include <QString>

#include <stdexcept>

namespace vorda {

// A value that does not have the form an operation needs (a money value that buys no
// quantity, a label that is no scale label). Its message is meant for the operator.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace vorda
