/*
 * Shows a centred message for a place with nothing in it. The constructor builds it all: an outer
 * column whose two stretches centre an inner widget vertically, and in that widget the circle, the
 * title and whichever of message and action were given. The circle paints itself from the theme,
 * tinted when a colour is set. The options are kept afterwards because the size getters in the
 * header work from them.
 */
#include "design/molecules/empty_state_view.h"

#include "design/atoms/app_control.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vorda {

namespace {
class IconCircle : public QWidget
{
public:
    IconCircle(const AppIcon &icon, qreal iconSize, std::optional<QColor> color, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_iconSize(iconSize), m_color(color)
    {
        // Leaves 14 around the nominal icon size on each side: 48 gives a circle of 76. A
        // fractional size is rounded up here, while circleDiameter() returns it unrounded.
        const int d = int(std::ceil(iconSize + 28));
        setFixedSize(d, d);
        followThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        const bool dark = t.isDarkTheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Background and glyph choose on the same condition and the same dark flag, so they stay a
        // matching pair: both tinted from the colour, or both neutral. Change them together.
        p.setBrush(m_color ? AppPalette::softBg(*m_color, dark) : t.panelColorStrong());
        p.drawEllipse(QRectF(rect()));
        // The glyph is drawn at 0.9 of the nominal size, 43.2 for 48; iconGlyphSize() repeats this
        // factor and has to follow it.
        paint::icon(p, rect(), m_icon, 0.9 * m_iconSize,
                    m_color ? AppPalette::softText(*m_color, dark) : t.textMuted());
    }

private:
    AppIcon m_icon;
    qreal m_iconSize;
    std::optional<QColor> m_color;
};
} // namespace

EmptyStateView::EmptyStateView(const AppIcon &icon, const QString &title, Options options,
                               QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("emptyStateView"));
    const bool compact = options.compact;
    auto *outer = new QVBoxLayout(this);
    const int pad = compact ? 20 : 24;
    outer->setContentsMargins(pad, pad, pad, pad);
    outer->addStretch(1);
    auto *inner = new QWidget(this);
    inner->setMaximumWidth(420);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    // Gaps are added by hand, so a missing message or action leaves no empty space behind.
    column->setSpacing(0);
    m_circle = new IconCircle(icon, options.iconSize, options.color, inner);
    column->addWidget(m_circle, 0, Qt::AlignHCenter);
    column->addSpacing(compact ? 12 : 16);
    // Takes compact by value, so the style function holds no reference to the constructor's local.
    m_title = new ThemedText(title, [compact](const TavroThemeContext &t) {
        return (compact ? t.textStyles().titleSmall : t.textStyles().titleMedium)
            .withWeight(700)
            .withColor(t.colors().onSurface);
    }, inner);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    if (options.message) {
        column->addSpacing(4);
        m_message = new ThemedText(*options.message, [compact](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withSize(compact ? 12 : 13).withColor(t.textMuted());
        }, inner);
        m_message->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_message);
    }
    if (options.action) {
        column->addSpacing(16);
        // Adding the action to the column makes it a child of the inner widget, which then owns
        // it.
        column->addWidget(options.action, 0, Qt::AlignHCenter);
    }
    outer->addWidget(inner, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

QString EmptyStateView::title() const { return m_title->text(); }
// A null string stands for a view without a message.
QString EmptyStateView::message() const { return m_message ? m_message->text() : QString(); }

} // namespace vorda
