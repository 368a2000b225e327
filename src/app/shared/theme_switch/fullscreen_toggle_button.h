#pragma once

#include "design/atoms/app_buttons.h"

namespace vorda {

// The full-screen toggle of the top bars; follows FullscreenService, also when Ctrl+F11
// changed the window.
class FullscreenToggleButton : public AppIconSquareButton {
    Q_OBJECT
public:
    explicit FullscreenToggleButton(qreal size = 44, QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }

private:
    void follow();

    QString m_iconName;
};

} // namespace vorda
