#pragma once

#include "design/theme/tavro_theme_context.h"

#include <optional>

namespace vorda {

// Floating panels live in the navigator, outside the screen that opened them; they draw
// in the theme of the place they were opened from.

// The fixed mode of the nearest ThemeScope around widget; none when it follows the
// app-wide mode.
std::optional<bool> capturedThemeMode(const QWidget *widget);

// A ThemeScope that paints nothing of its own: it only carries the captured mode to the
// panel inside it.
class CapturedThemeScope : public ThemeScope
{
    Q_OBJECT
public:
    explicit CapturedThemeScope(bool dark, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Wraps content in a CapturedThemeScope when mode is set; gives the outermost widget.
// The wrapper lays the content out over its whole area.
QWidget *wrapInCapturedTheme(QWidget *content, std::optional<bool> mode);

} // namespace vorda
