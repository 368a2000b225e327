/*
 * Builds a themed form field from a bare text editor and a painted frame with label, icon, prefix
 * and error line. An edit travels from the editor through onEdited(), where formatters may rewrite
 * it, into the controller and then to the change action and validator; a change made on the
 * controller comes back through onControllerChanged(). m_syncing is raised during either transfer
 * so that the signals it causes do not start another. The wrapped line count sets the height of
 * the box, and layoutEditor() places the editor inside the same box that paintEvent() draws.
 */
#include "design/atoms/app_textfield_atom.h"
#include "design/theme/app_palette.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>

namespace vorda {

namespace {
constexpr qreal kPadding = 12;
constexpr qreal kRadius = 10;
constexpr qreal kIconSize = 18;
// Comes to 42: with an icon the text starts there instead of at kPadding.
constexpr qreal kIconSlot = 12 + kIconSize + 12;
constexpr qreal kErrorGap = 4;
constexpr qreal kLabelSize = 12;
} // namespace

namespace detail {

// Margins, frame and scroll bars are removed so that the editor's rectangle holds nothing but text
// lines; the field computes its geometry from that. Tab moves the focus on instead of typing a
// tab.
FieldTextEdit::FieldTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// Qt separates paragraphs in a selection with U+2029, which callers would not recognise as a line
// break.
QString FieldTextEdit::selectedText() const
{
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void FieldTextEdit::setSelection(int start, int end)
{
    // characterCount() includes the closing paragraph separator, so "abc" counts 4 and its last
    // caret position is 3. Positions beyond that are clamped: 1 to 10 selects "bc". An end before
    // the start is allowed and puts the caret at the front of the selection.
    const int size = document()->characterCount() - 1;
    QTextCursor cursor(document());
    cursor.setPosition(std::clamp(start, 0, size));
    cursor.setPosition(std::clamp(end, 0, size), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void FieldTextEdit::setSingleLine(bool single)
{
    m_singleLine = single;
    setLineWrapMode(single ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

// Counts rows as drawn, not paragraphs. A one-row paragraph, an empty one and one wrapped onto two
// rows give 1 + 1 + 2 = 4. The result is at least 1, so an empty field keeps the height of a line.
int FieldTextEdit::visualLineCount() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        blockBoundingRect(block); // lays the block out at the current width
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    return std::max(lines, 1);
}

qreal FieldTextEdit::lineHeight() const
{
    const QTextBlock first = document()->firstBlock();
    if (first.isValid()) {
        blockBoundingRect(first);
        if (first.layout() && first.layout()->lineCount() > 0)
            return first.layout()->lineAt(0).height();
    }
    return QFontMetricsF(font()).height();
}

void FieldTextEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    if (!document()->isEmpty())
        selectAll();
    // A click that brings the focus would place the caret and undo the selection.
    m_selectOnPress = event->reason() == Qt::MouseFocusReason;
}

bool FieldTextEdit::breaksLine(const QKeyEvent *event) const
{
    if (m_singleLine)
        return false;
    // Shift+Enter breaks the line of a wrapping field whose Enter submits; Ctrl+Enter
    // submits one whose Enter breaks the line.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ShiftModifier)
        return true;
    if (mods == Qt::ControlModifier)
        return false;
    return m_enterBreaksLine;
}

bool FieldTextEdit::event(QEvent *event)
{
    // An Enter that submits is not the editor's own: a hot key bound to it (the dialog's
    // confirm) takes it first, wherever the focus is; unbound, it comes back here as a key
    // press and submits the field.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !breaksLine(key)) {
            // Ignoring the event leaves the key free for a shortcut, and returning true keeps
            // QPlainTextEdit from claiming it in its own handling.
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void FieldTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (breaksLine(event)) {
            textCursor().insertText(QStringLiteral("\n"));
            ensureCursorVisible();
        } else {
            Q_EMIT submitted();
        }
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// The press that brought the focus selects everything and is swallowed, and m_holdSelection then
// swallows the moves and the release that belong to it, so a slight drag does not shrink the
// selection. The next press places the caret as usual. clicked() goes out first, so the tap action
// also runs for a swallowed press.
void FieldTextEdit::mousePressEvent(QMouseEvent *event)
{
    Q_EMIT clicked();
    if (m_selectOnPress && event->button() == Qt::LeftButton) {
        m_selectOnPress = false;
        m_holdSelection = true;
        if (!document()->isEmpty())
            selectAll();
        event->accept();
        return;
    }
    m_selectOnPress = false;
    QPlainTextEdit::mousePressEvent(event);
}

void FieldTextEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (m_holdSelection) {
        event->accept();
        return;
    }
    QPlainTextEdit::mouseMoveEvent(event);
}

void FieldTextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_holdSelection) {
        m_holdSelection = false;
        event->accept();
        return;
    }
    QPlainTextEdit::mouseReleaseEvent(event);
}

} // namespace detail

// The controller must not be null. Its text is loaded before textChanged is connected, so the
// initial text does not count as an edit: no formatter, change action or validator runs for it.
// setMaxLines() comes last because it passes the wrap mode to the editor and counts the lines.
AppTextfieldAtom::AppTextfieldAtom(TextController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_editor(new detail::FieldTextEdit(this))
{
    Q_ASSERT(controller);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusProxy(m_editor);
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_editor->setPlainText(controller->text());

    // Text set under m_syncing is not an edit, but it can still change the number of lines.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_syncing)
            onEdited(m_editor->text());
        updateLines();
    });
    connect(m_editor, &detail::FieldTextEdit::submitted, this, [this] {
        const QString text = m_editor->text();
        if (m_onSubmitted)
            m_onSubmitted(text);
        // The focus moves on only after the submit action has run.
        if (m_textInputAction == TextInputAction::Next)
            m_editor->focusNext();
    });
    connect(m_editor, &QPlainTextEdit::cursorPositionChanged, this, &AppTextfieldAtom::syncSelectionToController);
    connect(m_editor, &QPlainTextEdit::selectionChanged, this, &AppTextfieldAtom::syncSelectionToController);
    connect(m_editor, &detail::FieldTextEdit::clicked, this, [this] {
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
    // Neither minLines nor maxLines: the text wraps onto further lines.
    setMaxLines(std::nullopt);
}

void AppTextfieldAtom::setLabel(const QString &label) { m_label = label; applyLook(); updateGeometry(); update(); }
void AppTextfieldAtom::setHint(const QString &hint) { m_hint = hint; applyLook(); update(); }
void AppTextfieldAtom::setFontSize(qreal size) { m_fontSize = size; applyLook(); updateGeometry(); }
void AppTextfieldAtom::setFontWeight(int weight) { m_fontWeight = weight; applyLook(); }
void AppTextfieldAtom::setOnSubmitted(std::function<void(const QString &)> a) { m_onSubmitted = std::move(a); }
void AppTextfieldAtom::setOnChanged(std::function<void(const QString &)> a) { m_onChanged = std::move(a); }
// Setting a validator does not run it. It runs on the next edit, in validate(), and on controller
// changes once the user has interacted with the field.
void AppTextfieldAtom::setValidator(Validator v) { m_validator = std::move(v); }
void AppTextfieldAtom::setInputFormatters(TextInputFormatters f) { m_formatters = std::move(f); }
void AppTextfieldAtom::setOnTap(Action a) { m_onTap = std::move(a); }
void AppTextfieldAtom::setOnTapOutside(Action a) { m_onTapOutside = std::move(a); }
void AppTextfieldAtom::setAutofocus(bool autofocus) { m_autofocus = autofocus; }
void AppTextfieldAtom::setTextAlign(Qt::Alignment align)
{
    QTextOption option = m_editor->document()->defaultTextOption();
    option.setAlignment(align & Qt::AlignHorizontal_Mask);
    m_editor->document()->setDefaultTextOption(option);
    m_editor->setSingleLine(m_maxLines == 1); // keeps the wrap mode the option would reset
}
void AppTextfieldAtom::setPrefixIcon(const AppIcon &icon) { m_prefixIcon = icon; layoutEditor(); update(); }
void AppTextfieldAtom::setFillColor(std::optional<QColor> color) { m_fillColor = color; update(); }
void AppTextfieldAtom::setBordered(bool bordered) { m_bordered = bordered; update(); }
void AppTextfieldAtom::setBorderColor(std::optional<QColor> color) { m_borderColor = color; update(); }

// The type is a hint to the input method and does not filter what is typed; restricting the text
// is the formatters' part. It also feeds enterBreaksLine(), hence the refresh.
void AppTextfieldAtom::setKeyboardType(KeyboardType type)
{
    m_keyboardType = type;
    m_editor->setInputMethodHints(type == KeyboardType::Number ? Qt::ImhFormattedNumbersOnly
                                  : type == KeyboardType::Phone ? Qt::ImhDialableCharactersOnly
                                                                : Qt::ImhNone);
    m_editor->setEnterBreaksLine(enterBreaksLine());
}

void AppTextfieldAtom::setTextInputAction(TextInputAction action)
{
    m_textInputAction = action;
    m_editor->setEnterBreaksLine(enterBreaksLine());
}

// A single-line field never breaks. In a wrapping one an explicit action decides, and only
// Unspecified falls back to the keyboard type: Multiline with Unspecified breaks the line, while
// Multiline with Next submits.
bool AppTextfieldAtom::enterBreaksLine() const
{
    if (!isMultiline())
        return false;
    if (m_textInputAction == TextInputAction::Unspecified)
        return m_keyboardType == KeyboardType::Multiline;
    return m_textInputAction == TextInputAction::Newline;
}

void AppTextfieldAtom::setMinLines(std::optional<int> lines)
{
    m_minLines = lines ? std::optional<int>(std::max(*lines, 1)) : std::nullopt;
    updateLines();
}

void AppTextfieldAtom::setMaxLines(std::optional<int> lines)
{
    m_maxLines = lines ? std::optional<int>(std::max(*lines, 1)) : std::nullopt;
    m_editor->setSingleLine(m_maxLines == 1);
    m_editor->setEnterBreaksLine(enterBreaksLine());
    updateLines();
}

int AppTextfieldAtom::visibleLines() const
{
    return m_visibleLines;
}

void AppTextfieldAtom::updateLines()
{
    const int lower = m_minLines.value_or(1);
    // A maximum below the minimum is raised to it, as std::clamp needs ordered bounds. With a
    // minimum of 3 and a maximum of 2 the field shows 3 lines; with a minimum of 2 and no maximum,
    // five rows of text show as 5.
    const int upper = std::max(m_maxLines.value_or(INT_MAX), lower);
    const int lines = std::clamp(m_editor->visualLineCount(), lower, upper);
    // Stopping on an unchanged count also ends the cycle in which a new height causes a resize,
    // and the resize counts the lines again.
    if (lines == m_visibleLines)
        return;
    m_visibleLines = lines;
    layoutEditor();
    updateGeometry();
    update();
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

// The label rests on the text line only while the field is empty and unfocused, unless the
// behaviour is Always. It has to leave before text, caret or hint can appear there.
bool AppTextfieldAtom::labelFloated() const
{
    if (m_label.isEmpty())
        return false;
    return m_labelBehavior == LabelBehavior::Always || m_editor->hasFocus() || !m_editor->document()->isEmpty();
}

// Pushes theme, font and hint into the editor, which does not read them itself. It must run again
// whenever the theme, the focus or the text changes, because labelFloated() depends on the last
// two and decides whether the hint shows. The layout comes at the end, since the font set above
// determines the line height.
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
    // The application style sheet styles text editors; this one is bare inside our box and
    // types in the field's own font, which a sheet would otherwise replace.
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; padding: 0;"
                                           " margin: 0; %1 }")
                                .arg(typedStyle().styleSheetFont()));
    // The hint shows while the field is empty and the label is out of the way.
    m_editor->setPlaceholderText(m_label.isEmpty() || labelFloated() ? m_hint : QString());
    layoutEditor();
}

// Shared by layoutEditor() and paintEvent(), so the typed text starts where the drawn prefix ends.
// The fallback style has to match the one used for painting.
qreal AppTextfieldAtom::prefixWidth() const
{
    qreal w = 0;
    if (!m_prefixText.isEmpty()) {
        const TextStyle style = m_prefixStyle.value_or(typedStyle().withColor(theme().colors().onSurfaceVariant));
        w += paint::textWidth(style, m_prefixText);
    }
    return w;
}

qreal AppTextfieldAtom::lineHeight() const
{
    return std::max(m_editor->lineHeight(), QFontMetricsF(typedStyle().font()).height());
}

// Lines plus 12 above and below, but at least 40. Three lines of 17 give 51 + 24 = 75; a single
// line of 15 gives 39 and is raised to 40.
qreal AppTextfieldAtom::boxHeight() const
{
    const qreal lines = std::ceil(lineHeight() * m_visibleLines);
    return std::max<qreal>(lines + 2 * kPadding, 40);
}

// A label adds 6 above the box, because the upper half of its floated form stands over the border.
// An error adds a gap of 4 and one line of text below, so the field grows when an error appears
// and updateGeometry() must follow each change of m_error.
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

// The box computed here must stay the same as the one in paintEvent(), or text and frame drift
// apart. In a field 240 wide with an icon and no prefix text, the editor starts at 42 and is 240 -
// 12 - 42 = 186 wide.
void AppTextfieldAtom::layoutEditor()
{
    const qreal top = m_label.isEmpty() ? 0 : kLabelSize / 2;
    const QRectF box(0, top, width(), boxHeight());
    const qreal left = box.left() + (m_prefixIcon.isNull() ? kPadding : kIconSlot) + prefixWidth();
    // The lines sit centred in the box; a little room below keeps the last one from being
    // scrolled by rounding.
    const qreal linesHeight = std::ceil(lineHeight() * m_visibleLines);
    const qreal editorTop = box.top() + (box.height() - linesHeight) / 2;
    const QRectF editorRect(left, editorTop, box.right() - kPadding - left, linesHeight + 2);
    m_editor->setGeometry(editorRect.toAlignedRect());
}

void AppTextfieldAtom::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutEditor();
    updateLines(); // a new width may wrap the text differently
}

// Autofocus is taken once, on the first show with it enabled; hiding and showing the field again
// does not steal the focus.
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

// Serves two targets: the editor, for focus changes, and the whole application while the editor
// has the focus, to notice presses elsewhere. The application filter is removed on focus loss, so
// an unfocused field does not inspect every event. It returns false throughout, so the press still
// reaches its widget.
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
    if (event->type() == QEvent::MouseButtonPress && m_onTapOutside && m_editor->hasFocus()
        && watched->isWidgetType()) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press that no widget takes climbs from the one under the pointer to each of
        // its parents as a new event with the same time and place, passing this filter
        // every time: one press is one tap.
        const PressId id{mouse->timestamp(), mouse->globalPosition(), mouse->button()};
        if (m_lastOutsidePress && *m_lastOutsidePress == id)
            return false;
        m_lastOutsidePress = id;
        const QPoint local = mapFromGlobal(mouse->globalPosition().toPoint());
        // The test uses the whole widget, so a press on the label strip or the error line is not
        // an outside tap.
        if (!rect().contains(local))
            m_onTapOutside();
    }
    return false;
}

// Takes an edit from the editor to the controller. The controller still holds the value from
// before the edit, which the formatters receive as the old value; each one gets the result of the
// one before it as the new value.
void AppTextfieldAtom::onEdited(const QString &edited)
{
    if (!m_controller)
        return;
    QString text = edited;
    // A field kept on one line takes pasted line breaks as spaces.
    if (!isMultiline() && text.contains(QLatin1Char('\n')))
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    TextEditingValue next{text, m_editor->selectionStart(), m_editor->selectionEnd()};
    TextEditingValue old = m_controller->value();
    for (const TextInputFormatterPtr &formatter : m_formatters) {
        if (formatter)
            next = formatter->formatEditUpdate(old, next);
    }
    m_syncing = true;
    // Written back only if a formatter or the line-break rule changed the text, because
    // setPlainText() resets the caret and the undo history.
    if (m_editor->text() != next.text)
        m_editor->setPlainText(next.text);
    if (next.selectionIsValid())
        m_editor->setSelection(next.selectionStart, next.selectionEnd);
    else
        m_editor->setCursorPosition(int(next.text.size()));
    m_controller->setValue(next);
    // Lowered before the change action runs, so a handler that sets the controller's text still
    // gets it into the editor.
    m_syncing = false;
    m_interacted = true;
    if (m_onChanged)
        m_onChanged(next.text);
    if (m_validator) {
        m_error = m_validator(next.text);
        // An empty message counts as no error, here as in the other places that run the validator.
        if (m_error && m_error->isEmpty())
            m_error.reset();
        updateGeometry();
    }
    applyLook();
    update();
}

// Brings a value set on the controller into the editor. Formatters and the change action are not
// run for it. The validator runs only after an edit or a validate() call, so a form filled by the
// program does not open with errors.
void AppTextfieldAtom::onControllerChanged()
{
    if (m_syncing || !m_controller)
        return;
    m_syncing = true;
    const TextEditingValue &v = m_controller->value();
    if (m_editor->text() != v.text) {
        m_editor->setPlainText(v.text);
        if (!v.selectionIsValid())
            m_editor->setCursorPosition(int(v.text.size()));
    }
    if (v.selectionIsValid())
        m_editor->setSelection(v.selectionStart, v.selectionEnd);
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

// While an edit is under way the caret can move before the controller has the new text. Offsets
// into one text mean nothing in the other, so the selection is passed on only when both texts are
// equal; onEdited() delivers it otherwise.
void AppTextfieldAtom::syncSelectionToController()
{
    if (m_syncing || !m_controller || m_controller->text() != m_editor->text())
        return;
    m_syncing = true;
    m_controller->setSelection(m_editor->selectionStart(), m_editor->selectionEnd());
    m_syncing = false;
}

// Counts as interaction, so from here on controller changes also refresh the error. Without a
// validator the field is valid.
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

// The first matching state wins: an error shows even on a field without a border or a disabled
// one, and a disabled field ignores the custom colour. The transparent result makes paintEvent()
// skip the stroke.
std::pair<qreal, QColor> AppTextfieldAtom::border() const
{
    const TavroThemeContext t = theme();
    const bool focused = m_editor->hasFocus();
    if (m_error)
        return {focused ? 2.0 : 1.0, AppPalette::danger()};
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
            labelStyle.color = AppPalette::danger();
        const qreal w = paint::textWidth(labelStyle, m_label);
        // The box starts at 6 under a label, so the gap runs from -1 to 13 and straddles the
        // border line. It is 4 wider than the label on each side, which puts the label's text at
        // kPadding.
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
        // A pen is centred on its path. Moving the path in by half the width keeps the stroke
        // inside the box: a width of 2 gives an inset of 1 and a radius of 9.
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
    // A resting label occupies the same line, so the prefix waits until the label has floated.
    if (!m_prefixText.isEmpty() && (floated || m_label.isEmpty() || !m_editor->text().isEmpty())) {
        const TextStyle style = m_prefixStyle.value_or(typedStyle().withColor(t.colors().onSurfaceVariant));
        paint::textLine(painter, QRectF(x, m_editor->geometry().top(), prefixWidth() + 1, lineHeight()),
                        style, m_prefixText);
    }

    if (!m_label.isEmpty()) {
        if (floated) {
            paint::textLine(painter, labelGap.adjusted(4, 0, 0, 0), labelStyle, m_label);
        } else {
            // The resting label takes the typed font size and starts at the editor's line, so it
            // stands where the text will appear.
            paint::textLine(painter, QRectF(x, m_editor->geometry().top(), box.right() - x - kPadding,
                                            lineHeight()),
                            labelStyle.withSize(m_fontSize), m_label);
        }
    }

    if (m_error) {
        TextStyle errorStyle = t.textStyles().bodySmall.withColor(AppPalette::danger());
        paint::textLine(painter, QRectF(kPadding, box.bottom() + kErrorGap, width() - 2 * kPadding,
                                        errorStyle.lineHeight()),
                        errorStyle, *m_error);
    }
}

} // namespace vorda
