/*
 * Draws a filled button whose content is either one line of text or a child widget, and sizes it
 * to that content. text() decides what is written, and sizeHint() and paintEvent() both use it
 * with labelStyle(), so the width measured is the width drawn. The hot-key prefix is looked up on
 * each call and not stored, so a change in the key map needs only a new layout and a repaint.
 */
#include "app/shared/widgets/app_button.h"

#include "app/core/state/global_notifier.h"

#include <QPainter>

#include <cmath>

namespace vorda {

namespace {
constexpr qreal kHeight = 38;
constexpr qreal kPad = 10;
constexpr qreal kRadius = 8;
} // namespace

AppButton::AppButton(Action onPressed, std::optional<Keyboard> hotKey,
                     const std::optional<QString> &label, QWidget *child,
                     std::optional<QColor> color, QWidget *parent)
    : AppControl(parent)
    , m_hotKey(hotKey)
    , m_label(label)
    , m_child(child)
    , m_color(color)
{
    setObjectName(QStringLiteral("appButton"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedHeight(int(kHeight));
    // A label wins over the child: the child is then hidden and keeps the parent it came with.
    if (m_child && !m_label)
        m_child->setParent(this);
    else if (m_child)
        m_child->hide();
    setOnPressed(std::move(onPressed));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text());
    // The prefix follows the hot-key map, which sign-in fills and sign-out empties.
    connect(&globalNotifier(), &GlobalNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

QString AppButton::text() const
{
    if (!m_label)
        return m_child ? QString() : QStringLiteral("Botão");
    QString prefix;
    if (m_hotKey) {
        const std::optional<QString> name = globalNotifier().getKeyboardKeyName(*m_hotKey);
        // At most three letters, in capitals: a key named "Escape" with the label "FECHAR" gives
        // "ESC - FECHAR". A missing or empty name leaves the bare label.
        if (name && !name->isEmpty())
            prefix = name->left(3).toUpper() + QStringLiteral(" - ");
    }
    return prefix + *m_label;
}

TextStyle AppButton::labelStyle() const
{
    TextStyle s;
    s.family = QStringLiteral("Inter");
    s.size = 16;
    s.weight = 600;
    s.color = Qt::white;
    return s;
}

QSize AppButton::sizeHint() const
{
    qreal content = 0;
    if (m_label || !m_child)
        content = paint::textWidth(labelStyle(), text());
    else
        content = m_child->sizeHint().width();
    // Rounded up so that a fraction of a pixel does not cut the text: a content width of 70.3
    // gives 70.3 + 20 = 90.3, so 91.
    return QSize(int(std::ceil(content + 2 * kPad)), int(kHeight));
}

void AppButton::resizeEvent(QResizeEvent *)
{
    if (m_child && !m_label) {
        // The child gets its hinted size, cut down to the button's where that is smaller.
        const QSize hint = m_child->sizeHint().boundedTo(size());
        QRect placed(QPoint(), hint);
        placed.moveCenter(rect().center());
        m_child->setGeometry(placed);
    }
}

QPainterPath AppButton::inkShape() const
{
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    return shape;
}

void AppButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::box(p, rect(), kRadius, color());
    // The veil goes over the fill but under the label, so hovering lightens only the background.
    if (isHovered())
        paint::box(p, rect(), kRadius, withOpacity(Qt::white, 0.08));
    paintFocusRing(p, kRadius);
    if (m_label || !m_child)
        paint::textLine(p, QRectF(rect()).adjusted(kPad, 0, -kPad, 0), labelStyle(), text(),
                        Qt::AlignHCenter);
}

} // namespace vorda
