#pragma once

#include "design/theme/color_scheme.h"
#include "design/theme/text_theme.h"

#include <QString>

namespace vorda {

// The look of the toolkit's standard controls in one theme, resolved from the scheme.
struct ComponentThemes
{
    // Shared values.
    QColor variant;     // onSurfaceVariant, onSurface when unset
    QColor strongLine;  // field sides, outlined button side, checkbox side, switch track off
    qreal iconSize = 20;

    struct AppBar { QColor background, foreground, bottomBorder; TextStyle title; } appBar;
    struct Card { QColor color, shadow, side; qreal radius = 12; } card;
    struct Drawer { QColor background; qreal radius = 14; } drawer;
    struct Button
    {
        QColor background, foreground, side; // side invalid when none
        qreal minWidth = 52, minHeight = 52, padH = 20, padV = 12, radius = 10;
        TextStyle text;
    } elevatedButton, filledButton, outlinedButton, textButton, iconButton;
    struct Fab { QColor background, foreground; qreal radius = 12; } fab;
    struct Input
    {
        QColor fill, enabledSide, focusedSide, errorSide, disabledSide, iconColor;
        qreal focusedWidth = 1.5, radius = 10, padH = 16, padV = 12;
        TextStyle label, floatingLabel, hint, error;
    } input;
    struct Chip { QColor background, disabled, selected, side; qreal radius = 8, padH = 12, padV = 8; TextStyle label; } chip;
    struct TabBar { TextStyle selected, unselected; QColor indicator; } tabBar;
    struct Dialog { QColor background; qreal radius = 14; TextStyle title, content; } dialog;
    struct BottomSheet { QColor background; qreal radius = 12; } bottomSheet;
    struct SnackBar { QColor background; TextStyle content; qreal radius = 10; } snackBar;
    struct Divider { QColor color; qreal thickness = 1; } divider;
    struct Toggle { QColor thumb, trackOn, trackOff; } switchTheme;
    struct CheckBox { QColor fillOn, fillOff, check, side; qreal radius = 4, sideWidth = 1.5; } checkbox;
    struct Radio { QColor on, off; } radio;
    struct Tooltip { QColor background; TextStyle text; qreal radius = 8, padH = 12, padV = 8; int wakeUpDelayMs = 500; } tooltip;
    struct Menu { QColor color, side; qreal radius = 10; TextStyle text; } menu;
    struct Rail { QColor background, selected, unselected; qreal iconSize = 24; TextStyle label; } navigationRail;
    struct Progress { QColor color, linearTrack, circularTrack; } progress;
    struct Scrollbar { qreal thickness = 6, radius = 8; QColor thumb; } scrollbar;

    static ComponentThemes build(const ColorScheme &scheme, const TextTheme &text);

    // Resolved per state at each draw: only the selected state decides.
    QColor switchTrack(bool selected) const { return selected ? switchTheme.trackOn : switchTheme.trackOff; }
    QColor checkboxFill(bool selected) const { return selected ? checkbox.fillOn : checkbox.fillOff; }
    QColor radioFill(bool selected) const { return selected ? radio.on : radio.off; }

    // The application style sheet that gives Qt's standard widgets these looks.
    QString styleSheet() const;
};

} // namespace vorda
