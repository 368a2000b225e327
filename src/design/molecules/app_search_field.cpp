/*
 * Draws a rounded search box around a line edit and keeps that edit in step with a text
 * controller. Typing runs through onEdited(), which applies the formatters and stores the result
 * in the controller; the controller's change signal leads to onControllerChanged(), which writes
 * the text back to the editor if it differs and switches the clear button. Focus changes of the
 * editor are caught by an event filter and drive one progress value from 0 to 1, from which the
 * border, glow and icon colour are painted. The editor paints its own caret and runs its own blink
 * timer.
 */
#include "design/molecules/app_search_field.h"

#include "design/theme/app_metrics.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace vorda {

namespace detail {

SearchClearButton::SearchClearButton(QWidget *parent)
    : AppControl(parent)
{
    setObjectName(QStringLiteral("searchClearButton"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("Limpar"));
    setAccessibleName(QStringLiteral("Limpar"));
}

void SearchClearButton::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = theme();
    QPainter p(this);
    paint::box(p, rect(), 8, t.panelColorStrong());
    paint::icon(p, rect(), AppIcon{QStringLiteral("close")}, 16, t.textSecondary());
}

namespace {
// Hides Qt's caret of the editor; the editor draws its own.
class NoCaretStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // A zero width makes the line edit's own caret vanish; the other metrics come from the
        // base style.
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};
} // namespace

SearchEditor::SearchEditor(QWidget *parent) : QLineEdit(parent), m_blink(new QTimer(this))
{
    auto *style = new NoCaretStyle;
    // setStyle() does not take ownership, so the editor is made the parent to have the style
    // deleted with it.
    style->setParent(this);
    setStyle(style);
    const int flash = QApplication::cursorFlashTime();
    // The flash time covers one full on and off cycle, so each phase gets half: 1000 ms gives 500.
    // With a flash time of zero or less restartBlink() never starts the timer and the caret stays
    // lit.
    m_blink->setInterval(flash > 0 ? flash / 2 : 500);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update();
    });
    // The caret moves with the text and the clicks: shown at once where it lands.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { restartBlink(); });
}

void SearchEditor::setCaretColor(const QColor &color)
{
    m_caretColor = color;
    update();
}

QRect SearchEditor::caretRect() const
{
    if (!hasFocus() || !m_caretOn || hasSelectedText())
        return QRect();
    const QRect r = cursorRect();
    // cursorRect() is a few pixels wide around the caret's x.
    return QRect(r.center().x(), r.top(), 2, r.height());
}

// Begins a fresh visible phase when focused, so the caret does not vanish just after a key or
// click. Without focus it hides the caret and stops the timer, which also ends the repaints.
void SearchEditor::restartBlink()
{
    m_caretOn = hasFocus();
    if (hasFocus() && QApplication::cursorFlashTime() > 0)
        m_blink->start();
    else
        m_blink->stop();
    update();
}

void SearchEditor::paintEvent(QPaintEvent *event)
{
    // The text is painted first so that the caret lies on top of it.
    QLineEdit::paintEvent(event);
    const QRect caret = caretRect();
    if (caret.isEmpty())
        return;
    QPainter p(this);
    p.fillRect(caret, m_caretColor);
}

void SearchEditor::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    restartBlink();
}

void SearchEditor::focusOutEvent(QFocusEvent *event)
{
    // Qt has already moved the focus when this event arrives, so restartBlink() sees none and
    // hides the caret.
    QLineEdit::focusOutEvent(event);
    restartBlink();
}

void SearchEditor::keyPressEvent(QKeyEvent *event)
{
    QLineEdit::keyPressEvent(event);
    // Also needed for keys that leave the caret where it is, such as Left at the start, which send
    // no cursorPositionChanged.
    restartBlink();
}

} // namespace detail

AppSearchField::AppSearchField(TextController *controller, Options options, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("appSearchField"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The box is `height` high; the glow reaches kGlowSpread beyond it on every side.
    setFixedHeight(int(std::ceil(m_options.height + 2 * kGlowSpread)));
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_Hover);

    m_focus = new QVariantAnimation(this);
    m_focus->setStartValue(0.0);
    m_focus->setEndValue(1.0);
    m_focus->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_focus, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_focusValue = value.toReal();
        update();
    });

    auto *row = new QHBoxLayout(this);
    // Icon 20 with 12 before and 8 after, inside the box.
    const int glow = int(kGlowSpread);
    // The icon is painted, not laid out, so the left margin keeps its place free: 3 + 12 + 20 + 8
    // = 43. paintEvent() and hintWidth() use the same distances and must change together with it.
    row->setContentsMargins(glow + 12 + 20 + 8, glow, glow, glow);
    row->setSpacing(0);

    m_editor = new detail::SearchEditor(this);
    m_editor->setObjectName(QStringLiteral("searchEditor"));
    m_editor->setFrame(false);
    m_editor->setTextMargins(4, 0, 4, 0);
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    if (m_options.hint)
        m_editor->setPlaceholderText(*m_options.hint);
    if (m_options.numeric)
        m_editor->setInputMethodHints(Qt::ImhDigitsOnly);
    // The focus goes to the editor and not to this widget, so its focus events have to be watched
    // from here.
    m_editor->installEventFilter(this);
    row->addWidget(m_editor, 1);

    m_clear = new detail::SearchClearButton(this);
    m_clear->setOnPressed([this] { clearText(); });
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    // Stands in for the clear button while the text is empty.
    m_clearGap = new QWidget(this);
    m_clearGap->setFixedWidth(8);
    row->addWidget(m_clearGap);
    row->addSpacing(8);
    if (m_options.trailing) {
        // The trailing element becomes a child of the field and is deleted with it.
        m_options.trailing->setParent(this);
        row->addWidget(m_options.trailing, 0, Qt::AlignVCenter);
        row->addSpacing(8);
    }

    // textEdited comes only from the user's edits, not from setText(), so text written by
    // onControllerChanged() does not come back here.
    connect(m_editor, &QLineEdit::textEdited, this, &AppSearchField::onEdited);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmitted)
            m_options.onSubmitted(m_editor->text());
    });
    if (m_controller)
        connect(m_controller, &TextController::changed, this, &AppSearchField::onControllerChanged);
    connect(&TavroTheme::instance(), &TavroTheme::changed, this, &AppSearchField::applyLook);
    // Needs the editor, the clear button and the gap to exist, as it sets the state of all three
    // from the controller's present text.
    onControllerChanged();
    applyLook();
}

QColor AppSearchField::accent() const
{
    // Looked up on every call, so painting follows the theme; the editor's palette and caret hold
    // copies that applyLook() renews.
    return m_options.accentColor.value_or(TavroThemeContext::of(this).colors().primary);
}

std::pair<qreal, QColor> AppSearchField::border() const
{
    // Width and colour move together with the focus progress: at 0.5 the width is 1.25. At either
    // end the exact colour is returned instead of a mixed one.
    const qreal t = focusProgress();
    const QColor from = TavroThemeContext::of(this).strongLine();
    const QColor to = accent();
    const auto mix = [t](qreal a, qreal b) { return a + (b - a) * t; };
    const QColor colour = QColor::fromRgbF(float(mix(from.redF(), to.redF())), float(mix(from.greenF(), to.greenF())),
                                           float(mix(from.blueF(), to.blueF())), float(mix(from.alphaF(), to.alphaF())));
    if (t <= 0)
        return {1, from};
    if (t >= 1)
        return {1.5, to};
    return {mix(1, 1.5), colour};
}

void AppSearchField::animateFocus(bool focused)
{
    const qreal target = focused ? 1 : 0;
    // Read before the animation is touched, because its valueChanged handler writes the same
    // value.
    const qreal now = focusProgress();
    m_focus->stop();
    if (m_options.focusAnimationMs <= 0 || now == target) {
        m_focusValue = target;
        update();
        return;
    }
    // From wherever the box is now, so a quick focus change turns smoothly back.
    m_focus->setStartValue(now);
    m_focus->setEndValue(target);
    // The time is scaled to the distance left, so the speed stays alike: losing focus at 0.25 with
    // 200 ms takes 50 ms. The lower bound of 1 keeps a tiny distance from giving a zero duration.
    m_focus->setDuration(std::max(1, int(std::lround(m_options.focusAnimationMs * std::abs(target - now)))));
    m_focus->start();
}

QSize AppSearchField::sizeHint() const
{
    return QSize(320, int(std::ceil(m_options.height + 2 * kGlowSpread)));
}

namespace {
// What the line edit keeps around its text besides its text margins.
constexpr int kEditorInnerMargin = 2;
} // namespace

QSize AppSearchField::minimumSizeHint() const
{
    if (!m_options.minimumShowsHint)
        return QWidget::minimumSizeHint();
    return QSize(hintWidth(), sizeHint().height());
}

// Adds up the row from left to right as the constructor lays it out. With the default glow and
// margins, a hint 100 wide and no trailing element: 43 + 12 + 101 + 16 + 3 = 175. The clear button
// is not counted, since it is hidden whenever the hint shows.
int AppSearchField::hintWidth() const
{
    const int glow = int(kGlowSpread);
    qreal w = glow + 12 + 20 + 8;
    const QMargins margins = m_editor->textMargins();
    w += margins.left() + margins.right() + 2 * kEditorInnerMargin;
    if (m_options.hint)
        w += QFontMetricsF(m_editor->font()).horizontalAdvance(*m_options.hint) + 1;
    // The clear button's gap and the space after it; then the trailing element.
    w += 8 + 8;
    if (m_options.trailing)
        w += m_options.trailing->sizeHint().width() + 8;
    w += glow;
    return int(std::ceil(w));
}

bool AppSearchField::isHintCut() const
{
    // With text in the editor the hint is not shown, so it cannot be cut.
    if (!m_options.hint || !m_editor->text().isEmpty())
        return false;
    const QMargins margins = m_editor->textMargins();
    const qreal room = m_editor->width() - margins.left() - margins.right() - 2 * kEditorInnerMargin;
    // Compares with the editor's present width, so the answer holds only once the layout has run;
    // half a pixel of excess is tolerated.
    return QFontMetricsF(m_editor->font()).horizontalAdvance(*m_options.hint) > room + 0.5;
}

// Runs at construction and on each theme change. The font is also set on the editor itself, where
// hintWidth() and isHintCut() measure with it.
void AppSearchField::applyLook()
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    const TextStyle typed = t.textStyles().bodyLarge.withSize(15).withWeight(500);
    m_editor->setFont(typed.font());
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, t.colors().onSurface);
    palette.setColor(QPalette::PlaceholderText, t.textMuted());
    palette.setColor(QPalette::Highlight, withOpacity(accent(), 0.3));
    palette.setColor(QPalette::HighlightedText, t.colors().onSurface);
    m_editor->setPalette(palette);
    m_editor->setCaretColor(accent());
    // Bare inside the box, in the field's own font (the application's sheet would give
    // editors its own).
    m_editor->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; padding: 12px 0; %1 }").arg(typed.styleSheetFont()));
    update();
}

void AppSearchField::onEdited(const QString &text)
{
    // Without a controller the typed text just stays in the editor and onChanged is not called.
    if (!m_controller || m_syncing)
        return;
    TextEditingValue next{text, m_editor->selectionStart() >= 0 ? m_editor->selectionStart() : m_editor->cursorPosition(),
                          m_editor->cursorPosition()};
    // selectionStart() is -1 without a selection; both ends then go to the caret, so typing "ab"
    // gives 2 and 2.
    if (m_editor->selectionStart() < 0)
        next.selectionStart = next.selectionEnd = m_editor->cursorPosition();
    // Each formatter gets the same old value but the result of the one before it, so their order
    // in the list matters.
    for (const auto &formatter : m_options.inputFormatters)
        next = formatter->formatEditUpdate(m_lastValue, next);
    m_controller->setValue(next);
    // Reports the controller's text, which is the one after formatting and not necessarily what
    // was typed.
    if (m_options.onChanged)
        m_options.onChanged(m_controller->text());
}

void AppSearchField::onControllerChanged()
{
    const QString text = m_controller ? m_controller->text() : QString();
    // setText() moves the caret to the end, so it is skipped when the texts already agree;
    // otherwise typing in the middle of a word would throw the caret out of place.
    if (m_editor->text() != text) {
        // While this is set onEdited() returns at once, so the controller's own text is not sent
        // back to it.
        m_syncing = true;
        const TextEditingValue &value = m_controller->value();
        m_editor->setText(text);
        if (value.selectionIsValid())
            m_editor->setSelection(value.selectionStart, value.selectionEnd - value.selectionStart);
        m_syncing = false;
    }
    if (m_controller)
        m_lastValue = m_controller->value();
    // The clear button follows every change of the text, also from outside.
    m_clear->setVisible(!text.isEmpty());
    // Exactly one of the two is shown, so the editor loses 24 pixels when the 32 wide button
    // replaces the 8 wide gap.
    m_clearGap->setVisible(text.isEmpty());
}

// Clearing bypasses onEdited() and the formatters, so onChanged is called from here. The text is
// emptied before the callbacks run, and onClear comes after onChanged.
void AppSearchField::clearText()
{
    if (m_controller)
        m_controller->clear();
    else
        m_editor->clear();
    if (m_options.onChanged)
        m_options.onChanged(QString());
    if (m_options.onClear)
        m_options.onClear();
    m_editor->setFocus(Qt::OtherFocusReason);
}

bool AppSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::FocusIn) {
            if (m_options.selectAllOnFocus && !m_editor->text().isEmpty()) {
                // After the click that gave the focus has placed the caret.
                QPointer<QLineEdit> editor(m_editor);
                QTimer::singleShot(0, this, [editor] {
                    // The editor may have lost the focus again by the time the timer fires;
                    // selecting then would mark text in a field no longer in use.
                    if (editor && editor->hasFocus())
                        editor->selectAll();
                });
            }
            animateFocus(true);
        } else if (event->type() == QEvent::FocusOut) {
            animateFocus(false);
        }
    }
    // The events are only observed; the editor still has to handle them itself.
    return QWidget::eventFilter(watched, event);
}

void AppSearchField::mousePressEvent(QMouseEvent *event)
{
    // A click anywhere in the box edits the text.
    m_editor->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

QRectF AppSearchField::boxRect() const
{
    // Undoes the room added in the constructor: with the default height the widget is 58 high and
    // the box 52.
    return QRectF(rect()).adjusted(kGlowSpread, kGlowSpread, -kGlowSpread, -kGlowSpread);
}

void AppSearchField::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    const auto [width, colour] = border();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = boxRect();
    const qreal focus = focusProgress();
    // Painted before the box, whose fill then covers the part of the glow lying inside.
    if (focus > 0) {
        // The accent glow around the focused box, coming and going with the border.
        BoxShadows glow = AppShadows::glow(accent());
        for (BoxShadow &s : glow)
            s.color = withOpacity(s.color, s.color.alphaF() * focus);
        AppShadows::paint(p, box, 10, glow);
    }
    paint::box(p, box, 10, t.colors().surface, colour, width);
    const QRectF icon(box.left() + 12, box.center().y() - 10, 20, 20);
    // The icon colour is not blended like the border; it switches at the halfway point.
    paint::icon(p, icon, AppIcon{QStringLiteral("search")}, 20, focus >= 0.5 ? accent() : t.textMuted());
}

} // namespace vorda
