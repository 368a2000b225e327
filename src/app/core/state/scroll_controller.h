#pragma once

#include <QObject>

namespace vorda {

// A list's scrolling as a plain model: code asks through it, the list bound to it scrolls.
class ScrollController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows the end of the list (the item just added).
    void scrollToEnd() { Q_EMIT endRequested(); }

Q_SIGNALS:
    void endRequested();
};

} // namespace vorda
