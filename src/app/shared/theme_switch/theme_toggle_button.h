#pragma once

#include "design/atoms/app_buttons.h"

#include <QCoroTask>

namespace vorda {

class ThemeModeIcon;

// The theme toggle of the top bars: the sun or moon icon of the mode in force. Pressing it
// switches the theme with the reveal from the button's centre and saves the new mode in
// Keys.isDarkThemeMode.
class ThemeToggleButton : public AppIconSquareButton {
    Q_OBJECT
public:
    explicit ThemeToggleButton(qreal size = 44, bool coloured = false, QWidget *parent = nullptr);

    ThemeModeIcon *modeIcon() const { return m_icon; }
    // What a press runs.
    QCoro::Task<void> switchTheme();

private:
    void follow();

    bool m_coloured;
    ThemeModeIcon *m_icon;
};

} // namespace vorda
