#pragma once

#include "design/atoms/app_control.h"

#include <optional>

namespace vorda {

namespace detail {

// The two footer buttons of the dialogs share their layout: icon, label, key badge.
class DialogButton : public AppControl
{
    Q_OBJECT

public:
    DialogButton(bool filled, const QString &label, Action onPressed, const AppIcon &icon,
                 std::optional<QColor> color, const QString &shortcutLabel, bool compact,
                 QWidget *parent);

    QString label() const { return m_label; }
    QString pressLabel() const override { return m_label; }
    QString shortcutLabel() const { return m_shortcut; }
    AppIcon icon() const { return m_icon; }
    bool isCompact() const { return m_compact; }
    // Without an action the button is disabled.
    void setAction(Action action);

    struct Look
    {
        QColor background;
        QColor foreground;
        QColor border; // invalid: none
    };
    Look look() const;
    bool badgeOnDark() const { return m_filled && isEnabled(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // The press ripple in the button's own foreground.
    std::optional<QColor> rippleColor() const override;
    QPainterPath inkShape() const override;

private:
    qreal cornerRadius() const;
    TextStyle labelStyle() const;
    qreal padH() const;
    qreal padV() const;
    qreal contentWidth() const;

    bool m_filled;
    QString m_label;
    AppIcon m_icon;
    std::optional<QColor> m_color;
    QString m_shortcut;
    bool m_compact;
};

} // namespace detail

// The filled main button of a dialog footer ("Confirmar" with its ENTER badge).
class AppDialogPrimaryButton : public detail::DialogButton
{
    Q_OBJECT

public:
    explicit AppDialogPrimaryButton(const QString &label, Action onPressed = {},
                                    const AppIcon &icon = {}, std::optional<QColor> color = {},
                                    const QString &shortcutLabel = {}, bool compact = false,
                                    QWidget *parent = nullptr);
};

// The outlined second button of a dialog footer ("Cancelar" with its ESC badge).
class AppDialogSecondaryButton : public detail::DialogButton
{
    Q_OBJECT

public:
    explicit AppDialogSecondaryButton(const QString &label, Action onPressed = {},
                                      const AppIcon &icon = {}, const QString &shortcutLabel = {},
                                      bool compact = false, QWidget *parent = nullptr);
};

} // namespace vorda
