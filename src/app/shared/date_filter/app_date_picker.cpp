/*
 * Keeps one choice, today or a period, and shows it through two chips and a box with the dates.
 * The today chip takes effect at once, while the period chip and the box both start the dialog
 * coroutine, whose range goes through apply(). Both paths store the new state, redraw, and run the
 * owner's callback last, so an owner that asks the control from inside the callback sees the new
 * choice.
 */
#include "app/shared/date_filter/app_date_picker.h"

#include "app/core/utils/launch_task.h"
#include "app/core/values/formatters.h"
#include "design/atoms/app_buttons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

namespace vorda {

namespace {

QString shortDate(const QDateTime &dateTime)
{
    return StringFormater::toDate(dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), QStringLiteral(" "));
}

// The chosen period: calendar icon, the dates and the edit icon on an accent tint.
class PeriodDisplay : public AppControl
{
public:
    explicit PeriodDisplay(AppDatePicker *owner) : AppControl(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("periodDisplay"));
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    TextStyle textStyle() const
    {
        const TavroThemeContext t = theme();
        return t.textStyles().bodySmall.withWeight(600).withColor(t.colors().onSurface);
    }
    // The fixed parts add up to 68: padding 12, icon 14 and gap 8 on the left, the same mirrored
    // on the right. A text 100.2 wide gives 168.2, rounded up to 169, plus 1 spare pixel makes
    // 170. The sums must match those in paintEvent.
    QSize sizeHint() const override
    {
        const qreal w = 12 + 14 + 8 + paint::textWidth(textStyle(), m_owner->periodText()) + 8 + 14 + 12;
        return QSize(int(std::ceil(w)) + 1, 40);
    }
    // The same 68 pixels with no text, so a tight layout may squeeze the dates away but keeps both
    // icons.
    QSize minimumSizeHint() const override { return QSize(12 + 14 + 8 + 8 + 14 + 12, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor accent = m_owner->accent();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = boxRect();
        paint::box(p, box, 8, withOpacity(accent, 0.08), withOpacity(accent, 0.30), 1);
        const qreal cy = box.center().y();
        paint::icon(p, QRectF(box.left() + 12, cy - 7, 14, 14), AppIcon{QStringLiteral("calendar_today")}, 14, accent);
        const QRectF edit(box.right() - 12 - 14, cy - 7, 14, 14);
        paint::icon(p, edit, AppIcon{QStringLiteral("edit")}, 14, accent);
        // The text gets what lies between the icons. In a box from 0 to 170 it starts at 34, the
        // edit icon at 144, and 144 - 8 - 34 leaves 102 for the dates.
        const qreal x = box.left() + 12 + 14 + 8;
        paint::textLine(p, QRectF(x, box.top(), edit.left() - 8 - x, box.height()), textStyle(), m_owner->periodText());
        paintFocusRing(p, 8);
    }

private:
    AppDatePicker *m_owner;
};

} // namespace

AppDatePicker::AppDatePicker(TodayCallback onToday, PeriodCallback onPeriod, std::optional<QColor> accentColor,
                             QWidget *parent)
    : QWidget(parent), m_onToday(std::move(onToday)), m_onPeriod(std::move(onPeriod)),
      m_accentColor(accentColor), m_clock([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("appDatePicker"));
    // The clock is read once and the value copied, so start and end are the same instant; two
    // readings could differ.
    m_start = m_clock();
    m_end = m_start;
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_todayChip = new AppFilterChip(QStringLiteral("Hoje"), this);
    m_todayChip->setObjectName(QStringLiteral("todayChip"));
    m_todayChip->setIcon(AppIcon{QStringLiteral("today")});
    m_todayChip->setOnPressed([this] { chooseToday(); });
    m_periodChip = new AppFilterChip(QStringLiteral("Período"), this);
    m_periodChip->setObjectName(QStringLiteral("periodChip"));
    m_periodChip->setIcon(AppIcon{QStringLiteral("date_range")});
    // The press itself selects nothing here: the chip turns selected only when apply() stores a
    // range, so closing the dialog without one leaves the filter as it was.
    m_periodChip->setOnPressed([this] { launchTask(rangeSelectDialog(), QStringLiteral("AppDatePicker")); });
    auto *display = new PeriodDisplay(this);
    display->setOnPressed([this] { launchTask(rangeSelectDialog(), QStringLiteral("AppDatePicker")); });
    m_display = display;
    row->addWidget(m_todayChip);
    row->addWidget(m_periodChip);
    // The period text gives way first when space is short; the row stays as narrow as
    // its content.
    row->addWidget(m_display);
    row->addStretch(1);
    // Needs both chips and the box to exist, as it writes to the three of them.
    refresh();
}

QString AppDatePicker::periodText() const
{
    return shortDate(m_start) + QStringLiteral("  \u2013  ") + shortDate(m_end);
}

// An empty clock brings back the system time. A chosen period is left alone, and no redraw is
// needed, since the box with the dates is hidden while today is chosen.
void AppDatePicker::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
    if (m_today) {
        m_start = m_clock();
        m_end = m_start;
    }
}

void AppDatePicker::setDialogOpener(DialogOpener opener)
{
    m_opener = std::move(opener);
}

void AppDatePicker::chooseToday()
{
    m_today = true;
    m_start = m_clock();
    m_end = m_start;
    refresh();
    if (m_onToday) {
        // A copy: the owner may rebuild (and destroy) the filter from inside.
        TodayCallback callback = m_onToday;
        callback();
    }
}

// The opener is copied into this frame, so replacing it through setDialogOpener during the wait
// does not destroy the callable in use. The dialog gets the same clock as the filter, so both
// agree on what now is.
QCoro::Task<void> AppDatePicker::rangeSelectDialog()
{
    QPointer<AppDatePicker> self = this;
    PeriodDialogRequest request{{m_start, m_end}, accent(), m_clock};
    DialogOpener opener = m_opener ? m_opener : DialogOpener(showPeriodDialog);
    const std::optional<DateRange> range = co_await opener(std::move(request));
    // Tested before touching members, as the control may have been destroyed while the dialog was
    // open.
    if (!self || !range)
        co_return;
    co_await self->apply(*range);
}

// Stores the range in the order normalized() gives and passes those same values to the owner.
// Without a period callback the choice is still kept and shown. After the last co_await no member
// is touched.
QCoro::Task<void> AppDatePicker::apply(DateRange range)
{
    const DateRange ordered = range.normalized();
    m_today = false;
    m_start = ordered.start;
    m_end = ordered.end;
    refresh();
    if (!m_onPeriod)
        co_return;
    // Kept in this frame while the owner reloads: the control may go away meanwhile.
    PeriodCallback callback = m_onPeriod;
    co_await callback(ordered.start, ordered.end);
}

void AppDatePicker::refresh()
{
    m_todayChip->setSelected(m_today);
    m_periodChip->setSelected(!m_today);
    m_display->setVisible(!m_today);
    // Going from one period to another leaves the visibility unchanged while the text may get
    // wider or narrower, so the layout has to be told to ask for the size again.
    m_display->updateGeometry();
    m_display->update();
    updateGeometry();
}

} // namespace vorda
