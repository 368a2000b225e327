/*
 * Builds the text styles, field captions and summary rows of the checkout screens, and works out
 * which function keys are left for payment titles. The styles go through one helper that fixes the
 * font family and take the theme as an argument. The widgets pass them to lineText as functions,
 * so an absent colour is resolved from the theme given at that moment. The key list reads the
 * current bindings from the global notifier and keeps nothing between calls.
 */
#include "app/modules/checkout/finish_styles.h"

#include "app/core/keyboard/keyboard.h"
#include "app/core/state/global_notifier.h"
#include "design/atoms/badges.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace vorda {

namespace {

TextStyle inter(const QColor &color, qreal size, int weight, qreal height)
{
    TextStyle style;
    style.family = QStringLiteral("Inter");
    style.color = color;
    style.size = size;
    style.weight = weight;
    style.height = height;
    return style;
}

} // namespace

TextStyle FinishStyles::rowTitle(const TavroThemeContext &theme, std::optional<qreal> size)
{
    return inter(theme.colors().onSurface, size.value_or(14), 600, 1.2);
}

// An absent colour comes from the theme passed in, so it can differ between themes; a given colour
// stays the same in both.
TextStyle FinishStyles::money(const TavroThemeContext &theme, std::optional<QColor> color, std::optional<qreal> size,
                              std::optional<int> weight)
{
    return inter(color.value_or(theme.colors().onSurface), size.value_or(14), weight.value_or(600), 1.2);
}

TextStyle FinishStyles::hint(const TavroThemeContext &theme, std::optional<QColor> color, std::optional<qreal> size)
{
    return inter(color.value_or(theme.textMuted()), size.value_or(12.5), 500, 1.3);
}

TextStyle FinishStyles::overline(const TavroThemeContext &theme)
{
    return inter(theme.textMuted(), 11, 600, 1.2).withLetterSpacing(0.4);
}

TextStyle FinishStyles::cardTitle(const TavroThemeContext &theme)
{
    return inter(theme.colors().onSurface, 15, 700, 1.2);
}

FieldLabel::FieldLabel(const QString &text, StatusBadge *badge, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 6);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The capitals are in the text itself, not in the style, so code that reads the widget's text
    // gets them too.
    m_text = lineText(text.toUpper(), [](const TavroThemeContext &t) { return FinishStyles::overline(t); }, this);
    row->addWidget(m_text, 1);
    if (badge) {
        badge->setParent(this);
        row->addWidget(badge, 0, Qt::AlignVCenter);
    }
    column->addLayout(row);
}

QString FieldLabel::shownText() const
{
    return m_text->shownLines().join(QLatin1Char('\n'));
}

// Only onTap is moved out of the options; the other fields are still read below.
SummaryLine::SummaryLine(const QString &label, const QString &value, Options options, QWidget *parent)
    : QWidget(parent), m_onTap(std::move(options.onTap))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(0);
    // The style function can run after this constructor has returned, so it captures copies of the
    // option values and not the options themselves.
    const std::optional<QColor> labelColor = options.labelColor;
    const int labelWeight = options.labelWeight;
    m_label = lineText(label, [labelColor, labelWeight](const TavroThemeContext &t) {
        return inter(labelColor.value_or(t.textSecondary()), 13.5, labelWeight, 1.2);
    }, this);
    row->addWidget(m_label, 1);
    if (options.keyBadge) {
        options.keyBadge->setParent(this);
        row->addSpacing(6);
        row->addWidget(options.keyBadge, 0, Qt::AlignVCenter);
    }
    row->addSpacing(8);
    const std::optional<QColor> valueColor = options.valueColor;
    const qreal valueSize = options.valueSize;
    const int valueWeight = options.valueWeight;
    m_value = lineText(value, [valueColor, valueSize, valueWeight](const TavroThemeContext &t) {
        return FinishStyles::money(t, valueColor, valueSize, valueWeight);
    }, this);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Label and value have the same stretch, so neither has priority when the row is narrow.
    row->addWidget(m_value, 1, Qt::AlignRight);
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void SummaryLine::setValue(const QString &value)
{
    m_value->setText(value);
}

void SummaryLine::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press makes this row receive the matching release. Without a tap action the
    // press goes to the base class, which lets it reach the parent.
    if (m_onTap && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void SummaryLine::mouseReleaseEvent(QMouseEvent *event)
{
    // The tap counts on release and only inside the row, so dragging off it before letting go
    // cancels the tap.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        m_onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

std::vector<int> availableTitleKeys()
{
    std::vector<int> keys{Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6,
                          Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F11, Qt::Key_F12};
    const GlobalNotifier &notifier = globalNotifier();
    // A key bound to one of these actions is dropped and the order of the rest stays. With
    // finishing on F2 and the discount on F5 the list starts F3, F4, F6. A binding outside the
    // list, or one already removed, changes nothing.
    for (const Keyboard action :
         {Keyboard::finishPayment, Keyboard::changeCustomer, Keyboard::selectDiscount, Keyboard::selectPayments}) {
        const int bound = notifier.getKeyboardKey(action);
        std::erase(keys, bound);
    }
    return keys;
}

} // namespace vorda
