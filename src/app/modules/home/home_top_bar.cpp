/*
 * Builds the floating bar over the home body from a title, an icon and a row of controls. The
 * clock runs on its own: a single-shot timer reads the wall clock, repaints and sets itself for
 * the next minute. The countdown keeps no time itself; it shows the value of the update stream's
 * notifier, and its button notifies that same stream. The bar's box is painted by hand inside the
 * widget's margins, so the layout margins and the painted rectangle are built from the same
 * constants and must change together.
 */
#include "app/modules/home/home_top_bar.h"

#include "app/core/streams/update_stream.h"
#include "app/shared/theme_switch/fullscreen_toggle_button.h"
#include "app/shared/theme_switch/theme_toggle_button.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_metrics.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace vorda {

namespace {

QColor clockIconColor(const TavroThemeContext &t)
{
    return t.components().variant;
}

// The round-cornered strong-panel box behind the countdown's icon and text.
class CountdownChip : public QWidget
{
public:
    explicit CountdownChip(QWidget *parent)
        : QWidget(parent)
    {
        followThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TavroThemeContext t = TavroThemeContext::of(this);
        paint::box(painter, QRectF(rect()), 8, t.panelColorStrong());
        // The icon is painted, not laid out: it covers x 12 to 28, and the chip's layout margin
        // must keep the text clear of it.
        paint::icon(painter, QRectF(12, (height() - 16) / 2.0, 16, 16), AppIcon{QStringLiteral("timer")}, 16,
                    t.textMuted());
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Clock

ClockPill::ClockPill(WallClock clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock ? std::move(clock) : WallClock([] { return QDateTime::currentDateTime(); }))
    , m_shown(m_clock())
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("clockPill"));
    followThemeChanges(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    // Each timeout reads the clock again and works out a fresh wait, so a late timeout does not
    // add up to a lasting drift as a fixed 60-second interval would.
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_shown = m_clock();
        update();
        schedule();
    });
}

QDateTime ClockPill::nextWholeMinute(const QDateTime &time)
{
    const QTime t = time.time();
    // Cuts the seconds and milliseconds off before the minute is added: 09:59:30.250 becomes
    // 09:59:00 and then 10:00:00. A time already on the minute moves a full minute on, so the
    // answer is later than the input.
    const QDateTime minute(time.date(), QTime(t.hour(), t.minute()), time.timeSpec());
    return minute.addSecs(60);
}

QString ClockPill::timeText(const QDateTime &time)
{
    return QStringLiteral("%1:%2")
        .arg(time.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'));
}

QString ClockPill::dateText(const QDateTime &time)
{
    static const std::array<QString, 12> months{
        QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"), QStringLiteral("Abr"),
        QStringLiteral("Mai"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Ago"),
        QStringLiteral("Set"), QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    const QDate date = time.date();
    // The clamp keeps the month index between 0 and 11. An invalid date reports month 0, which
    // would otherwise index below the array; it reads as the first entry instead.
    return QStringLiteral("%1 %2 %3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(months.at(std::size_t(std::clamp(date.month(), 1, 12) - 1)))
        .arg(date.year());
}

QString ClockPill::shownTimeText() const
{
    return timeText(m_shown);
}

QString ClockPill::shownDateText() const
{
    return dateText(m_shown);
}

void ClockPill::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer first starts here, not in the constructor. Showing the pill again while a wait is
    // running leaves that wait alone.
    if (!m_timer->isActive())
        schedule();
}

void ClockPill::schedule()
{
    const QDateTime now = m_clock();
    // At 09:59:30.250 the wait is 29750 ms; exactly on the minute it is the full 60000. The bounds
    // keep it from going negative or past one minute, which also makes the narrowing to int
    // harmless.
    const qint64 wait = std::max<qint64>(0, now.msecsTo(nextWholeMinute(now)));
    m_timer->start(int(std::min<qint64>(wait, 60'000)));
}

static TextStyle clockTimeStyle(const TavroThemeContext &t)
{
    return t.textStyles().bodyMedium.withWeight(700).withSize(13).withHeight(1.2).withColor(t.colors().onSurface);
}

static TextStyle clockDateStyle(const TavroThemeContext &t)
{
    return t.textStyles().bodySmall.withSize(10).withHeight(1.2).withColor(clockIconColor(t));
}

QSize ClockPill::sizeHint() const
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    // Measured on sample texts rather than on the time shown, so the pill keeps its width from
    // minute to minute and the controls beside it do not shift.
    const qreal text = std::max(paint::textWidth(clockTimeStyle(t), QStringLiteral("00:00")),
                                paint::textWidth(clockDateStyle(t), QStringLiteral("00 Mmm 0000")));
    const qreal height = clockTimeStyle(t).lineHeight() + clockDateStyle(t).lineHeight() + 8;
    // From left to right: margin 12, icon 16, gap 8, the wider of the two lines, margin 12. The
    // paint code uses the same offsets, so a change here has to be made there as well.
    return QSize(qCeil(12 + 16 + 8 + text + 12), qCeil(std::max<qreal>(height, 36)));
}

void ClockPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = TavroThemeContext::of(this);
    paint::box(painter, QRectF(rect()), 8, withOpacity(t.colors().onSurface, t.isDarkTheme() ? 0.06 : 0.04));
    paint::icon(painter, QRectF(12, (height() - 16) / 2.0, 16, 16), AppIcon{QStringLiteral("schedule")}, 16,
                clockIconColor(t));
    const TextStyle timeStyle = clockTimeStyle(t);
    const TextStyle dateStyle = clockDateStyle(t);
    const qreal column = timeStyle.lineHeight() + dateStyle.lineHeight();
    const qreal left = 12 + 16 + 8;
    // The two lines are centred as one block, so a pill taller than its hint shares the spare
    // height above and below them.
    const qreal top = (height() - column) / 2;
    paint::textLine(painter, QRectF(left, top, width() - left - 12, timeStyle.lineHeight()), timeStyle,
                    shownTimeText());
    paint::textLine(painter, QRectF(left, top + timeStyle.lineHeight(), width() - left - 12, dateStyle.lineHeight()),
                    dateStyle, shownDateText());
}

// ---------------------------------------------------------------------------------------
// Refresh countdown

RefreshCountdown::RefreshCountdown(UpdateStream *stream, QWidget *parent)
    : QWidget(parent)
    , m_stream(stream ? stream : &updateStream())
    , m_chip(new CountdownChip(this))
    , m_button(new AppTintedButton(AppIcon{QStringLiteral("refresh")}, QStringLiteral("Atualizar"), this))
{
    setObjectName(QStringLiteral("refreshCountdown"));
    auto *text = lineText(chipText(),
                          [](const TavroThemeContext &t) {
                              return t.textStyles().bodySmall.withWeight(600).withColor(t.textSecondary());
                          },
                          m_chip);
    text->setObjectName(QStringLiteral("countdownText"));
    auto *chipLayout = new QHBoxLayout(m_chip);
    // The left margin of 34 is the painted icon's 12-pixel offset, its 16-pixel width and a gap of
    // 6.
    chipLayout->setContentsMargins(12 + 16 + 6, 6, 12, 6);
    chipLayout->addWidget(text);
    // Tabular figures keep the chip from jiggling as the seconds change.
    text->setMinimumWidth(qCeil(paint::textWidth(TavroThemeContext::of(this).textStyles().bodySmall.withWeight(600),
                                                 QStringLiteral("Atualiza em 000s"))));
    // The label is the connection's context object, so the connection ends with the label and
    // cannot write to a deleted one.
    connect(&m_stream->countdown(), &ValueNotifierBase::changed, text, [this, text] { text->setText(chipText()); });

    m_button->setObjectName(QStringLiteral("refreshButton"));
    m_button->setColor(AppPalette::success());
    m_button->setToolTip(QStringLiteral("Atualizar agora"));
    m_button->setButtonHeight(52);
    // The handler captures the stream pointer and not the widget. The stream is not owned here and
    // has to outlive the button.
    m_button->setOnPressed([stream = m_stream] { stream->notify(); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_chip, 0, Qt::AlignVCenter);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);
}

QString RefreshCountdown::chipText() const
{
    return QStringLiteral("Atualiza em %1s").arg(m_stream->countdown().value());
}

// ---------------------------------------------------------------------------------------
// Top bar

namespace {
// The gap between the widget's edges and the painted box. Both the layout and the painting read
// these values.
constexpr int kMarginLeft = 16, kMarginTop = 16, kMarginRight = 16, kMarginBottom = 8;
constexpr int kBarHeight = 72;
} // namespace

HomeTopBar::HomeTopBar(const AppIcon &icon, const QString &title, bool showRefresh, QWidget *trailing,
                       Options options, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_title(lineText(title,
                       [](const TavroThemeContext &t) {
                           return t.textStyles().titleMedium.withWeight(700).withSize(18).withLetterSpacing(-0.2)
                               .withColor(t.components().appBar.foreground);
                       },
                       this))
    , m_trailing(trailing)
    , m_clock(new ClockPill(std::move(options.clock), this))
{
    setObjectName(QStringLiteral("HomeTopBar"));
    followThemeChanges(this);
    // 16 + 72 + 8 gives a fixed height of 96, of which the box takes the middle 72.
    setFixedHeight(kMarginTop + kBarHeight + kMarginBottom);
    m_title->setObjectName(QStringLiteral("topBarTitle"));

    auto *tile = new TintedIconTile(icon, this);
    tile->setObjectName(QStringLiteral("topBarIcon"));
    tile->setIconSize(20);
    tile->setInset(10);
    tile->setRadius(10);

    auto *layout = new QHBoxLayout(this);
    // Horizontally the content starts 36 pixels in: 16 to reach the box's edge and 20 of padding
    // inside it. Vertically the margins leave exactly the box's height, so centred controls are
    // centred in the box too.
    layout->setContentsMargins(kMarginLeft + 20, kMarginTop, kMarginRight + 20, kMarginBottom);
    layout->setSpacing(0);
    layout->addWidget(tile, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    layout->addWidget(m_title, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (showRefresh) {
        // Only the clock member was moved out of the options in the initializer list, so the
        // stream is still there to read. Without a refresh request the countdown pointer stays
        // null and no gap is added.
        m_countdown = new RefreshCountdown(options.stream, this);
        layout->addWidget(m_countdown, 0, Qt::AlignVCenter);
        layout->addSpacing(12);
    }
    if (trailing) {
        // The bar becomes the parent of the controls handed in and deletes them along with itself.
        // A null pointer adds neither a widget nor its gap.
        trailing->setParent(this);
        layout->addWidget(trailing, 0, Qt::AlignVCenter);
        layout->addSpacing(12);
    }
    layout->addWidget(m_clock, 0, Qt::AlignVCenter);
    layout->addSpacing(12);
    auto *fullscreen = new FullscreenToggleButton(40, this);
    layout->addWidget(fullscreen, 0, Qt::AlignVCenter);
    layout->addSpacing(8);
    auto *themeToggle = new ThemeToggleButton(40, true, this);
    layout->addWidget(themeToggle, 0, Qt::AlignVCenter);
}

QString HomeTopBar::title() const
{
    return m_title->text();
}

void HomeTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const TavroThemeContext t = TavroThemeContext::of(this);
    // In a widget 1000 wide the box runs from x 16 for 968 pixels, and from y 16 for 72.
    const QRectF bar(kMarginLeft, kMarginTop, width() - kMarginLeft - kMarginRight, kBarHeight);
    // The app bar's look: its background, and its border line all round the floating box.
    const ComponentThemes::AppBar &look = t.components().appBar;
    // The shadow goes first so that the box covers its inner part and only the spill into the
    // margins is left showing.
    AppShadows::paint(painter, bar, 12, AppShadows::raised(t.isDarkTheme()));
    paint::box(painter, bar, 12, look.background, look.bottomBorder);
}

} // namespace vorda
