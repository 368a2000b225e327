/*
 * Draws a closed field with a label and a turning arrow, and builds the list of rows that an
 * overlay panel shows while open. Items come from the drop-down's own queries for count, label,
 * action and selection, so the list is read afresh on each build. Keys arrive at the field and go
 * through handleKey; clicks arrive at a row; both end in onTapHandle, which runs the item's action
 * and then closes the panel. The overlay reports its opening and closing to onStart, which sets
 * the open flag that the arrow's resting angle follows.
 */
#include "design/overlays/app_drop_down_widget.h"

#include "design/atoms/app_control.h"
#include "design/theme/tavro_theme_context.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace vorda {

namespace {

constexpr qreal kArrowSize = 24;
constexpr int kMinFieldWidth = 180;

TextStyle defaultStyle(const TavroThemeContext &t)
{
    return t.textStyles().bodyMedium.withColor(t.colors().onSurface);
}

// One row of the open list: the item's label at the left, 44 high. It keeps what picking
// it does, bound to its own item.
class DropDownRow : public QWidget
{
public:
    DropDownRow(AppDropDownBase *owner, int index, const QString &label, std::function<void()> pick,
                QWidget *parent)
        : QWidget(parent), m_owner(owner), m_index(index), m_label(label), m_pick(std::move(pick))
    {
        setObjectName(QStringLiteral("contentDropDown%1").arg(index));
        setAccessibleName(label);
        // Makes Qt send the hover enter and leave events on which event() repaints the row.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        // A click on a row leaves keyboard focus on the field, where the list's keys are handled.
        setFocusPolicy(Qt::NoFocus);
        // Must stay equal to kRowHeight: highlight() finds a row by multiplying its index by that
        // height.
        setFixedHeight(AppDropDownBase::kRowHeight);
    }
    QString label() const { return m_label; }
    void pick() const
    {
        if (m_owner && m_pick)
            m_owner->onTapHandle(m_pick);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(m_owner);
        QPainter p(this);
        // Pointer and keyboard share one tint but are tracked apart, so two rows can be tinted at
        // once.
        if (underMouse() || (m_owner && m_owner->highlightedRow() == m_index))
            p.fillRect(rect(), withOpacity(t.colors().primary, 0.08));
        paint::textLine(p, QRectF(rect()).adjusted(12, 0, -12, 0), defaultStyle(t), m_label);
    }
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // Press and release must both be left-button and the release inside the row; dragging off
        // before letting go cancels the choice.
        const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        // Reset before pick(), so no member is touched after an action that may rebuild the list
        // and delete this row.
        m_pressed = false;
        if (click)
            pick();
    }

private:
    // Becomes null if the drop-down is destroyed while its list still exists; pick() then does
    // nothing.
    QPointer<AppDropDownBase> m_owner;
    int m_index;
    QString m_label;
    std::function<void()> m_pick;
    bool m_pressed = false;
};

} // namespace

// The closed field: the label or hint and the arrow in a rounded box.
class DropDownField : public QWidget
{
public:
    explicit DropDownField(AppDropDownBase *owner) : m_owner(owner)
    {
        setObjectName(QStringLiteral("dropDownField"));
        setCursor(Qt::PointingHandCursor);
        // Clicked or tabbed into, it takes the keys that move through the open list.
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        followThemeChanges(this);
    }
    QSize sizeHint() const override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        const qreal text = paint::textWidth(defaultStyle(t), m_owner->fieldText());
        // Side padding, text, gap and arrow: a text 150.2 wide gives 32 + 150.2 + 8 + 24 = 214.2,
        // rounded up to 215 so it isn't cut. A text 100 wide gives 164 and is raised to 180.
        const qreal w = 2 * 16 + text + 8 + kArrowSize;
        return QSize(std::max(kMinFieldWidth, int(std::ceil(w))), m_owner->fieldHeight());
    }
    QSize minimumSizeHint() const override { return QSize(kMinFieldWidth, m_owner->fieldHeight()); }

protected:
    bool event(QEvent *event) override
    {
        // The keys the open list uses are the field's own: the route's hot keys (a
        // dialog's Enter and Esc) yield to it while the list is open.
        if (event->type() == QEvent::ShortcutOverride
            && m_owner->handleKey(static_cast<QKeyEvent *>(event), true)) {
            // Accepting makes Qt deliver the key again as an ordinary key press. That is why
            // handleKey is only asked here: acting now as well would move the highlight twice.
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_owner->handleKey(event, false))
            event->accept();
        else
            QWidget::keyPressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_owner->m_framed) {
            // The text field's box: the same fill, radius and outline.
            const bool focused = hasFocus();
            const qreal width = focused ? 2.0 : 1.0;
            // Disabled is tested first, so it outranks focus in the choice of colour.
            const QColor line = !isEnabled() ? withOpacity(t.colors().outline, 0.3)
                : focused                    ? t.colors().primary
                                             : withOpacity(t.colors().outline, t.isDarkTheme() ? 0.6 : 1.0);
            paint::box(p, rect(), 10, t.fieldColor());
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(line, width));
            // A pen straddles its path, so the path moves in by half the width and the radius
            // shrinks with it. A focused outline of 2 is inset by 1 with radius 9, which keeps its
            // outer edge on the box's radius of 10.
            const qreal half = width / 2;
            p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 10 - half, 10 - half);
        } else {
            paint::box(p, rect(), 12, m_owner->m_background);
        }
        if (hasFocus() && !m_owner->m_framed) {
            // Where the keys go, shown as a focus ring in the primary colour.
            p.setPen(QPen(t.colors().primary, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
        }
        const qreal inset = m_owner->horizontalInset();
        const QRectF arrow(width() - inset - kArrowSize, (height() - kArrowSize) / 2, kArrowSize, kArrowSize);
        // With width 200 and inset 16 the arrow starts at 160 and the text runs from 16 to 152.
        // The clamp keeps the width from going negative in a very narrow field.
        const QRectF text(inset, 0, std::max<qreal>(0, arrow.left() - 8 - inset), height());
        paint::textLine(p, text, defaultStyle(t), m_owner->fieldText());
        p.save();
        p.translate(arrow.center());
        // Whole turns are dropped: 1.0 becomes 0 degrees and 1.5 becomes 180, pointing the arrow
        // up. The origin was moved to the arrow's centre first so that it spins in place.
        p.rotate(std::fmod(m_owner->arrowTurns(), 1.0) * 360);
        paint::icon(p, QRectF(-kArrowSize / 2, -kArrowSize / 2, kArrowSize, kArrowSize),
                    AppIcon{QStringLiteral("arrow_drop_down")}, kArrowSize, t.colors().primary);
        p.restore();
    }

private:
    AppDropDownBase *m_owner;
};

AppDropDownBase::AppDropDownBase(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_field = new DropDownField(this);
    m_overlay = new OverlayWithWidget(m_field, this);
    m_overlay->setPanelWidth(m_listWidth);
    m_overlay->setMaxHeight(kMaxHeight);
    m_overlay->setOverlayContent([this] { return buildList(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_overlay);

    m_arrow = new QVariantAnimation(this);
    // Equal start and end values keep the arrow at rest until onStart sets a real range.
    m_arrow->setStartValue(1.0);
    m_arrow->setEndValue(1.0);
    m_arrow->setDuration(m_timing.arrowMs);
    m_arrow->setEasingCurve(QEasingCurve::Linear);
    connect(m_arrow, &QVariantAnimation::valueChanged, m_field, [this] { m_field->update(); });

    m_overlay->setOnStart([this](QVariantAnimation *control, QWidget *entry, bool open) {
        onStart(control, entry, open);
    });
}

void AppDropDownBase::setHint(const QString &hint)
{
    m_hint = hint;
    refresh();
}

void AppDropDownBase::setBackgroundColor(const QColor &color)
{
    m_background = color;
    m_field->update();
}

void AppDropDownBase::setFramed(bool framed)
{
    m_framed = framed;
    m_field->update();
}

void AppDropDownBase::setFieldHeight(int height)
{
    m_height = height;
    // The height is part of the size hint, so the layout must be told; a colour or frame change
    // only needs a repaint.
    refresh();
}

void AppDropDownBase::setListWidth(int width)
{
    m_listWidth = width;
    m_overlay->setPanelWidth(width);
}

void AppDropDownBase::setTiming(Timing timing)
{
    m_timing = timing;
    m_overlay->setAnimationDuration(timing.panelMs);
    // A duration of 0 is valid: onStart then skips the animation and the arrow jumps to its new
    // angle.
    m_arrow->setDuration(std::max(0, timing.arrowMs));
}

qreal AppDropDownBase::arrowTurns() const
{
    // The animated value counts only while running. At rest the angle follows m_isOpen, which also
    // covers a zero duration, where the animation never starts.
    if (m_arrow->state() == QAbstractAnimation::Running)
        return m_arrow->currentValue().toDouble();
    return m_isOpen ? 1.5 : 1.0;
}

QString AppDropDownBase::fieldText() const
{
    return selectedLabel().value_or(m_hint);
}

void AppDropDownBase::refresh()
{
    // Both geometries are announced because the drop-down's own size hint is the field's.
    m_field->updateGeometry();
    m_field->update();
    updateGeometry();
}

QSize AppDropDownBase::sizeHint() const
{
    return m_field->sizeHint();
}

QSize AppDropDownBase::minimumSizeHint() const
{
    return m_field->minimumSizeHint();
}

QWidget *AppDropDownBase::buildList()
{
    // The list opens at the selected entry.
    m_overlay->setInitialScrollOffset(scrollPosition());
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("dropDownList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int count = itemCount();
    for (int i = 0; i < count; ++i)
        column->addWidget(new DropDownRow(this, i, labelAt(i), pickerAt(i), list));
    // Five rows of 44 give 220, with no spacing or margins. highlight() relies on this same sum
    // when it scrolls to a row.
    list->setFixedHeight(count * kRowHeight);
    list->setMinimumWidth(0);
    return list;
}

void AppDropDownBase::itemsChanged()
{
    // The old index could point at a different item now, or past the end.
    m_highlight = -1;
    refresh();
    // An open list shows the new items at once; rows built for the old ones are gone.
    m_overlay->rebuildContent();
}

void AppDropDownBase::highlight(int row)
{
    const int count = itemCount();
    // With no items the upper bound below would be -1, under the lower one, which std::clamp does
    // not allow.
    if (count == 0)
        return;
    // Callers may overshoot: in a list of 10, Down from row 9 asks for 10 and stays at 9, and a
    // page up from row 2 ends at 0.
    m_highlight = std::clamp(row, 0, count - 1);
    if (auto *panel = m_overlay->panel()) {
        panel->ensureVisible(m_highlight * kRowHeight, kRowHeight);
        panel->content()->update();
        for (QWidget *r : panel->content()->findChildren<QWidget *>())
            r->update();
    }
}

// Returns whether the key belongs to the drop-down. With onlyAsk nothing changes, yet the answer
// must match what the real key press will get, so each case returns the same value either way.
bool AppDropDownBase::handleKey(QKeyEvent *event, bool onlyAsk)
{
    // The keypad flag is ignored so that keypad Enter and arrows work; a key with another modifier
    // is left to others.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier)
        return false;
    const bool open = m_overlay->panel() && m_overlay->isOpen();
    const int key = event->key();
    if (!open) {
        // While closed, only Down and Space are taken, so Enter and Esc still reach the
        // surrounding dialog.
        if (key != Qt::Key_Down && key != Qt::Key_Space)
            return false;
        if (!onlyAsk) {
            // Set before the panel opens, so the keys start from the selected item.
            m_highlight = selectedIndex();
            m_overlay->toggleDropdown();
        }
        return true;
    }
    // Rows that fit in the panel: a maximum height of 300 with rows of 44 gives 6. At least 1, so
    // the page keys still move.
    const int page = std::max(1, m_overlay->maxHeight() / kRowHeight);
    // Without a highlight, movement starts from the selection. With neither, this is -1, and Up or
    // Down goes to the first row.
    const int from = m_highlight >= 0 ? m_highlight : selectedIndex();
    switch (key) {
    case Qt::Key_Down:
        if (!onlyAsk)
            highlight(from < 0 ? 0 : from + 1);
        return true;
    case Qt::Key_Up:
        if (!onlyAsk)
            highlight(from < 0 ? 0 : from - 1);
        return true;
    case Qt::Key_PageDown:
        if (!onlyAsk)
            highlight(std::max(from, 0) + page);
        return true;
    case Qt::Key_PageUp:
        if (!onlyAsk)
            highlight(std::max(from, 0) - page);
        return true;
    case Qt::Key_Home:
        if (!onlyAsk)
            highlight(0);
        return true;
    case Qt::Key_End:
        if (!onlyAsk)
            highlight(itemCount() - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // With no row highlighted there is nothing to pick, so the key is passed on.
        if (m_highlight < 0)
            return false;
        if (!onlyAsk)
            onTapHandle(pickerAt(m_highlight));
        return true;
    case Qt::Key_Escape:
        if (!onlyAsk)
            m_overlay->closePanel();
        return true;
    default:
        return false;
    }
}

void AppDropDownBase::onStart(QVariantAnimation *control, QWidget *entry, bool open)
{
    m_control = control;
    m_overlayEntry = entry;
    if (!entry)
        m_highlight = -1;
    // Right after the current task: the arrow turns and the insets change as soon as the
    // list starts to open, and back once it has fully closed.
    QPointer<AppDropDownBase> self = this;
    QTimer::singleShot(0, this, [self, open] {
        if (!self || self->m_isOpen == open)
            return;
        // Read before m_isOpen changes and before stop(), as arrowTurns() depends on both. Opening
        // from rest runs from 1.0 to 1.5, and a close that interrupts at 1.3 turns back from 1.3
        // without a jump.
        const qreal from = self->arrowTurns();
        self->m_isOpen = open;
        self->m_arrow->stop();
        self->m_arrow->setStartValue(from);
        self->m_arrow->setEndValue(open ? 1.5 : 1.0);
        if (self->m_arrow->duration() > 0)
            self->m_arrow->start();
        self->m_field->update();
    });
}

void AppDropDownBase::onTapHandle(const std::function<void()> &pickItem)
{
    // The owner may rebuild (and destroy) the drop-down from inside its action.
    QPointer<AppDropDownBase> self = this;
    if (pickItem)
        pickItem();
    // The action runs first and the panel closes after it, even when the action is empty. Nothing
    // is closed if the action destroyed the drop-down.
    if (self && self->m_control)
        self->m_overlay->closePanel();
}

} // namespace vorda
