#pragma once

#include "design/atoms/app_control.h"
#include "design/theme/tavro_theme_context.h"

#include <QWidget>

#include <functional>

namespace vorda {

// An icon alone, in a colour read from the theme where it sits at every draw, so it
// follows a live switch of the theme mode: the muted text colour unless told otherwise.
// Its box is the icon's size; it takes no mouse events.
class ThemedIcon : public QWidget {
    Q_OBJECT
public:
    using ColorFunction = std::function<QColor(const TavroThemeContext &)>;

    ThemedIcon(AppIcon icon, qreal size, QWidget *parent = nullptr);
    ThemedIcon(AppIcon icon, qreal size, ColorFunction color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    qreal m_size;
    ColorFunction m_color;
};

} // namespace vorda
