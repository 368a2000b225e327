#pragma once

#include <QString>

#include <stdexcept>

namespace vorda {

// A failure of the local store. It names the box and, when one was concerned, the key,
// so a bad file or a bad stored value can be found without guessing.
class StoreError : public std::runtime_error {
public:
    StoreError(const QString &box, const QString &key, const QString &problem);
    explicit StoreError(const QString &problem);

    const QString &box() const { return m_box; }
    const QString &key() const { return m_key; }
    const QString &problem() const { return m_problem; }

private:
    QString m_box;
    QString m_key;
    QString m_problem;
};

// The store's byte reader ran out of input before a value or a byte it was asked for.
class ShortInputError : public StoreError {
public:
    ShortInputError(qsizetype wanted, qsizetype left);
};

} // namespace vorda
