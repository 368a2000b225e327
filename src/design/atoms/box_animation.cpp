/*
 * Fades a list of colours from one look to the next. drawn() takes the wanted colours and returns
 * those to paint now; a changed list starts a run from 0 to 1, and each step repaints the owner.
 */
#include "design/atoms/box_animation.h"

#include <QVariantAnimation>
#include <QWidget>

namespace vorda {

namespace {
QColor mix(const QColor &a, const QColor &b, qreal t)
{
    const auto at = [t](float x, float y) { return float(x + (y - x) * t); };
    // An invalid colour counts as transparent, so a missing fill or border fades in or out.
    const QColor from = a.isValid() ? a.toRgb() : QColor(Qt::transparent);
    const QColor to = b.isValid() ? b.toRgb() : QColor(Qt::transparent);
    return QColor::fromRgbF(at(from.redF(), to.redF()), at(from.greenF(), to.greenF()), at(from.blueF(), to.blueF()),
                            at(from.alphaF(), to.alphaF()));
}
} // namespace

BoxAnimation::BoxAnimation(QWidget *owner) : QObject(owner), m_owner(owner), m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kDurationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, owner, qOverload<>(&QWidget::update));
}

void BoxAnimation::setDuration(int ms)
{
    m_animation->setDuration(std::max(0, ms));
}

QList<QColor> BoxAnimation::blendNow() const
{
    // Lists of different lengths cannot be paired, so the new look shows at once.
    if (m_animation->state() == QAbstractAnimation::Stopped || m_from.size() != m_to.size())
        return m_to;
    const qreal t = m_animation->currentValue().toReal();
    QList<QColor> out;
    out.reserve(m_to.size());
    for (qsizetype i = 0; i < m_to.size(); ++i)
        out << mix(m_from[i], m_to[i], t);
    return out;
}

QList<QColor> BoxAnimation::drawn(const QList<QColor> &target)
{
    if (!m_started) {
        // The first look is drawn as it is.
        m_started = true;
        m_to = target;
        return target;
    }
    if (target != m_to) {
        // Must come before m_to changes and the run stops, as blendNow() reads both; an
        // interrupted fade then continues from the colours on screen.
        m_from = blendNow();
        m_to = target;
        m_animation->stop();
        if (m_animation->duration() > 0 && m_owner->isVisible())
            m_animation->start();
    }
    return blendNow();
}

} // namespace vorda
