#pragma once

#include "app/core/keyboard/keyboard.h"
#include "design/atoms/app_control.h"
#include "design/theme/app_palette.h"

#include <QPointer>

#include <optional>

namespace vorda {

// The application's older filled button: 38 high, radius 8, white "Inter" 16/600 label
// prefixed by its hot key ("ESC - FECHAR") when the hot-key map names one. Without a label
// it shows its child, or "Botão".
class AppButton : public AppControl
{
    Q_OBJECT

public:

    explicit AppButton(Action onPressed = {}, std::optional<Keyboard> hotKey = std::nullopt,
                       const std::optional<QString> &label = std::nullopt, QWidget *child = nullptr,
                       std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    // The text shown: the hot-key prefix and the label, or "Botão"; empty when a child is
    // shown instead.
    QString text() const;
    QColor color() const { return m_color.value_or(AppPalette::primaryLight()); }
    QWidget *child() const { return m_child; }
    // Drawn the same with or without an action; without one a press does nothing.
    bool isActive() const override { return isEnabled(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    std::optional<QColor> rippleColor() const override { return standardRippleColor(); }
    QPainterPath inkShape() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TextStyle labelStyle() const;

    std::optional<Keyboard> m_hotKey;
    std::optional<QString> m_label;
    QPointer<QWidget> m_child;
    std::optional<QColor> m_color;
};

} // namespace vorda
