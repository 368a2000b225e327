/*
 * Shows a context menu as a modal route and hands the chosen row's index back to the awaiting
 * caller. showMenu builds a MenuHost around a MenuPanel of MenuRows, places it with Layout and
 * pushes it on the outermost navigator. A choice travels from row to panel to host by the chosen
 * signal. Both a choice and a dismissal first call MenuHost::close, and its callback pops the
 * route, which ends the wait in showMenu. The host paints the shadow and, during transitions, a
 * scaled picture of the panel.
 */
#include "design/overlays/app_context_menu.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "design/atoms/app_control.h"
#include "design/atoms/badges.h"
#include "design/overlays/captured_theme.h"
#include "design/theme/app_metrics.h"
#include "design/theme/tavro_theme_context.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vorda::context_menu {

namespace {

BoxShadows shadows(bool dark)
{
    if (dark)
        return {{argb(0x8A000000), QPointF(0, 12), 28, 0}, {argb(0x4D000000), QPointF(0, 2), 6, 0}};
    return {{argb(0x1F101828), QPointF(0, 10), 24, 0}, {argb(0x0F101828), QPointF(0, 2), 6, 0}};
}

constexpr qreal kRadius = 12;

// One line of text in a style resolved from the theme where it sits.
class TextLine : public QWidget
{
public:
    using Style = std::function<TextStyle(const TavroThemeContext &)>;
    TextLine(const QString &text, Style style, QWidget *parent = nullptr)
        : QWidget(parent), m_text(text), m_style(std::move(style))
    {
        // Ignored lets the layout give the line any width, so a long title cannot widen the panel.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAccessibleName(text);
    }
    QSize sizeHint() const override
    {
        const TextStyle s = m_style(TavroThemeContext::of(this));
        return QSize(int(std::ceil(paint::textWidth(s, m_text))) + 1, int(std::ceil(s.lineHeight())));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        paint::textLine(p, rect(), m_style(TavroThemeContext::of(this)), m_text);
    }

private:
    QString m_text;
    Style m_style;
};

// A horizontal line of one logical pixel inside insets.
class Rule : public QWidget
{
public:
    Rule(qreal insetH, qreal insetV, bool outline, QWidget *parent = nullptr)
        : QWidget(parent), m_insetH(insetH), m_insetV(insetV), m_outline(outline)
    {
        // Insets of 6 above and below make 13, the height estimateHeight counts for a divider.
        setFixedHeight(int(1 + 2 * insetV));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        QPainter p(this);
        p.fillRect(QRectF(m_insetH, m_insetV, width() - 2 * m_insetH, 1),
                   m_outline ? t.colors().outline : t.hairline());
    }

private:
    qreal m_insetH;
    qreal m_insetV;
    bool m_outline;
};

QWidget *buildHeader(const AppContextMenuHeader &header, QWidget *parent)
{
    auto *view = new QWidget(parent);
    view->setObjectName(QStringLiteral("contextMenuHeader"));
    auto *row = new QHBoxLayout(view);
    row->setContentsMargins(12, 12, 12, 10);
    row->setSpacing(10);
    // The leading and trailing parts come from optional builders that may also return null. Adding
    // a widget to the row hands it to the header view, which then owns it.
    if (header.leading) {
        if (QWidget *leading = header.leading())
            row->addWidget(leading, 0, Qt::AlignVCenter);
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->setContentsMargins(0, 0, 0, 0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto *title = new TextLine(header.title, [](const TavroThemeContext &t) {
        return t.textStyles().titleSmall.withWeight(700).withHeight(1.2).withColor(t.colors().onSurface);
    });
    title->setObjectName(QStringLiteral("contextMenuTitle"));
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleRow->addWidget(title, 1);
    if (header.trailing) {
        if (QWidget *trailing = header.trailing())
            titleRow->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    column->addLayout(titleRow);
    auto *subtitle = new TextLine(header.subtitle, [](const TavroThemeContext &t) {
        return t.textStyles().bodySmall.withSize(12).withWeight(500).withHeight(1.3).withColor(t.textMuted());
    });
    subtitle->setObjectName(QStringLiteral("contextMenuSubtitle"));
    column->addWidget(subtitle);
    row->addLayout(column, 1);
    row->setAlignment(column, Qt::AlignVCenter);
    return view;
}

} // namespace

// Layout

QSizeF Layout::constrain(const QSizeF &overlay, const QSizeF &panel)
{
    // Leaves kMargin free on each side. An overlay smaller than both margins gives 0 instead of a
    // negative size.
    const qreal maxW = std::max<qreal>(0, overlay.width() - 2 * kMargin);
    const qreal maxH = std::max<qreal>(0, overlay.height() - 2 * kMargin);
    return QSizeF(std::min(panel.width(), maxW), std::min(panel.height(), maxH));
}

// Starts on the side openAbove names and changes over only if the panel does not fit there and
// does fit on the other side. This corrects a side chosen from an estimate, now that the real
// height is known. If neither side fits, the final clamp keeps the panel in the overlay, even over
// the anchor.
QPointF Layout::place(const QSizeF &overlay, const QSizeF &panel) const
{
    const qreal W = overlay.width();
    const qreal H = overlay.height();
    const qreal w = panel.width();
    const qreal h = panel.height();
    // std::clamp needs its upper bound not below the lower one; the inner max ensures that when
    // the panel is wider than the room.
    const qreal x = std::clamp(anchor.left(), kMargin, std::max(kMargin, W - w - kMargin));
    const qreal below = anchor.bottom() + kGap;
    const qreal above = anchor.top() - kGap - h;
    qreal y = openAbove ? above : below;
    if (!openAbove && below + h > H - kMargin && above >= kMargin)
        y = above;
    else if (openAbove && above < kMargin && below + h <= H - kMargin)
        y = below;
    y = std::clamp(y, kMargin, std::max(kMargin, H - h - kMargin));
    return QPointF(x, y);
}

bool Layout::opensAbove(const QRectF &anchor, qreal overlayHeight, qreal estimatedHeight)
{
    const bool fitsBelow = anchor.bottom() + kGap + estimatedHeight <= overlayHeight - kMargin;
    const bool fitsAbove = anchor.top() - kGap - estimatedHeight >= kMargin;
    // Below is preferred: the menu opens above only when it fits there and not below, so with room
    // on neither side it starts below.
    return fitsAbove && !fitsBelow;
}

qreal estimateHeight(const std::vector<RowSpec> &rows)
{
    // Must follow the real row heights: 52 is the fixed height of MenuRow and 13 that of a
    // divider. Three rows and one divider give 77 + 156 + 13 = 246.
    qreal height = 77;
    for (const RowSpec &row : rows)
        height += row.divider ? 13 : 52;
    return height;
}

NavigatorState *rootNavigatorOf(const QWidget *context)
{
    // Walks to the top and keeps the last navigator met, so nested ones are passed over. A null
    // context goes straight to the global navigator.
    NavigatorState *root = nullptr;
    for (const QWidget *w = context; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<NavigatorState *>(const_cast<QWidget *>(w)))
            root = nav;
    }
    return root ? root : kGlobalKeyNavigator().currentState();
}

// MenuRow

MenuRow::MenuRow(const RowSpec &spec, int itemIndex, const AppContextMenuTiming &timing, QWidget *parent)
    : QWidget(parent), m_spec(spec), m_index(itemIndex)
{
    // The index counts selectable rows without dividers, and it is the number that chosen reports.
    setObjectName(QStringLiteral("contextMenuRow%1").arg(itemIndex));
    setAccessibleName(spec.label);
    // Without this attribute Qt sends no HoverEnter and HoverLeave, on which event() relies.
    setAttribute(Qt::WA_Hover);
    setFixedHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEnabled(spec.enabled);
    setFocusPolicy(spec.enabled ? Qt::TabFocus : Qt::NoFocus);
    setCursor(spec.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);

    auto *tile = new TintedIconTile(spec.icon, this);
    tile->setIconSize(18);
    tile->setInset(7);
    tile->setRadius(8);
    tile->setSolid(false);
    // Lets presses on the icon reach the row itself.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tile = tile;

    m_highlight = new QVariantAnimation(this);
    m_highlight->setDuration(std::max(0, timing.rowHighlightMs));
    m_highlight->setEasingCurve(QEasingCurve::OutCubic);
    // Equal start and end values give a defined 0 before the first highlight, which background()
    // and border() read.
    m_highlight->setStartValue(0.0);
    m_highlight->setEndValue(0.0);
    connect(m_highlight, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

QSize MenuRow::sizeHint() const
{
    // The 12 are the list's margins of 6 on both sides in MenuPanel.
    return QSize(MenuPanel::kWidth - 12, 52);
}

QColor MenuRow::background() const
{
    const qreal t = m_highlight->currentValue().toDouble();
    const QColor strong = TavroThemeContext::of(this).panelColorStrong();
    // Scales the colour's own alpha: a strong colour at 0.8 is painted at 0.4 halfway through.
    return withOpacity(strong, strong.alphaF() * t);
}

QColor MenuRow::border() const
{
    // The outline marks keyboard focus; a row that is merely hovered gets the background alone.
    if (!m_focused)
        return Qt::transparent;
    const qreal t = m_highlight->currentValue().toDouble();
    return withOpacity(TavroThemeContext::of(this).colors().primary, 0.45 * t);
}

void MenuRow::setHighlightTarget()
{
    // Runs after each change of hover or focus. The tile's colour switches at once, while the
    // background fades from wherever it stands: a row left at 0.6 runs from 0.6 to 0, without a
    // jump.
    const qreal target = isHighlighted() ? 1.0 : 0.0;
    auto *tile = static_cast<TintedIconTile *>(m_tile);
    tile->setColor(isHighlighted() ? std::optional<QColor>(TavroThemeContext::of(this).colors().primary)
                                   : std::nullopt);
    m_highlight->stop();
    const qreal from = m_highlight->currentValue().toDouble();
    // A hidden row or a zero duration takes the target at once. Both ends are set to it so that
    // the current value is the target whatever the time, and update is called in case no value
    // change is signalled.
    if (m_highlight->duration() <= 0 || !isVisible()) {
        m_highlight->setStartValue(target);
        m_highlight->setEndValue(target);
        m_highlight->setCurrentTime(0);
        update();
        return;
    }
    m_highlight->setStartValue(from);
    m_highlight->setEndValue(target);
    m_highlight->start();
}

bool MenuRow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        m_hovered = true;
        setHighlightTarget();
        break;
    case QEvent::HoverLeave:
        m_hovered = false;
        // A release that comes after the leave then chooses nothing.
        m_pressed = false;
        setHighlightTarget();
        break;
    case QEvent::FocusIn:
        m_focused = true;
        setHighlightTarget();
        break;
    case QEvent::FocusOut:
        m_focused = false;
        setHighlightTarget();
        break;
    case QEvent::Resize:
        // The tile sits in no layout, so the row centres it by hand at each resize.
        m_tile->setGeometry(8, (height() - m_tile->sizeHint().height()) / 2, m_tile->sizeHint().width(),
                            m_tile->sizeHint().height());
        break;
    default:
        break;
    }
    // The cases above only take note of the event; QWidget still has to do its own handling.
    return QWidget::event(event);
}

void MenuRow::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::box(p, rect(), 8, background(), border(), 1);
    const qreal x = 8 + m_tile->sizeHint().width() + 12;
    const QRectF textArea(x, 0, width() - x - 8, height());
    const TextStyle label = t.textStyles().bodyMedium.withWeight(600).withSize(13.5).withHeight(1.2).withColor(
        m_spec.enabled ? t.colors().onSurface : t.disabledForeground());
    const TextStyle description =
        t.textStyles().bodySmall.withSize(11.5).withHeight(1.2).withWeight(500).withColor(t.textMuted());
    const qreal lh = label.lineHeight();
    // Includes the gap of 2 between the lines, which is taken off again when drawing. With line
    // heights of 16.2 and 13.8, dh is 15.8 and top is (52 - 16.2 - 15.8) / 2 = 10. Without a
    // description the label is centred alone.
    const qreal dh = m_spec.description.isEmpty() ? 0 : description.lineHeight() + 2;
    const qreal top = textArea.top() + (textArea.height() - lh - dh) / 2;
    paint::textLine(p, QRectF(textArea.left(), top, textArea.width(), lh), label, m_spec.label);
    if (dh > 0)
        paint::textLine(p, QRectF(textArea.left(), top + lh + 2, textArea.width(), dh - 2), description,
                        m_spec.description);
}

void MenuRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled()) {
        m_pressed = true;
        // Accepting keeps the press from going on to the host, and the release then comes to this
        // row.
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MenuRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        event->accept();
        // Releasing outside the row gives the user a way to call off the choice.
        if (rect().contains(event->position().toPoint()))
            Q_EMIT chosen(m_index);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void MenuRow::keyPressEvent(QKeyEvent *event)
{
    // The keypad's Enter carries KeypadModifier, so that one is disregarded. Combinations such as
    // Ctrl+Enter go on to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && isEnabled()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        event->accept();
        Q_EMIT chosen(m_index);
        return;
    }
    QWidget::keyPressEvent(event);
}

// MenuPanel

MenuPanel::MenuPanel(const std::vector<RowSpec> &rows, const AppContextMenuHeader &header,
                     const AppContextMenuTiming &timing, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("contextMenuPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(header, this));
    column->addWidget(new Rule(0, 0, false, this));
    auto *list = new QVBoxLayout;
    list->setContentsMargins(6, 6, 6, 6);
    list->setSpacing(0);
    int index = 0;
    for (const RowSpec &spec : rows) {
        if (spec.divider) {
            list->addWidget(new Rule(8, 6, true, this));
            continue;
        }
        // The index rises only for real rows: item, divider, item gives 0 and 1. Callers must
        // count the same way when they read the result of showMenu.
        auto *row = new MenuRow(spec, index++, timing, this);
        connect(row, &MenuRow::chosen, this, &MenuPanel::chosen);
        list->addWidget(row);
        m_rows.append(row);
    }
    column->addLayout(list);
    // Takes up spare height at the bottom, so the rows stay together under the header.
    column->addStretch(1);
}

void MenuPanel::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint::box(p, rect(), kRadius, t.colors().surface, t.isDarkTheme() ? t.strongLine() : t.hairline(), 1);
}

// MenuHost

MenuHost::MenuHost(const std::vector<RowSpec> &rows, const AppContextMenuHeader &header,
                   const QString &semanticLabel, bool openAbove, const AppContextMenuTiming &timing,
                   QWidget *parent)
    : QWidget(parent), m_openAbove(openAbove), m_timing(timing)
{
    setObjectName(QStringLiteral("contextMenuHost"));
    // The margin around the panel must let the page show through beneath the shadow.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_panel = new MenuPanel(rows, header, timing, this);
    m_panel->setAccessibleName(semanticLabel);
    connect(m_panel, &MenuPanel::chosen, this, &MenuHost::chosen);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(std::max(0, timing.enterMs));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Fires at the end of opening as well as of closing; m_closing tells them apart.
    connect(m_animation, &QAbstractAnimation::finished, this, [this] {
        updateChildVisibility();
        if (m_closing && m_onClosed) {
            // The callback is moved out and cleared before it runs, because it pops the route and
            // must not run twice. Nothing of the host is used after it.
            auto done = std::move(m_onClosed);
            m_onClosed = nullptr;
            done();
        }
    });
    if (timing.enterMs > 0)
        m_animation->start();
    else
        m_animation->setCurrentTime(m_animation->duration());
    updateChildVisibility();
}

QMargins MenuHost::shadowMargins() const
{
    // Takes the shadows of both palettes into account, so the host's geometry does not depend on
    // the theme.
    const QMarginsF e = AppShadows::extent(QList<BoxShadows>{shadows(true), shadows(false)});
    return QMargins(int(std::ceil(e.left())), int(std::ceil(e.top())), int(std::ceil(e.right())),
                    int(std::ceil(e.bottom())));
}

qreal MenuHost::progress() const
{
    // Without a duration there is nothing to interpolate: the menu is fully open until it closes.
    if (m_animation->duration() <= 0)
        return m_closing ? 0.0 : 1.0;
    return m_animation->currentValue().toDouble();
}

QSize MenuHost::sizeHint() const
{
    const QMargins m = shadowMargins();
    const QSize panel(MenuPanel::kWidth, m_panel->sizeHint().height());
    // The host asks for room for the shadow too; the positioner in showMenu takes the same margins
    // off before placing the panel.
    return panel.grownBy(m);
}

void MenuHost::updateChildVisibility()
{
    // While the panel scales, the host draws a picture of it; the live panel shows once
    // it stands still.
    const bool still = !m_closing && m_animation->state() != QAbstractAnimation::Running;
    m_panel->setGeometry(rect().marginsRemoved(shadowMargins()));
    m_panel->setVisible(still);
    update();
}

void MenuHost::close(std::function<void()> done)
{
    // A second call is dropped together with its callback, so the first choice or dismissal
    // decides the result.
    if (m_closing)
        return;
    // Taken while the panel still shows, so the closing picture has its current look, highlighted
    // row included.
    takeSnapshot();
    m_closing = true;
    m_onClosed = std::move(done);
    if (m_timing.reverseMs <= 0) {
        m_animation->stop();
        auto finish = std::move(m_onClosed);
        m_onClosed = nullptr;
        finish();
        return;
    }
    // Read before the animation is stopped and given a new duration and curve, which would change
    // the value.
    const qreal from = progress();
    m_animation->stop();
    m_animation->setDuration(m_timing.reverseMs);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    m_animation->setDirection(QAbstractAnimation::Backward);
    m_animation->start();
    // A menu still opening closes from where it stands.
    m_animation->setCurrentTime(int(std::cbrt(std::clamp(from, 0.0, 1.0)) * m_timing.reverseMs));
    updateChildVisibility();
}

void MenuHost::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins()));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A visible panel paints itself on top, so just the shadow is needed.
    if (m_panel->isVisible()) {
        AppShadows::paint(p, box, kRadius, shadows(t.isDarkTheme()));
        return;
    }
    const qreal value = std::clamp(progress(), 0.0, 1.0);
    const qreal scale = 0.94 + 0.06 * value;
    // Scaling keeps the corner next to the anchor in place, so the menu seems to grow out of it.
    // Halfway, at 0.5, the scale is 0.97.
    const QPointF origin = m_openAbove ? box.bottomLeft() : box.topLeft();
    p.setOpacity(value);
    p.translate(origin);
    p.scale(scale, scale);
    p.translate(-origin);
    // Drawn before the clip is set, since the shadow lies outside the panel's box.
    AppShadows::paint(p, box, kRadius, shadows(t.isDarkTheme()));
    QPainterPath clip;
    clip.addRoundedRect(box, kRadius, kRadius);
    p.setClipPath(clip);
    p.drawPixmap(box.topLeft(), m_snapshot);
}

void MenuHost::resizeEvent(QResizeEvent *)
{
    updateChildVisibility();
    // The picture is taken once the resize has settled: grabbing here would resize again.
    QPointer<MenuHost> self = this;
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->takeSnapshot();
    });
}

void MenuHost::takeSnapshot()
{
    // Grabbing can lay the panel out and lead back here, which m_grabbing stops. An empty panel
    // leaves the earlier picture in place.
    if (m_grabbing || m_panel->size().isEmpty())
        return;
    m_grabbing = true;
    m_snapshot = m_panel->grab();
    m_grabbing = false;
    update();
}

void MenuHost::mousePressEvent(QMouseEvent *event)
{
    // Accepted in any case, so a press on the header or a divider does nothing. A press on the
    // shadow asks the navigator to pop, which reaches the pop guard set in showMenu and so plays
    // the closing transition.
    event->accept();
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins()));
    if (box.contains(event->position()))
        return;
    // The shadow belongs to the barrier.
    if (NavigatorState *nav = rootNavigatorOf(this))
        nav->maybePop();
}

// showMenu

QCoro::Task<std::optional<int>> showMenu(QRect anchorGlobal, QPointer<QWidget> context, std::vector<RowSpec> rows,
                                         AppContextMenuHeader header, QString semanticLabel,
                                         AppContextMenuTiming timing)
{
    // The parameters are taken by value because the coroutine outlives the caller's expression;
    // context is a QPointer as its widget may be destroyed during the wait. Without a visible
    // navigator of some size, the result is the same as for a dismissal.
    NavigatorState *nav = rootNavigatorOf(context);
    if (!nav || !nav->isVisible() || nav->width() <= 0 || nav->height() <= 0)
        co_return std::nullopt;

    const QRectF global(anchorGlobal);
    // The layout works in the navigator's coordinates, so the global anchor is converted first.
    const QRectF anchor(nav->mapFromGlobal(global.topLeft()), nav->mapFromGlobal(global.bottomRight()));
    const bool openAbove = Layout::opensAbove(anchor, nav->height(), estimateHeight(rows));
    // Read from the context now, because the menu is shown under the root navigator, where a theme
    // set closer to the context would not reach it.
    const std::optional<bool> mode = capturedThemeMode(context ? context.data() : nullptr);

    // Filled by the route's builder and shared with the callbacks below. The QPointer inside turns
    // null when the host is destroyed, so each of them tests it before use.
    auto host = std::make_shared<QPointer<MenuHost>>();
    auto route = std::make_unique<Route>(Route::Kind::Modal, [=]() -> QWidget * {
        auto *menu = new MenuHost(rows, header, semanticLabel, openAbove, timing);
        *host = menu;
        return wrapInCapturedTheme(menu, mode);
    });
    QPointer<Route> routePtr = route.get();
    route->setBarrierDismissible(true);
    const Layout layout{anchor, openAbove};
    route->setPositioner([layout, host](const QRect &area, const QSize &hint) {
        // The hint includes the shadow. With margins of 20, a hint of 300 x 260 is placed as a
        // panel of 260 x 220; at (100, 50) the host then gets (80, 30) with 300 x 260.
        const QMargins m = *host ? (*host)->shadowMargins() : QMargins();
        const QSizeF panel = Layout::constrain(area.size(), QSizeF(hint.shrunkBy(m)));
        const QPointF at = layout.place(area.size(), panel);
        return QRect(QPoint(int(std::round(at.x())), int(std::round(at.y()))), panel.toSize()).marginsAdded(m);
    });
    // A user's dismissal (a click outside, Esc) plays the closing transition first.
    route->setPopGuard([host, routePtr] {
        MenuHost *menu = *host;
        if (!menu || !routePtr)
            return true;
        // The guard refuses the pop and lets the callback of close remove the route once the
        // transition ends. Further attempts while closing are refused too, without starting
        // anything again. The empty result makes showMenu return nullopt.
        if (!menu->isClosing()) {
            menu->close([routePtr] {
                if (routePtr && routePtr->navigator())
                    routePtr->navigator()->popRoute(routePtr, {});
            });
        }
        return false;
    });
    auto focusStep = [host](int step) {
        MenuHost *menu = *host;
        if (!menu || menu->isClosing())
            return;
        const QList<QWidget *> rowsShown = menu->panel()->rows();
        if (rowsShown.isEmpty())
            return;
        const int at = rowsShown.indexOf(QApplication::focusWidget());
        // Without a focused row, Down starts at the first and Up at the last. Otherwise the step
        // wraps around: with 4 rows, Up from 0 gives (0 - 1 + 4) % 4 = 3. Adding the size keeps
        // the left operand from being negative.
        const int next = at < 0 ? (step > 0 ? 0 : int(rowsShown.size()) - 1)
                                : (at + step + int(rowsShown.size())) % int(rowsShown.size());
        rowsShown[next]->setFocus(Qt::TabFocusReason);
    };
    route->keys().bind(Qt::Key_Down, [focusStep] { focusStep(1); });
    route->keys().bind(Qt::Key_Up, [focusStep] { focusStep(-1); });

    auto result = nav->push(std::move(route));
    if (MenuHost *menu = *host) {
        // No row is focused until the user moves there with the keyboard.
        if (routePtr)
            routePtr->setInitialFocus(menu);
        // An explicit setFocus works despite the host's NoFocus policy, which merely keeps Tab and
        // clicks from focusing it.
        menu->setFocus(Qt::OtherFocusReason);
        if (QWidget *layer = routePtr && routePtr->content() ? routePtr->content()->parentWidget() : nullptr)
            layer->setAccessibleName(QStringLiteral("Fechar menu"));
        QObject::connect(menu, &MenuHost::chosen, menu, [menu, routePtr](int index) {
            // The index is carried by the callback, so the caller gets it after the closing
            // transition. It must be stored as an int, the type asked for at the end.
            menu->close([routePtr, index] {
                if (routePtr && routePtr->navigator())
                    routePtr->navigator()->popRoute(routePtr, std::any(index));
            });
        });
    }
    const std::any value = co_await std::move(result);
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing, so a dismissal ends in nullopt.
    if (const int *index = std::any_cast<int>(&value))
        co_return *index;
    co_return std::nullopt;
}

} // namespace vorda::context_menu
