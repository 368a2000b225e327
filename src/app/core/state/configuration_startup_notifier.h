#pragma once

#include <QObject>

namespace vorda {

// Told when the start screen is set, so the configuration drawer's start-up section
// reads the stored start screen again. It has no state of its own.
class ConfigurationStartupNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void notifyListeners() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();
};

// The one app-wide instance, made on first use.
ConfigurationStartupNotifier &startupNotifier();

} // namespace vorda
