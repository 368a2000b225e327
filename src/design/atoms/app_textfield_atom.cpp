#include "design/atoms/app_textfield_atom.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vorda {

namespace {
constexpr qreal kPadding = 12;
constexpr qreal kRadius = 10;
constexpr qreal kIconSize = 18;
constexpr qreal kIconSlot = 12 + kIconSize + 12;
constexpr qreal kErrorGap = 4;
constexpr qreal kLabelSize = 12;
const QColor kErrorColor = QColor::fromRgba(0xFFDC2626);
} // namespace

namespace detail {

void FieldLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!text().isEmpty())
        selectAll();
    // A click that brings the focus would place the caret and undo the selection.
    m_selectOnPress = event->reason() == Qt::MouseFocusReason;
}

void FieldLineEdit::mousePressEvent(QMouseEvent *event)
{
    Q_EMIT clicked();
    if (m_selectOnPress && event->button() == Qt::LeftButton) {
        m_selectOnPress = false;
        m_holdSelection = true;
        if (!text().isEmpty())
            selectAll();
        event->accept();
        return;
    }
    m_selectOnPress = false;
    QLineEdit::mousePressEvent(event);
}

void FieldLineEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (m_holdSelection) {
        event->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void FieldLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_holdSelection) {
        m_holdSelection = false;
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace detail

AppTextfieldAtom::AppTextfieldAtom(TextController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_editor(new detail::FieldLineEdit(this))
{
    Q_ASSERT(controller);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(m_editor);
    m_editor->setFrame(false);
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_editor->setText(controller->text());

    connect(m_editor, &QLineEdit::textEdited, this, &AppTextfieldAtom::onEdited);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmitted)
            m_onSubmitted(m_editor->text());
    });
    connect(m_editor, &QLineEdit::cursorPositionChanged, this, &AppTextfieldAtom::syncSelectionToController);
    connect(m_editor, &QLineEdit::selectionChanged, this, &AppTextfieldAtom::syncSelectionToController);
    connect(m_editor, &detail::FieldLineEdit::clicked, this, [this] {
        if (m_onTap)
            m_onTap();
    });
    connect(controller, &TextController::changed, this, &AppTextfieldAtom::onControllerChanged);
    m_editor->installEventFilter(this);
    connect(&TavroTheme::instance(), &TavroTheme::changed, this, [this] {
        applyLook();
        update();
    });
    applyLook();
}

void AppTextfieldAtom::setLabel(const QString &label) { m_label = label; applyLook(); updateGeometry(); update(); }
void AppTextfieldAtom::setHint(const QString &hint) { m_hint = hint; applyLook(); update(); }
void AppTextfieldAtom::setFontSize(qreal size) { m_fontSize = size; applyLook(); updateGeometry(); }
void AppTextfieldAtom::setFontWeight(int weight) { m_fontWeight = weight; applyLook(); }
void AppTextfieldAtom::setOnSubmitted(std::function<void(const QString &)> a) { m_onSubmitted = std::move(a); }
void AppTextfieldAtom::setOnChanged(std::function<void(const QString &)> a) { m_onChanged = std::move(a); }
void AppTextfieldAtom::setValidator(Validator v) { m_validator = std::move(v); }
void AppTextfieldAtom::setInputFormatters(TextInputFormatters f) { m_formatters = std::move(f); }
void AppTextfieldAtom::setOnTap(Action a) { m_onTap = std::move(a); }
void AppTextfieldAtom::setOnTapOutside(Action a) { m_onTapOutside = std::move(a); }
void AppTextfieldAtom::setAutofocus(bool autofocus) { m_autofocus = autofocus; }
void AppTextfieldAtom::setTextAlign(Qt::Alignment align) { m_editor->setAlignment(align | Qt::AlignVCenter); }
void AppTextfieldAtom::setPrefixIcon(const AppIcon &icon) { m_prefixIcon = icon; layoutEditor(); update(); }
void AppTextfieldAtom::setFillColor(std::optional<QColor> color) { m_fillColor = color; update(); }
void AppTextfieldAtom::setBordered(bool bordered) { m_bordered = bordered; update(); }
void AppTextfieldAtom::setBorderColor(std::optional<QColor> color) { m_borderColor = color; update(); }

void AppTextfieldAtom::setKeyboardType(KeyboardType type)
{
    m_keyboardType = type;
    m_editor->setInputMethodHints(type == KeyboardType::Text ? Qt::ImhNone
                                  : type == KeyboardType::Number ? Qt::ImhFormattedNumbersOnly
                                                                 : Qt::ImhDialableCharactersOnly);
}

void AppTextfieldAtom::setPrefixText(const QString &text, std::optional<TextStyle> style)
{
    m_prefixText = text;
    m_prefixStyle = std::move(style);
    layoutEditor();
    update();
}

void AppTextfieldAtom::setFloatingLabelBehavior(LabelBehavior behavior)
{
    m_labelBehavior = behavior;
    applyLook();
    update();
}

void AppTextfieldAtom::setFieldEnabled(bool enabled)
{
    setEnabled(enabled);
}

TextStyle AppTextfieldAtom::typedStyle() const
{
    TextStyle s;
    s.size = m_fontSize;
    s.weight = m_fontWeight;
    s.color = theme().colors().onSurface;
    return s;
}

bool AppTextfieldAtom::labelFloated() const
{
    if (m_label.isEmpty())
        return false;
    return m_labelBehavior == LabelBehavior::Always || m_editor->hasFocus() || !m_editor->text().isEmpty();
}

void AppTextfieldAtom::applyLook()
{
    const TavroThemeContext t = theme();
    const ColorScheme &s = t.colors();
    m_editor->setFont(typedStyle().font());
    QPalette p = m_editor->palette();
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Highlight, withOpacity(s.primary, 0.35));
    p.setColor(QPalette::HighlightedText, s.onSurface);
    p.setColor(QPalette::PlaceholderText, withOpacity(ColorScheme::orElse(s.onSurfaceVariant, s.onSurface), 0.7));
    p.setColor(QPalette::Disabled, QPalette::Text, t.disabledForeground());
    m_editor->setPalette(p);
    // The application style sheet styles line edits; this one is bare inside our box.
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; margin: 0; }"));
    // The hint shows while the field is empty and the label is out of the way.
    m_editor->setPlaceholderText(m_label.isEmpty() || labelFloated() ? m_hint : QString());
    layoutEditor();
}

qreal AppTextfieldAtom::prefixWidth() const
{
    qreal w = 0;
    if (!m_prefixText.isEmpty()) {
        const TextStyle style = m_prefixStyle.value_or(typedStyle().withColor(theme().colors().onSurfaceVariant));
        w += paint::textWidth(style, m_prefixText);
    }
    return w;
}

qreal AppTextfieldAtom::boxHeight() const
{
    const qreal line = std::ceil(QFontMetricsF(typedStyle().font()).height());
    return std::max<qreal>(line + 2 * kPadding, 40);
}

QSize AppTextfieldAtom::sizeHint() const
{
    qreal h = boxHeight() + (m_label.isEmpty() ? 0 : kLabelSize / 2);
    if (m_error)
        h += kErrorGap + std::ceil(QFontMetricsF(makeFont(kAppFontFamily, 12, 400)).height());
    return QSize(240, int(std::ceil(h)));
}

QSize AppTextfieldAtom::minimumSizeHint() const
{
    return QSize(80, sizeHint().height());
}

void AppTextfieldAtom::layoutEditor()
{
    const qreal top = m_label.isEmpty() ? 0 : kLabelSize / 2;
    const QRectF box(0, top, width(), boxHeight());
    qreal left = box.left() + (m_prefixIcon.isNull() ? kPadding : kIconSlot) + prefixWidth();
    const QRectF editorRect(left, box.top() + kPadding - 2, box.right() - kPadding - left,
                            box.height() - 2 * kPadding + 4);
    m_editor->setGeometry(editorRect.toRect());
}

void AppTextfieldAtom::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutEditor();
}

void AppTextfieldAtom::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_autofocus && !m_autofocusDone) {
        m_autofocusDone = true;
        m_editor->setFocus(Qt::OtherFocusReason);
    }
}

void AppTextfieldAtom::mousePressEvent(QMouseEvent *event)
{
    // A click on the padding around the editor focuses the field as well.
    if (isEnabled() && !m_editor->hasFocus())
        m_editor->setFocus(Qt::MouseFocusReason);
    if (m_onTap)
        m_onTap();
    event->accept();
}

void AppTextfieldAtom::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

bool AppTextfieldAtom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn) {
            qApp->installEventFilter(this);
            applyLook();
            update();
        } else if (event->type() == QEvent::FocusOut) {
            qApp->removeEventFilter(this);
            applyLook();
            update();
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && m_onTapOutside && m_editor->hasFocus()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint local = mapFromGlobal(mouse->globalPosition().toPoint());
        if (!rect().contains(local) && watched->isWidgetType())
            m_onTapOutside();
    }
    return false;
}

void AppTextfieldAtom::onEdited(const QString &text)
{
    if (!m_controller)
        return;
    TextEditingValue next{text, m_editor->selectionStart() >= 0 ? m_editor->selectionStart() : m_editor->cursorPosition(),
                          m_editor->selectionStart() >= 0 ? m_editor->selectionEnd() : m_editor->cursorPosition()};
    TextEditingValue old = m_controller->value();
    for (const TextInputFormatterPtr &formatter : m_formatters) {
        if (formatter)
            next = formatter->formatEditUpdate(old, next);
    }
    m_syncing = true;
    if (m_editor->text() != next.text)
        m_editor->setText(next.text);
    if (next.selectionIsValid()) {
        if (next.selectionIsCollapsed())
            m_editor->setCursorPosition(next.selectionEnd);
        else
            m_editor->setSelection(next.selectionStart, next.selectionEnd - next.selectionStart);
    }
    m_controller->setValue(next);
    m_syncing = false;
    m_interacted = true;
    if (m_onChanged)
        m_onChanged(next.text);
    if (m_validator) {
        m_error = m_validator(next.text);
        if (m_error && m_error->isEmpty())
            m_error.reset();
        updateGeometry();
    }
    applyLook();
    update();
}

void AppTextfieldAtom::onControllerChanged()
{
    if (m_syncing || !m_controller)
        return;
    m_syncing = true;
    const TextEditingValue &v = m_controller->value();
    if (m_editor->text() != v.text)
        m_editor->setText(v.text);
    if (v.selectionIsValid()) {
        if (v.selectionIsCollapsed())
            m_editor->setCursorPosition(v.selectionEnd);
        else
            m_editor->setSelection(v.selectionStart, v.selectionEnd - v.selectionStart);
    }
    m_syncing = false;
    if (m_interacted && m_validator) {
        m_error = m_validator(v.text);
        if (m_error && m_error->isEmpty())
            m_error.reset();
        updateGeometry();
    }
    applyLook();
    update();
}

void AppTextfieldAtom::syncSelectionToController()
{
    if (m_syncing || !m_controller || m_controller->text() != m_editor->text())
        return;
    m_syncing = true;
    if (m_editor->hasSelectedText())
        m_controller->setSelection(m_editor->selectionStart(), m_editor->selectionEnd());
    else
        m_controller->setSelection(m_editor->cursorPosition(), m_editor->cursorPosition());
    m_syncing = false;
}

bool AppTextfieldAtom::validate()
{
    m_interacted = true;
    m_error.reset();
    if (m_validator) {
        m_error = m_validator(m_editor->text());
        if (m_error && m_error->isEmpty())
            m_error.reset();
    }
    updateGeometry();
    update();
    return !m_error;
}

QColor AppTextfieldAtom::fillColor() const
{
    return m_fillColor.value_or(theme().fieldColor());
}

QColor AppTextfieldAtom::iconColor() const
{
    const ColorScheme &s = theme().colors();
    return ColorScheme::orElse(s.onSurfaceVariant, s.onSurface);
}

std::pair<qreal, QColor> AppTextfieldAtom::border() const
{
    const TavroThemeContext t = theme();
    const bool focused = m_editor->hasFocus();
    if (m_error)
        return {focused ? 2.0 : 1.0, kErrorColor};
    if (!m_bordered)
        return {1.0, QColor(Qt::transparent)};
    if (!isEnabled())
        return {1.0, withOpacity(t.colors().outline, 0.3)};
    if (focused)
        return {2.0, m_borderColor.value_or(t.colors().primary)};
    return {1.0, m_borderColor.value_or(withOpacity(t.colors().outline, t.isDarkTheme() ? 0.6 : 1.0))};
}

void AppTextfieldAtom::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal top = m_label.isEmpty() ? 0 : kLabelSize / 2;
    const QRectF box(0, top, width(), boxHeight());
    const auto [borderWidth, borderColor] = border();

    paint::box(painter, box, kRadius, fillColor());

    const bool floated = labelFloated();
    QRectF labelGap;
    TextStyle labelStyle = t.textStyles().bodyMedium.withColor(t.colors().onSurfaceVariant);
    if (floated) {
        labelStyle = labelStyle.withSize(kLabelSize).withWeight(600).withColor(t.colors().primary);
        if (m_error)
            labelStyle.color = kErrorColor;
        const qreal w = paint::textWidth(labelStyle, m_label);
        labelGap = QRectF(box.left() + kPadding - 4, box.top() - kLabelSize / 2 - 1, w + 8, kLabelSize + 2);
    }

    if (borderColor.alpha() > 0) {
        painter.save();
        if (floated) {
            // The floated label sits on the border line, which opens around it.
            QPainterPath clip;
            clip.addRect(rect());
            QPainterPath gap;
            gap.addRect(labelGap);
            painter.setClipPath(clip.subtracted(gap));
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(borderColor, borderWidth));
        const qreal half = borderWidth / 2;
        painter.drawRoundedRect(box.adjusted(half, half, -half, -half), kRadius - half, kRadius - half);
        painter.restore();
    }

    qreal x = box.left() + kPadding;
    if (!m_prefixIcon.isNull()) {
        const QRectF slot(box.left() + 12, box.center().y() - 11, kIconSize, 22);
        paint::icon(painter, slot, m_prefixIcon, kIconSize, isEnabled() ? iconColor() : t.disabledForeground());
        x = box.left() + kIconSlot;
    }
    if (!m_prefixText.isEmpty() && (floated || m_label.isEmpty() || !m_editor->text().isEmpty())) {
        const TextStyle style = m_prefixStyle.value_or(typedStyle().withColor(t.colors().onSurfaceVariant));
        paint::textLine(painter, QRectF(x, m_editor->geometry().top(), prefixWidth() + 1, m_editor->height()),
                        style, m_prefixText);
    }

    if (!m_label.isEmpty()) {
        if (floated) {
            paint::textLine(painter, labelGap.adjusted(4, 0, 0, 0), labelStyle, m_label);
        } else {
            paint::textLine(painter, QRectF(x, m_editor->geometry().top(), box.right() - x - kPadding,
                                            m_editor->height()),
                            labelStyle.withSize(m_fontSize), m_label);
        }
    }

    if (m_error) {
        TextStyle errorStyle = t.textStyles().bodySmall.withColor(kErrorColor);
        paint::textLine(painter, QRectF(kPadding, box.bottom() + kErrorGap, width() - 2 * kPadding,
                                        errorStyle.lineHeight()),
                        errorStyle, *m_error);
    }
}

} // namespace vorda
