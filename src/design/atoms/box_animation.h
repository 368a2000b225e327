#pragma once

#include <QColor>
#include <QList>
#include <QObject>

class QVariantAnimation;
class QWidget;

namespace vorda {

// Moves a control's box (its colours, border and shadow) smoothly to a new look over
// 200 ms, as the design's controls that animate their box do. The control asks at each
// paint for the colours to draw, giving the look its state calls for now; a change of that
// look starts the move from whatever is drawn at that moment.
class BoxAnimation : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDurationMs = 200;

    explicit BoxAnimation(QWidget *owner);

    // 0 jumps to every new look at once.
    void setDuration(int ms);
    // The colours to draw now on the way to target (one list per look, same order always).
    QList<QColor> drawn(const QList<QColor> &target);
    QVariantAnimation *animation() const { return m_animation; }

private:
    QList<QColor> blendNow() const;

    QWidget *m_owner;
    QVariantAnimation *m_animation;
    QList<QColor> m_from;
    QList<QColor> m_to;
    bool m_started = false;
};

} // namespace vorda
