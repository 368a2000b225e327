/*
 * Assembles a dialog frame from options: a header, a body that may scroll, and a footer, stacked
 * in one column. The shell paints the card and reports sizes that respect the height cap, while a
 * separate sibling widget draws the shadow around it. The close button and Esc both end in
 * runCloseAction(), which runs the given close action or asks the navigator to pop. Showing the
 * shell creates the shadow and binds Esc on the route, so the frame should have its parent before
 * it is shown.
 */
#include "design/molecules/app_dialog_shell.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "design/atoms/app_text_atom.h"
#include "design/atoms/badges.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace vorda {

namespace {
// An unbounded frame is as wide as the space allows: the route bounds this hint.
constexpr int kUnbounded = 100000;

// Draws the one-pixel divider inside the widget's own area: the header uses its bottom row, the
// footer its top row.
void drawLine(QWidget *widget, bool top)
{
    QPainter p(widget);
    const QColor line = TavroThemeContext::of(widget).hairline();
    const qreal y = top ? 0 : widget->height() - 1;
    p.fillRect(QRectF(0, y, widget->width(), 1), line);
}

// Walks up from the widget, itself included, and returns the nearest navigator, or null when no
// ancestor is one.
NavigatorState *navigatorAbove(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<NavigatorState *>(w))
            return nav;
    }
    return nullptr;
}

// The body's scroll area, as tall as the body's wrapped content at the width it is given:
// the dialog fits its text and scrolls only once its height is capped.
class BodyScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        QWidget *body = widget();
        if (!body)
            return 0;
        // The frame takes space on both sides, so the body is measured at the width it really
        // gets: 480 with a frame of 1 leaves 478.
        const int inner = width - frameWidth() * 2;
        // A body that doesn't wrap has no height for a width, so its plain hint stands in.
        const int h = body->hasHeightForWidth() ? body->heightForWidth(inner) : body->sizeHint().height();
        return h + frameWidth() * 2;
    }
    QSize sizeHint() const override
    {
        QWidget *body = widget();
        if (!body)
            return QScrollArea::sizeHint();
        const QSize natural = body->sizeHint();
        // The frame is added to the width here because heightForWidth() takes it off again, which
        // measures the body at exactly its natural width.
        return QSize(natural.width() + frameWidth() * 2, heightForWidth(natural.width() + frameWidth() * 2));
    }
    // A minimum height of 0 lets the column squeeze this area below its content, and that is when
    // scrolling starts.
    QSize minimumSizeHint() const override { return QSize(QScrollArea::minimumSizeHint().width(), 0); }
};
} // namespace

namespace detail {

DialogCloseButton::DialogCloseButton(Action onPressed, QWidget *parent)
    : AppControl(parent)
{
    setObjectName(QStringLiteral("dialogCloseButton"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QStringLiteral("ESC - Fechar"));
    setAccessibleName(QStringLiteral("Fechar"));
    setOnPressed(std::move(onPressed));
}

void DialogCloseButton::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Pressed wins over hovered when both hold, giving the stronger tint of 0.1.
    if (isHovered() || isPressed())
        paint::box(p, rect(), 8, withOpacity(t.colors().onSurface, isPressed() ? 0.1 : 0.05));
    paintFocusRing(p, 8);
    paint::icon(p, rect(), AppIcon{QStringLiteral("close")}, 20, t.textSecondary());
}

// Places the optional tile, the title with its optional subtitle, the optional trailing widget and
// the close button from left to right. An empty onClose means no close button is made.
DialogHeader::DialogHeader(const AppDialogShellOptions &options, Action onClose, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dialogHeader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followThemeChanges(this);
    const bool compact = options.compact;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(compact ? 16 : 20, compact ? 12 : 16, compact ? 16 : 20,
                            compact ? 12 : 16);
    row->setSpacing(0);

    if (!options.icon.isNull()) {
        m_tile = new TintedIconTile(options.icon, this);
        m_tile->setColor(options.accentColor);
        m_tile->setIconSize(compact ? 18 : 20);
        m_tile->setInset(compact ? 8 : 10);
        m_tile->setRadius(10);
        m_tile->setSolid(false);
        row->addWidget(m_tile, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->setContentsMargins(0, 0, 0, 0);
    m_title = new AppTextAtom(options.title, this);
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    const qreal titleSize = compact ? 16 : 18;
    // The size is captured by value because the style function is kept and may run after this
    // constructor has returned.
    m_title->setStyle([titleSize](const TavroThemeContext &t) {
        return t.textStyles().titleMedium.withColor(t.colors().onSurface).withWeight(700).withSize(titleSize)
            .withLetterSpacing(-0.2);
    });
    // Ignored keeps a long title from setting the dialog's width; the texts column takes the free
    // space through its stretch of 1.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(m_title);
    if (options.subtitle) {
        m_subtitle = new AppTextAtom(*options.subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("dialogSubtitle"));
        m_subtitle->setStyle([](const TavroThemeContext &t) {
            return t.textStyles().bodySmall.withColor(t.textMuted()).withWeight(500);
        });
        m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        texts->addWidget(m_subtitle);
    }
    row->addLayout(texts, 1);

    if (options.headerTrailing) {
        // Hands the widget to the header, which deletes it with its other children.
        options.headerTrailing->setParent(this);
        row->addWidget(options.headerTrailing, 0, Qt::AlignVCenter);
    }
    if (onClose) {
        row->addSpacing(8);
        m_close = new DialogCloseButton(std::move(onClose), this);
        row->addWidget(m_close, 0, Qt::AlignVCenter);
    }
}

void DialogHeader::paintEvent(QPaintEvent *)
{
    drawLine(this, false);
}

} // namespace detail

// Entries in actions must not be null, as each is used directly; leading may be null. The widgets
// passed in become children of the footer.
AppDialogFooter::AppDialogFooter(const std::optional<QString> &hint,
                                 const QList<QWidget *> &actions, bool compact, QWidget *leading,
                                 QWidget *parent)
    : QWidget(parent)
    , m_actions(actions)
{
    setObjectName(QStringLiteral("appDialogFooter"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followThemeChanges(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(compact ? 16 : 20, compact ? 10 : 12, compact ? 16 : 20,
                            compact ? 10 : 12);
    row->setSpacing(0);
    if (leading) {
        leading->setParent(this);
        row->addWidget(leading, 0, Qt::AlignVCenter);
        row->addSpacing(12);
    }
    if (hint) {
        // The hint takes the free width and wraps between its parts when the buttons leave
        // too little; the footer grows to hold its lines.
        m_hint = new ShortcutHintText(*hint, Qt::AlignLeft, this);
        row->addWidget(m_hint, 1);
    } else {
        // With no hint, this empty stretch pushes the buttons to the right edge.
        row->addStretch(1);
    }
    for (int i = 0; i < actions.size(); ++i) {
        // Gaps go between buttons and not before the first: three compact buttons have two gaps of
        // 8.
        if (i > 0)
            row->addSpacing(compact ? 8 : 12);
        actions[i]->setParent(this);
        row->addWidget(actions[i], 0, Qt::AlignVCenter);
    }
}

QString AppDialogFooter::hintText() const
{
    return m_hint ? m_hint->text() : QString();
}

void AppDialogFooter::paintEvent(QPaintEvent *)
{
    drawLine(this, true);
}

// Takes over the content and footer widgets named in the options by reparenting them. The size
// limits come last and apply to the shell as a whole.
AppDialogShell::AppDialogShell(AppDialogShellOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("appDialogShell"));
    // Lets the frame take keyboard focus, which keyPressEvent() needs to see Esc when there is no
    // route.
    setFocusPolicy(Qt::StrongFocus);
    followThemeChanges(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (m_options.showHeader) {
        // Stays empty unless the title bar is to offer closing; the header then leaves its button
        // out.
        Action close;
        if (m_options.hasCloseOnTitle)
            close = [this] { runCloseAction(); };
        m_header = new detail::DialogHeader(m_options, std::move(close), this);
        column->addWidget(m_header);
    }

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("dialogBody"));
    auto *bodyLayout = new QVBoxLayout(m_body);
    const QMarginsF pad = m_options.contentPadding;
    bodyLayout->setContentsMargins(int(pad.left()), int(pad.top()), int(pad.right()),
                                   int(pad.bottom()));
    bodyLayout->setSpacing(0);
    if (m_options.content) {
        m_options.content->setParent(m_body);
        bodyLayout->addWidget(m_options.content);
    }

    // An expanding body skips the scroll area and gets the free height itself.
    if (!m_options.expandContentWidget && m_options.scrollable) {
        m_scroll = new BodyScrollArea(this);
        m_scroll->setObjectName(QStringLiteral("dialogScroll"));
        m_scroll->setFrameShape(QFrame::NoFrame);
        // The body follows the viewport's width, so its text wraps instead of running off the
        // side, where the horizontal scroll bar is turned off.
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_body->setAutoFillBackground(false);
        m_scroll->setWidget(m_body);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        m_scroll->setSizePolicy(policy);
        column->addWidget(m_scroll, m_options.expandContentWidget ? 1 : 0);
    } else {
        // Without expansion the body is the part that gives way when the cap is reached.
        m_body->setSizePolicy(QSizePolicy::Preferred, m_options.expandContentWidget
                                                          ? QSizePolicy::Expanding
                                                          : QSizePolicy::Preferred);
        column->addWidget(m_body, m_options.expandContentWidget ? 1 : 0);
    }

    if (m_options.footer) {
        m_options.footer->setParent(this);
        column->addWidget(m_options.footer);
    }
    if (!m_options.expandContentWidget)
        column->addStretch(0);

    if (m_options.width)
        setFixedWidth(int(*m_options.width));
    // The smaller limit wins, so a larger maxWidth can't loosen the fixed width set above: width
    // 480 with maxWidth 600 keeps the maximum at 480.
    if (m_options.maxWidth)
        setMaximumWidth(qMin(maximumWidth(), int(*m_options.maxWidth)));
    if (m_options.maxHeight)
        setMaximumHeight(int(*m_options.maxHeight));
}

AppDialogShell::~AppDialogShell()
{
    // The shadow is a child of the frame's parent, not of the frame, so Qt wouldn't delete it
    // along with the frame. Deleting null does nothing when none was made.
    delete m_shadow.data();
}

namespace detail {

// Made as a sibling of the frame, because a child would be clipped to the frame's own rectangle
// and could not draw around it. It watches the frame's events to stay aligned, and lets mouse
// events through to what lies below.
DialogShadow::DialogShadow(QWidget *frame) : QWidget(frame->parentWidget()), m_frame(frame)
{
    setObjectName(QStringLiteral("dialogShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    frame->installEventFilter(this);
    follow();
}

// Used for both the room reserved in follow() and the drawing in paintEvent(), so the two agree.
BoxShadows DialogShadow::shadows()
{
    return {{argb(0x2E101828), QPointF(0, 20), 48, 0}};
}

// Brings the shadow's geometry, stacking and visibility in line with the frame. The parents must
// match, since geometry and stacking have meaning just among siblings; otherwise the shadow hides.
void DialogShadow::follow()
{
    if (!m_frame || m_frame->parentWidget() != parentWidget()) {
        hide();
        return;
    }
    const QMarginsF e = AppShadows::extent(shadows());
    const QMargins room(int(std::ceil(e.left())), int(std::ceil(e.top())), int(std::ceil(e.right())),
                        int(std::ceil(e.bottom())));
    // With a room of 50 on each side, a frame at (100, 80) sized 480 by 300 gives a shadow at (50,
    // 30) sized 580 by 400.
    setGeometry(m_frame->geometry().marginsAdded(room));
    stackUnder(m_frame);
    setVisible(m_frame->isVisible());
}

bool DialogShadow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            follow();
            break;
        case QEvent::ParentChange:
            // Must come before follow(), which would find different parents and hide the shadow.
            // setParent() also hides a widget, and follow() shows it again if the frame is
            // visible.
            setParent(m_frame->parentWidget());
            follow();
            break;
        default:
            break;
        }
    }
    // The event is passed on rather than consumed, so the frame still handles its own moves and
    // resizes.
    return QWidget::eventFilter(watched, event);
}

void DialogShadow::paintEvent(QPaintEvent *)
{
    if (!m_frame)
        return;
    QPainter p(this);
    // Turns the frame's position into the shadow's own coordinates: a frame at (100, 80) and a
    // shadow at (50, 30) put the box at (50, 50).
    const QRectF box(m_frame->geometry().topLeft() - geometry().topLeft(), QSizeF(m_frame->size()));
    // Follows the shell's corner radius, so the cut-out matches the painted card; another kind of
    // frame gets 14.
    const qreal r = qobject_cast<AppDialogShell *>(m_frame) ? qobject_cast<AppDialogShell *>(m_frame)->options().borderRadius
                                                            : 14;
    // Only the part outside the frame shows; the frame covers the rest.
    QPainterPath outside;
    outside.addRect(QRectF(rect()));
    QPainterPath card;
    card.addRoundedRect(box, r, r);
    p.setClipPath(outside.subtracted(card));
    AppShadows::paint(p, box, r, shadows());
}

} // namespace detail

detail::DialogCloseButton *AppDialogShell::closeButton() const
{
    return m_header ? m_header->closeButton() : nullptr;
}

// The single way out for the close button and Esc. A custom close action replaces the navigator's
// pop instead of running before it.
void AppDialogShell::runCloseAction()
{
    Route *route = Route::of(this);
    // A dialog whose route is not the current one ignores the request, so it can't close what is
    // above it.
    if (route && !route->isCurrent())
        return;
    if (m_options.onClose) {
        // A copy: the action may close (and later destroy) this frame.
        Action close = m_options.onClose;
        close();
        return;
    }
    // Without a route the nearest navigator among the ancestors is asked; if there is none either,
    // nothing happens.
    NavigatorState *nav = route ? route->navigator() : navigatorAbove(this);
    if (nav)
        nav->maybePop();
}

std::optional<int> AppDialogShell::heightCap() const
{
    if (m_options.maxHeight)
        return int(*m_options.maxHeight);
    return std::nullopt;
}

int AppDialogShell::heightForWidth(int width) const
{
    // An expanding body asks for as much height as it may have, whatever the width.
    if (m_options.expandContentWidget)
        return heightCap().value_or(kUnbounded);
    int h = layout()->totalHeightForWidth(width);
    // The layout answers with a negative number when nothing in it depends on the width, so the
    // plain hint is used instead.
    if (h < 0)
        h = layout()->totalSizeHint().height();
    if (auto cap = heightCap())
        h = qMin(h, *cap);
    return h;
}

QSize AppDialogShell::sizeHint() const
{
    const int w = m_options.width ? int(*m_options.width) : kUnbounded;
    const QSize natural = layout()->totalSizeHint();
    int h = m_options.expandContentWidget ? heightCap().value_or(kUnbounded) : natural.height();
    if (auto cap = heightCap())
        h = qMin(h, *cap);
    // The maximum width cuts the unbounded hint down: with maxWidth 560 and no width, 100000
    // becomes 560.
    return QSize(qMin(w, maximumWidth()), h);
}

QSize AppDialogShell::minimumSizeHint() const
{
    // The height of 0 lets the parent make the dialog shorter than its content, and the width of
    // 240 gives way to a smaller maximum.
    return QSize(qMin(240, maximumWidth()), 0);
}

void AppDialogShell::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal r = m_options.borderRadius;
    QPainterPath shape;
    // The half-pixel inset puts the one-pixel outline on whole pixels and keeps its outer half
    // inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    p.fillPath(shape, t.components().dialog.background);
    p.setPen(QPen(t.hairline(), 1));
    p.drawPath(shape);
}

void AppDialogShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Waits for a show with a parent, since the shadow becomes that parent's child. Later shows
    // reuse the same shadow.
    if (!m_shadow && parentWidget())
        m_shadow = new detail::DialogShadow(this);
    if (m_escapeBound || !bindsEscape())
        return;
    // Inside a route, Esc belongs to the route's key map, so only the top dialog reacts.
    if (Route *route = Route::of(this)) {
        // Set even when Esc already has a binding on the route: that binding is kept, and later
        // shows don't try again. Without a route the flag stays false, so the next show checks
        // afresh.
        m_escapeBound = true;
        if (!route->keys().isBound(Qt::Key_Escape)) {
            // The binding sits in the route's key map and may outlive this frame; the guarded
            // pointer turns null then and the key does nothing.
            QPointer<AppDialogShell> self(this);
            route->keys().bind(Qt::Key_Escape, [self] {
                if (self)
                    self->runCloseAction();
            });
        }
    }
}

void AppDialogShell::keyPressEvent(QKeyEvent *event)
{
    // A frame outside any route handles Esc itself.
    if (bindsEscape() && !Route::of(this) && event->key() == Qt::Key_Escape
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        runCloseAction();
        event->accept();
        return;
    }
    // Other keys take the default path, so a parent can still handle them.
    QWidget::keyPressEvent(event);
}

} // namespace vorda
