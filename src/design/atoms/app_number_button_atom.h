#pragma once

#include "design/atoms/app_control.h"

namespace vorda {

// One key of an on-screen keypad. Without an action it is disabled.
class AppNumberButtonAtom : public AppControl
{
    Q_OBJECT

public:
    explicit AppNumberButtonAtom(const QString &label, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    void setIcon(const AppIcon &icon);
    AppIcon icon() const { return m_icon; }
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }
    void setFontSize(qreal size);

    // What the key draws, for tests and the gallery.
    QColor foreground() const;
    QColor background() const;
    // Size of the label (70 % on a muted key) or of the icon (always 22).
    qreal contentSize() const;
    bool castsShadow() const { return isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    std::optional<QColor> rippleColor() const override;

private:
    QString m_label;
    AppIcon m_icon;
    bool m_muted = false;
    qreal m_fontSize = 22;
};

} // namespace vorda
