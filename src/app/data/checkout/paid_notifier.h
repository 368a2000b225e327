#pragma once

#include <QObject>

namespace vorda {

// Says that a sale's payments changed: the checkout screens read the sale again.
class PaidNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void notify() { Q_EMIT paid(); }

Q_SIGNALS:
    void paid();
};

// The one payments signal, made on first use.
PaidNotifier &paidNotifier();

} // namespace vorda
