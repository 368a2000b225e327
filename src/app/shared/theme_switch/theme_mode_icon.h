#pragma once

#include <QObject>

class QPainter;
class QRectF;
class QColor;
class QVariantAnimation;

namespace vorda {

// The sun (dark theme in force) or moon (light theme) icon; a change of the flag turns,
// fades and grows the incoming icon in over 320 ms while the outgoing one leaves.
class ThemeModeIcon : public QObject {
    Q_OBJECT
public:
    explicit ThemeModeIcon(bool dark, QObject *parent = nullptr);

    bool isDark() const { return m_dark; }
    void setDark(bool dark);
    bool isAnimating() const;
    // The ligature of the icon shown for the flag.
    static QString iconName(bool dark);

    void paint(QPainter &painter, const QRectF &rect, qreal size, const QColor &color) const;

Q_SIGNALS:
    // Repaint: a frame of the animation or a new flag.
    void updated();

private:
    bool m_dark;
    bool m_previous;
    QVariantAnimation *m_animation;
};

} // namespace vorda
