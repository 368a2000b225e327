#pragma once

#include <QString>

#include <stdexcept>

namespace vorda {

// An id from the server that goes into a request path must stay one plain segment: not
// empty, not "." or "..", and only ASCII letters, digits and "-", "_", ".", "~". Anything
// else (a "/", "?", "#", "%", a blank) could change which resource the request reaches.
bool isPlainPathSegment(QStringView value);

class InvalidPathSegment : public std::invalid_argument {
public:
    explicit InvalidPathSegment(const QString &value);
};

// `value` itself when it is a plain segment; otherwise throws InvalidPathSegment.
QString requirePathSegment(const QString &value);

} // namespace vorda
