/*
 * Draws the station's navigation rail in a wide form and a narrow one, and reports taps through
 * stored actions. The shell pushes a whole state into the sidebar, which rebuilds the entries only
 * if their data differ, then hands selection, form and names down to the entries, header and
 * footer. Two animations run side by side: the sidebar animates its width, while each entry
 * animates its height and derives its inset from that. Counts take another path: an entry listens
 * to its notifier directly and updates its pill without a new state.
 */
#include "app/modules/home/tavro_sidebar.h"

#include "app/shared/theme_switch/tavro_vorda_logo.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vorda {

namespace {

// One value shared by the entries of every sidebar. It is read when a hover begins, so a change
// does not affect a wait already running.
int g_tooltipDelay = SidebarMenuItem::kTooltipDelayMs;

} // namespace

// ---------------------------------------------------------------------------------------
// Count badge

SidebarCountBadge::SidebarCountBadge(QWidget *parent)
    : QWidget(parent)
{
    // The pill lies on top of the entry; without this it would take the clicks and hovers meant
    // for the entry beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followThemeChanges(this);
    hide();
}

QString SidebarCountBadge::text(int count)
{
    // 99 is written out and 100 becomes "99+", which limits a large count to three characters.
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

void SidebarCountBadge::setCount(std::optional<int> count)
{
    m_count = count;
    setVisible(shows(count));
    // Both the text and the form change the size hint, so the pill is resized at once and its
    // owner then positions it by the new hint.
    updateGeometry();
    adjustSize();
    update();
}

void SidebarCountBadge::setExpanded(bool expanded)
{
    m_expanded = expanded;
    updateGeometry();
    adjustSize();
    update();
}

static TextStyle badgeStyle()
{
    return TextStyle{}.withFamily(kAppFontFamily).withSize(10).withWeight(700).withHeight(1.2);
}

QSize SidebarCountBadge::sizeHint() const
{
    // The minimum of 18 equals the pill's height, so a single narrow digit sits in a circle.
    // Longer texts get 5 pixels on each side.
    const qreal pill = std::max<qreal>(18, paint::textWidth(badgeStyle(), text()) + 10);
    // The narrow form adds 2 pixels on every side for the ring, so the smallest badge grows from
    // 18 by 18 to 22 by 22.
    const int ring = m_expanded ? 0 : 2;
    return QSize(qCeil(pill) + 2 * ring, 18 + 2 * ring);
}

void SidebarCountBadge::paintEvent(QPaintEvent *)
{
    if (!shows(m_count))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all = QRectF(rect());
    if (!m_expanded) {
        painter.setPen(Qt::NoPen);
        // A ring in the rail's own background sets the pill off the entry it overlaps.
        painter.setBrush(TavroThemeContext::of(this).components().navigationRail.background);
        painter.drawRoundedRect(all, all.height() / 2, all.height() / 2);
    }
    // Takes the ring's 2 pixels off again, so the pill itself has the same size in both forms.
    const QRectF pill = m_expanded ? all : all.adjusted(2, 2, -2, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::danger());
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    paint::textLine(painter, pill, badgeStyle().withColor(Qt::white), text(), Qt::AlignCenter);
}

// ---------------------------------------------------------------------------------------
// Menu entry

SidebarMenuItem::SidebarMenuItem(const AppIcon &icon, const QString &label, QWidget *parent)
    : AppControl(parent)
    , m_icon(icon)
    , m_label(label)
    , m_badge(new SidebarCountBadge(this))
    , m_form(new QVariantAnimation(this))
    , m_tooltipTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("sidebarItem"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_form->setDuration(kFormChangeMs);
    m_form->setEasingCurve(QEasingCurve::InOutCubic);
    // The height is the only animated value. The side inset, the icon and label positions and the
    // badge position are worked out from it, so they have to be refreshed on every step.
    connect(m_form, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_height = value.toReal();
        setFixedHeight(qRound(m_height));
        placeBadge();
        update();
    });
    setFixedHeight(48);
    m_tooltipTimer->setSingleShot(true);
    connect(m_tooltipTimer, &QTimer::timeout, this, [this] {
        // Checked again when the wait ends, because the form or the hover may have changed since
        // the timer started.
        if (m_expanded || !isHovered())
            return;
        // Anchored at the middle of the entry's bottom edge, in screen coordinates as QToolTip
        // expects.
        QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), m_label, this);
    });
}

void SidebarMenuItem::setTooltipDelay(int ms)
{
    g_tooltipDelay = ms;
}

int SidebarMenuItem::tooltipDelay()
{
    return g_tooltipDelay;
}

bool SidebarMenuItem::isTooltipPending() const
{
    return m_tooltipTimer->isActive();
}

void SidebarMenuItem::setLabel(const QString &label)
{
    m_label = label;
    update();
}

void SidebarMenuItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void SidebarMenuItem::setExpanded(bool expanded)
{
    // An unchanged form returns early only when no animation is running. During one the call goes
    // through and animates again from the present height.
    if (m_expanded == expanded && m_form->state() != QAbstractAnimation::Running)
        return;
    m_expanded = expanded;
    m_badge->setExpanded(expanded);
    if (expanded) {
        // The wide form shows the full label, so both a pending tooltip and one already on screen
        // are dropped.
        m_tooltipTimer->stop();
        QToolTip::hideText();
    }
    m_form->stop();
    if (isVisible()) {
        // Starts from the height now on screen, not from the other form's height, so reversing
        // halfway does not make the entry jump.
        m_form->setStartValue(m_height);
        m_form->setEndValue(targetHeight());
        m_form->start();
    } else {
        // An entry that is not visible takes its final height at once, since nobody would see the
        // animation.
        m_height = targetHeight();
        setFixedHeight(qRound(m_height));
    }
    placeBadge();
    update();
}

void SidebarMenuItem::setBadge(SidebarBadge *badge)
{
    if (m_source == badge)
        return;
    // The old connection has to go before the source is replaced, or the former notifier would
    // keep triggering reads. Disconnecting an empty connection, as on the first call, does
    // nothing.
    disconnect(m_sourceConnection);
    m_source = badge;
    if (badge)
        m_sourceConnection = connect(badge, &ValueNotifierBase::changed, this, &SidebarMenuItem::readBadge);
    // Reads the value right away: the signal only reports later changes, and a badge set to null
    // must clear the old count.
    readBadge();
}

void SidebarMenuItem::readBadge()
{
    // An entry without a notifier has no count at all, which is kept apart from a count of zero.
    m_badge->setCount(m_source ? std::optional<int>(m_source->value()) : std::nullopt);
    placeBadge();
}

qreal SidebarMenuItem::sideInset() const
{
    // The inset moves with the height between the two forms.
    const qreal t = std::clamp((m_height - 48) / 16, 0.0, 1.0);
    // At height 48 the inset is 12, at 56 it is 8 and at 64 it is 4. The clamp holds it within 4
    // and 12 for heights outside that range.
    return 12 + (4 - 12) * t;
}

QRectF SidebarMenuItem::iconRect() const
{
    if (m_expanded)
        return QRectF(sideInset(), (height() - 22) / 2.0, 22, 22);
    // A centred column: icon 24, a 5-pixel gap, a label line of 10.5 × 1.1.
    const qreal column = 24 + 5 + 10.5 * 1.1;
    // The column is 24 + 5 + 11.55 = 40.55 high, so in an entry 64 high the icon starts 11.725
    // from the top.
    return QRectF((width() - 24) / 2.0, (height() - column) / 2.0, 24, 24);
}

QRectF SidebarMenuItem::labelRect() const
{
    if (m_expanded) {
        // With the inset at 12 the text begins at 46: inset, the 22-pixel icon and a gap of 12.
        const qreal left = sideInset() + 22 + 12;
        qreal right = width() - sideInset();
        // A visible pill takes its width and a gap of 8 from the label. In an entry 200 wide with
        // an 18-pixel pill the label ends at 200 - 12 - 26 = 162.
        if (m_badge->isVisible())
            right -= m_badge->width() + 8;
        // While the sidebar is narrow during its animation the right edge can fall left of the
        // text's start; the width then stops at zero instead of going negative.
        return QRectF(left, 0, std::max<qreal>(0, right - left), height());
    }
    // The short label may use the tile's whole width: "Comandas" fits, where the side
    // insets would cut it.
    const QRectF icon = iconRect();
    return QRectF(0, icon.bottom() + 5, width(), 10.5 * 1.1 + 2);
}

QColor SidebarMenuItem::iconColor() const
{
    const TavroThemeContext t = theme();
    if (m_selected)
        return AppPalette::softText(t.colors().primary, t.isDarkTheme());
    return t.textMuted();
}

QColor SidebarMenuItem::labelColor() const
{
    const TavroThemeContext t = theme();
    if (m_selected)
        return AppPalette::softText(t.colors().primary, t.isDarkTheme());
    return m_expanded ? t.textSecondary() : t.textMuted();
}

QColor SidebarMenuItem::backgroundColor() const
{
    const TavroThemeContext t = theme();
    // Selection is tested before hover, so pointing at the selected entry does not change its
    // background.
    if (m_selected)
        return AppPalette::softBg(t.colors().primary, t.isDarkTheme());
    if (isHovered())
        return withOpacity(t.colors().primary, 0.05);
    return Qt::transparent;
}

QSize SidebarMenuItem::sizeHint() const
{
    // The width is only a hint, since the size policy lets the layout stretch the entry; the
    // height follows the animated value.
    return QSize(m_expanded ? 200 : 56, qRound(m_height));
}

QPainterPath SidebarMenuItem::inkShape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    return path;
}

bool SidebarMenuItem::event(QEvent *event)
{
    // The base class handles the event first, and its answer is returned for everything except
    // tooltip events.
    const bool handled = AppControl::event(event);
    switch (event->type()) {
    case QEvent::HoverEnter:
        // Only the narrow form waits for a tooltip. Starting the timer again restarts the full
        // delay.
        if (!m_expanded)
            m_tooltipTimer->start(g_tooltipDelay);
        break;
    case QEvent::HoverLeave:
        m_tooltipTimer->stop();
        break;
    case QEvent::ToolTip:
        // Only the entry's own hover wait shows the tooltip.
        return true;
    default:
        break;
    }
    return handled;
}

void SidebarMenuItem::resizeEvent(QResizeEvent *event)
{
    AppControl::resizeEvent(event);
    // The badge is in no layout and is placed from the right edge, so a change of width has to
    // move it by hand.
    placeBadge();
}

void SidebarMenuItem::placeBadge()
{
    const QSize size = m_badge->sizeHint();
    if (m_expanded) {
        // In a settled entry 200 wide an 18-pixel pill lands at x = 200 - 12 - 18 = 170, centred
        // vertically.
        m_badge->setGeometry(width() - qRound(sideInset()) - size.width(), (height() - size.height()) / 2,
                             size.width(), size.height());
    } else {
        // On the tile's top right corner: the pill 2 pixels in from it, its ring on the edge.
        m_badge->setGeometry(width() - size.width(), 0, size.width(), size.height());
    }
    m_badge->raise();
}

void SidebarMenuItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = theme();
    paint::box(painter, QRectF(rect()), 10, backgroundColor());
    paint::icon(painter, iconRect(), m_icon, m_expanded ? 22 : 24, iconColor());
    if (m_expanded) {
        const TextStyle style = t.textStyles().labelLarge.withWeight(600).withColor(labelColor());
        paint::textLine(painter, labelRect(), style, m_label);
    } else {
        const TextStyle style = t.textStyles().labelSmall.withWeight(600).withSize(10.5).withHeight(1.1)
                                    .withColor(labelColor());
        paint::textLine(painter, labelRect(), style, m_label, Qt::AlignHCenter);
    }
    // The ripple is painted over the icon and label, and the focus ring last so that nothing
    // covers it.
    paintRipple(painter);
    if (hasFocus())
        paintFocusRing(painter, 10);
}

// ---------------------------------------------------------------------------------------
// Toggle button

SidebarToggleButton::SidebarToggleButton(QWidget *parent)
    : AppControl(parent)
{
    setObjectName(QStringLiteral("sidebarToggle"));
    setFixedSize(36, 36);
    // Run here for the tooltip text, which would otherwise stay empty until the first change of
    // form.
    setExpanded(true);
}

void SidebarToggleButton::setExpanded(bool expanded)
{
    m_expanded = expanded;
    setToolTip(expanded ? QStringLiteral("Recolher menu") : QStringLiteral("Expandir menu"));
    update();
}

AppIcon SidebarToggleButton::chevron() const
{
    return AppIcon{m_expanded ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right")};
}

void SidebarToggleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = theme();
    paint::box(painter, QRectF(rect()), 8, t.panelColorStrong());
    paint::icon(painter, QRectF(rect()), chevron(), 20, t.textSecondary());
    paintRipple(painter);
    if (hasFocus())
        paintFocusRing(painter, 8);
}

// ---------------------------------------------------------------------------------------
// Header

SidebarHeader::SidebarHeader(QWidget *parent)
    : QWidget(parent)
    , m_logo(new TavroVordaLogo(88, this))
    , m_product(lineText(QStringLiteral("Tavro Vorda"),
                         [](const TavroThemeContext &t) {
                             return t.textStyles().titleSmall.withWeight(700).withSize(15)
                                 .withLetterSpacing(-0.2).withColor(t.colors().onSurface);
                         },
                         this))
    , m_company(lineText({},
                         [](const TavroThemeContext &t) {
                             return t.textStyles().bodySmall.withWeight(500).withColor(t.textMuted());
                         },
                         this))
    , m_toggle(new SidebarToggleButton(this))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("sidebarHeader"));
    m_product->setObjectName(QStringLiteral("productName"));
    m_company->setObjectName(QStringLiteral("companyName"));
    m_product->setAlignment(Qt::AlignHCenter);
    m_company->setAlignment(Qt::AlignHCenter);
    m_layout->setSpacing(0);
    // In the narrow form the logo acts as a second toggle; the event filter turns its mouse
    // releases into presses.
    m_logo->installEventFilter(this);
    // The stored action is looked up at each press, so it may be set or replaced after
    // construction, and a press before that does nothing.
    m_toggle->setOnPressed([this] {
        if (m_onToggle)
            m_onToggle();
    });
    // The first layout must be made here, because setState returns early when the form and company
    // are unchanged.
    relayout();
}

void SidebarHeader::setOnToggle(Action action)
{
    m_onToggle = std::move(action);
}

QString SidebarHeader::productName() const
{
    return m_product->text();
}

QString SidebarHeader::companyLine() const
{
    // Asks whether the line would show within the header, so the answer holds even while the
    // window itself is hidden.
    return m_company->isVisibleTo(this) ? m_company->text() : QString();
}

void SidebarHeader::setState(bool expanded, const std::optional<QString> &companyName)
{
    const QString company = companyName.value_or(QString());
    // The company text doubles as the stored state: an absent name and an empty one compare equal
    // and cause no new layout.
    if (m_expanded == expanded && m_company->text() == company)
        return;
    m_expanded = expanded;
    m_company->setText(company);
    relayout();
}

void SidebarHeader::relayout()
{
    // Deleting a layout item does not delete its widget; the logo, labels and toggle stay children
    // of the header and are added again below. The nested company row is itself an item and goes
    // with this loop.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    m_toggle->setExpanded(m_expanded);
    m_logo->setToolTip(m_expanded ? QString() : QStringLiteral("Expandir menu"));
    m_logo->setCursor(m_expanded ? Qt::ArrowCursor : Qt::PointingHandCursor);
    if (m_expanded) {
        m_layout->setContentsMargins(12, 12, 8, 16);
        m_logo->setLogoSize(88);
        m_layout->addSpacing(4);
        m_layout->addWidget(m_logo, 0, Qt::AlignHCenter);
        m_layout->addSpacing(8);
        m_layout->addWidget(m_product);
        m_product->show();
        if (!m_company->text().isEmpty()) {
            auto *inset = new QHBoxLayout;
            inset->setContentsMargins(8, 0, 8, 0);
            inset->addWidget(m_company);
            m_layout->addLayout(inset);
            m_company->show();
        } else {
            m_company->hide();
        }
    } else {
        m_layout->setContentsMargins(0, 12, 0, 12);
        m_logo->setLogoSize(48);
        m_product->hide();
        m_company->hide();
        m_layout->addWidget(m_logo, 0, Qt::AlignHCenter);
        m_layout->addSpacing(8);
        // The toggle belongs to the layout only in this form. In the wide form it is left out and
        // has to be positioned by hand.
        m_layout->addWidget(m_toggle, 0, Qt::AlignHCenter);
    }
    updateGeometry();
    // In the expanded form the toggle floats in the top right corner.
    if (m_expanded) {
        // The toggle is 36 wide, so a header 240 wide puts it at x = 240 - 8 - 36 = 196.
        m_toggle->move(width() - 8 - m_toggle->width(), 12);
        m_toggle->raise();
    }
}

void SidebarHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The header's width changes at every step of the sidebar's animation, and no layout moves the
    // toggle along in this form.
    if (m_expanded) {
        m_toggle->move(width() - 8 - m_toggle->width(), 12);
        m_toggle->raise();
    }
}

bool SidebarHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_logo && !m_expanded && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A release counts only inside the logo, so a press that is dragged off it before release
        // does not toggle the menu.
        if (mouse->button() == Qt::LeftButton && m_logo->rect().contains(mouse->position().toPoint())
            && m_onToggle) {
            m_onToggle();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Footer

namespace {

// The operator's initials in a rounded square.
class InitialsAvatar : public QWidget
{
public:
    explicit InitialsAvatar(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("userInitials"));
        setFixedSize(34, 34);
        followThemeChanges(this);
    }
    // A plain field with no setter, so whoever changes it has to call update() for the new letters
    // to be painted.
    QString initials;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TavroThemeContext t = TavroThemeContext::of(this);
        const QColor fill = ColorScheme::orElse(t.colors().primaryContainer, t.colors().primary);
        paint::box(painter, QRectF(rect()), 8, fill);
        const TextStyle style = t.textStyles().labelSmall.withWeight(700).withSize(12)
                                    .withColor(AppPalette::softText(t.colors().primary, t.isDarkTheme()));
        paint::textLine(painter, QRectF(rect()), style, initials, Qt::AlignCenter);
    }
};

} // namespace

SidebarFooter::SidebarFooter(QWidget *parent)
    : QWidget(parent)
    , m_userRow(new QWidget(this))
    , m_avatar(new InitialsAvatar(m_userRow))
    , m_userName(lineText({},
                          [](const TavroThemeContext &t) {
                              return t.textStyles().bodySmall.withWeight(600).withColor(t.colors().onSurface);
                          },
                          m_userRow))
    , m_userCompany(lineText({},
                             [](const TavroThemeContext &t) {
                                 return t.textStyles().bodySmall.withSize(11).withColor(t.textMuted());
                             },
                             m_userRow))
    , m_settings(new SidebarMenuItem(AppIcon{QStringLiteral("tune")}, QStringLiteral("Configurações"), this))
    , m_exit(new SidebarMenuItem(AppIcon{QStringLiteral("logout")}, QStringLiteral("Sair"), this))
{
    setObjectName(QStringLiteral("sidebarFooter"));
    m_userName->setObjectName(QStringLiteral("userName"));
    m_userCompany->setObjectName(QStringLiteral("userCompany"));
    m_settings->setObjectName(QStringLiteral("sidebarSettings"));
    m_exit->setObjectName(QStringLiteral("sidebarExit"));
    followThemeChanges(this);

    auto *row = new QHBoxLayout(m_userRow);
    row->setContentsMargins(4, 4, 4, 8);
    row->setSpacing(8);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    // Stretches above and below centre the lines against the avatar, also when the company is
    // hidden and the name stands alone.
    names->addStretch();
    names->addWidget(m_userName);
    names->addWidget(m_userCompany);
    names->addStretch();
    row->addLayout(names, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 12);
    layout->setSpacing(0);
    layout->addWidget(m_userRow);
    layout->addWidget(m_settings);
    layout->addSpacing(4);
    layout->addWidget(m_exit);
    layout->addSpacing(4);
    // Starts without a user, which keeps the user row hidden until the sidebar passes a name.
    setState(true, std::nullopt, std::nullopt);
}

void SidebarFooter::setOnSettings(Action action)
{
    m_settings->setOnPressed(std::move(action));
}

void SidebarFooter::setOnExit(Action action)
{
    m_exit->setOnPressed(std::move(action));
}

QString SidebarFooter::initials(const std::optional<QString> &name)
{
    // An absent name and one made only of blanks end up the same here, and both give the bullet.
    const QString trimmed = name ? name->trimmed() : QString();
    if (trimmed.isEmpty())
        return QStringLiteral("•");
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // After trimming there is at least one word, so first() and last() below are valid. Runs of
    // blanks count as one separator.
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    if (words.size() == 1)
        return words.first().left(1).toUpper();
    // Only the outer words count: "ab cd ef" gives "AE", while the single word "ab" gives "A"
    // above.
    return (words.first().left(1) + words.last().left(1)).toUpper();
}

void SidebarFooter::setState(bool expanded, const std::optional<QString> &userName,
                             const std::optional<QString> &companyName)
{
    // The row needs both the wide form and a non-empty name. Hiding it hides the company line too,
    // whatever that line's own setting.
    const bool showUser = expanded && userName && !userName->isEmpty();
    m_userRow->setVisible(showUser);
    // The constructor puts an InitialsAvatar into this member, which is what makes the static cast
    // valid.
    static_cast<InitialsAvatar *>(m_avatar)->initials = initials(userName);
    m_avatar->update();
    m_userName->setText(userName.value_or(QString()));
    const QString company = companyName.value_or(QString());
    m_userCompany->setText(company);
    m_userCompany->setVisible(!company.isEmpty());
    // The full word is too long for the narrow tile, so this label has a short form; the exit
    // entry keeps its label in both.
    m_settings->setLabel(expanded ? QStringLiteral("Configurações") : QStringLiteral("Config."));
    m_settings->setExpanded(expanded);
    m_exit->setExpanded(expanded);
}

void SidebarFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ComponentThemes::Divider &divider = TavroThemeContext::of(this).components().divider;
    painter.fillRect(QRectF(0, 0, width(), divider.thickness), divider.color);
}

// ---------------------------------------------------------------------------------------
// Sidebar

TavroSidebar::TavroSidebar(QWidget *parent)
    : QWidget(parent)
    , m_header(new SidebarHeader(this))
    , m_footer(new SidebarFooter(this))
    , m_scroll(new QScrollArea(this))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
    , m_widthAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("TavroSidebar"));
    // Tells Qt not to erase the background first, so paintEvent must cover the whole rectangle or
    // stale pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
    followThemeChanges(this);
    setFixedWidth(kExpandedWidth);

    m_widthAnimation->setDuration(kWidthChangeMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setShownWidth(value.toReal()); });
    connect(m_widthAnimation, &QVariantAnimation::finished, this, [this] {
        // The shell lays its column out for the width the sidebar settled at.
        updateGeometry();
        Q_EMIT widthSettled();
    });

    m_listLayout->setContentsMargins(8, 0, 8, 0);
    m_listLayout->setSpacing(4);
    // The stretch stays last in the list, since entries are inserted before it; it takes the spare
    // height and keeps them packed at the top.
    m_listLayout->addStretch();
    m_list->setObjectName(QStringLiteral("sidebarList"));
    m_scroll->setObjectName(QStringLiteral("sidebarScroll"));
    // The list was created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_list);
    // Makes the list follow the scroll area's width, so the entries widen and narrow with the
    // sidebar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The entries sit on the sidebar's own surface, not on the window colour the app's
    // style gives scroll areas.
    m_scroll->setStyleSheet(QStringLiteral("#sidebarScroll, #sidebarScroll > QWidget, #sidebarList "
                                           "{ background: transparent; }"));

    auto *layout = new QVBoxLayout(this);
    // Room on the right for the hairline border.
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    // This single pixel is where paintEvent draws the divider under the header; the 8 after it
    // separate the divider from the entries.
    layout->addSpacing(1);
    layout->addSpacing(8);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_footer);
}

void TavroSidebar::setOnToggle(Action action)
{
    m_header->setOnToggle(std::move(action));
}

void TavroSidebar::setOnSettings(Action action)
{
    m_footer->setOnSettings(std::move(action));
}

void TavroSidebar::setOnExit(Action action)
{
    m_footer->setOnExit(std::move(action));
}

void TavroSidebar::setShownWidth(qreal width)
{
    m_shownWidth = width;
    // Listeners hear the coming width before it is applied, while width() still returns the old
    // one.
    Q_EMIT widthChanging(qRound(width));
    setFixedWidth(qRound(width));
}

bool TavroSidebar::isResizing() const
{
    return m_widthAnimation->state() == QAbstractAnimation::Running;
}

int TavroSidebar::narrowestWidth() const
{
    // With no animation running, the present width is the answer.
    if (!isResizing())
        return width();
    const qreal from = m_widthAnimation->startValue().toReal();
    const qreal to = m_widthAnimation->endValue().toReal();
    // Going from 240 to 72 this gives 72 from the first step on. In a reversal begun at 150
    // towards 240 it gives 150.
    return qRound(std::min({from, to, m_shownWidth}));
}

QList<SidebarMenuItem *> TavroSidebar::menuItems() const
{
    QList<SidebarMenuItem *> items;
    for (const auto &[id, item] : m_items)
        items.append(item);
    return items;
}

SidebarMenuItem *TavroSidebar::menuItem(int id) const
{
    for (const auto &[itemId, item] : m_items) {
        if (itemId == id)
            return item;
    }
    return nullptr;
}

void TavroSidebar::setState(State state)
{
    // The first state counts as a change of form even if it equals the default, so that a width is
    // set for it.
    const bool expandedChanged = !m_built || state.expanded != m_expanded;
    // Stored before the entries are rebuilt, because new entries take their form from this member.
    m_expanded = state.expanded;
    rebuildItems(state.items);
    for (const auto &[id, item] : m_items) {
        // An id that matches no entry simply leaves them all unselected.
        item->setSelected(id == state.selectedId);
        item->setExpanded(state.expanded);
    }
    m_header->setState(state.expanded, state.companyName);
    m_footer->setState(state.expanded, state.userName, state.companyName);
    if (expandedChanged) {
        // Stopping midway does not emit finished, so widthSettled is announced only by the run
        // that reaches its end.
        m_widthAnimation->stop();
        // The first state and changes made while hidden set the width directly, without the
        // animation and therefore without widthSettled.
        if (m_built && isVisible()) {
            // Begins at the width last shown, so toggling again in mid-course turns back from
            // there without a jump.
            m_widthAnimation->setStartValue(m_shownWidth);
            m_widthAnimation->setEndValue(qreal(targetWidth()));
            m_widthAnimation->start();
        } else {
            setShownWidth(targetWidth());
        }
    }
    // Set last, because the test above needs to know whether this was the first state.
    m_built = true;
}

void TavroSidebar::rebuildItems(const std::vector<SidebarItem> &items)
{
    const auto same = [](const SidebarItem &a, const SidebarItem &b) {
        // The colour is left out of the comparison: entries are not built from it, so a different
        // colour alone does not replace them.
        return a.id == b.id && a.label == b.label && a.icon == b.icon && a.badge == b.badge;
    };
    // The form of std::equal with both ends also compares lengths, so an added or removed entry is
    // noticed. Keeping equal entries preserves their hover, focus and running animations.
    if (std::equal(items.begin(), items.end(), m_itemData.begin(), m_itemData.end(), same))
        return;
    // Deleting an entry also removes it from the layout, so only the stretch is left before the
    // new ones go in.
    for (const auto &[id, item] : m_items)
        delete item;
    m_items.clear();
    m_itemData = items;
    int position = 0;
    for (const SidebarItem &data : items) {
        auto *item = new SidebarMenuItem(data.icon, data.label, m_list);
        item->setObjectName(QStringLiteral("sidebarItem%1").arg(data.id));
        // A new entry is not visible yet, so it takes the height of the current form at once
        // instead of animating into it.
        item->setExpanded(m_expanded);
        item->setBadge(data.badge);
        // Copied so that the handler holds the number and not a reference to the loop's data,
        // which is gone by the time of a tap.
        const int id = data.id;
        item->setOnPressed([this, id] {
            if (m_onSelect)
                m_onSelect(id);
        });
        // Counting up from 0 keeps the given order and places each entry ahead of the closing
        // stretch.
        m_listLayout->insertWidget(position++, item);
        m_items.emplace_back(id, item);
    }
}

void TavroSidebar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const TavroThemeContext t = TavroThemeContext::of(this);
    // The sidebar is the station's navigation rail: the rail's background, a divider line
    // on its right side and under the header.
    const ComponentThemes &c = t.components();
    painter.fillRect(rect(), c.navigationRail.background);
    // Falls in the strip the layout's right margin keeps free, so no child widget covers the line.
    painter.fillRect(QRectF(width() - c.divider.thickness, 0, c.divider.thickness, height()), c.divider.color);
    // QRect::bottom() is the last row inside the header, so the + 1 gives the row just below it: a
    // header 150 high from the top has bottom 149 and the line at 150. It stops short of the
    // right-hand divider so the two do not overlap.
    painter.fillRect(QRectF(0, m_header->geometry().bottom() + 1, width() - c.divider.thickness, c.divider.thickness),
                     c.divider.color);
}

} // namespace vorda
