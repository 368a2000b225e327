/*
 * Draws one month as a grid of seven columns and turns clicks on it into a start and an end day.
 * Painting and hit testing share the same geometry: cellRect maps a day to its cell and dateAt
 * maps a point back, so a change to one needs the same change in the other. The setters never
 * emit; only a click on a day sends selectionChanged. The stored ends keep click order, and
 * paintEvent sorts local copies for drawing.
 */
#include "app/shared/date_filter/range_calendar.h"
#include "design/theme/app_palette.h"

#include "design/atoms/app_control.h"
#include "design/theme/tavro_theme_context.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorda {

namespace {
// A fixed locale keeps the month name in Portuguese whatever the system language is.
const QLocale &brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}
constexpr int kArrowSide = 36;
} // namespace

RangeCalendar::RangeCalendar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rangeCalendar"));
    // Without tracking, move events arrive only while a button is held and the hover circle would
    // not follow the pointer.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_today = QDate::currentDate();
    // m_month is kept on the first day of its month; leadingBlanks relies on that to find the
    // first column.
    m_month = QDate(m_today.year(), m_today.month(), 1);
    m_accent = AppPalette::primaryLight();
    followThemeChanges(this);
}

void RangeCalendar::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

void RangeCalendar::setToday(const QDate &today)
{
    m_today = today;
    update();
}

void RangeCalendar::setSelection(const QDate &start, const std::optional<QDate> &end)
{
    m_start = start;
    m_end = end;
    setDisplayedMonth(start);
}

void RangeCalendar::setDisplayedMonth(const QDate &anyDayOfMonth)
{
    // An invalid date leaves the shown month as it was, so m_month stays usable for the grid
    // arithmetic.
    if (!anyDayOfMonth.isValid())
        return;
    m_month = QDate(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    update();
}

void RangeCalendar::showPreviousMonth()
{
    setDisplayedMonth(m_month.addMonths(-1));
}

void RangeCalendar::showNextMonth()
{
    setDisplayedMonth(m_month.addMonths(1));
}

QString RangeCalendar::monthTitle() const
{
    // The quotes make "de" literal text; unquoted, its d would be replaced by the day number.
    QString text = brazil().toString(m_month, QStringLiteral("MMMM 'de' yyyy"));
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A month starting on a Wednesday gives 3 (Sunday to Tuesday stay blank); one starting on a Sunday
// gives 7 % 7 = 0.
int RangeCalendar::leadingBlanks() const
{
    // Qt counts Monday as 1 and Sunday as 7; the week here starts on Sunday.
    return m_month.dayOfWeek() % 7;
}

qreal RangeCalendar::cellWidth() const
{
    return width() / 7.0;
}

QRect RangeCalendar::cellRect(const QDate &date) const
{
    if (!date.isValid() || date.year() != m_month.year() || date.month() != m_month.month())
        return {};
    // With 3 blanks, day 15 has index 17: row 2, column 3, and a top edge at 44 + 28 + 2 * 40 =
    // 152.
    const int index = leadingBlanks() + date.day() - 1;
    const int row = index / 7;
    const int column = index % 7;
    const qreal w = cellWidth();
    return QRectF(column * w, kHeaderHeight + kWeekdayHeight + row * kCellHeight, w, kCellHeight).toRect();
}

QRect RangeCalendar::previousButtonRect() const
{
    return QRect(width() - 2 * kArrowSide, (kHeaderHeight - kArrowSide) / 2, kArrowSide, kArrowSide);
}

QRect RangeCalendar::nextButtonRect() const
{
    return QRect(width() - kArrowSide, (kHeaderHeight - kArrowSide) / 2, kArrowSide, kArrowSide);
}

QDate RangeCalendar::dateAt(const QPoint &point) const
{
    const int top = kHeaderHeight + kWeekdayHeight;
    // The check against top must come before the division: 10 pixels above the grid, -10 / 40
    // truncates to 0 and would count as the first row. A widget of zero width also returns here,
    // before dividing by the cell width.
    if (point.y() < top || point.x() < 0 || point.x() >= width())
        return {};
    const int row = (point.y() - top) / kCellHeight;
    const int column = std::clamp(int(point.x() / cellWidth()), 0, 6);
    // Inverse of the index in cellRect: y = 160 gives row 2, and with column 3 and 3 blanks the
    // day is 14 + 3 - 3 + 1 = 15. Blank cells fall below 1 or beyond the month's length.
    const int day = row * 7 + column - leadingBlanks() + 1;
    if (day < 1 || day > m_month.daysInMonth())
        return {};
    return QDate(m_month.year(), m_month.month(), day);
}

QSize RangeCalendar::sizeHint() const
{
    // Six rows are the most a month needs: 30 days starting on a Saturday take 6 + 30 = 36 cells,
    // one more than five rows hold. Reserving them for each month keeps the height at 312 while
    // paging.
    return QSize(7 * 44, kHeaderHeight + kWeekdayHeight + 6 * kCellHeight);
}

QSize RangeCalendar::minimumSizeHint() const
{
    return QSize(7 * 32, sizeHint().height());
}

void RangeCalendar::paintEvent(QPaintEvent *)
{
    const TavroThemeContext t = TavroThemeContext::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF title(4, 0, previousButtonRect().left() - 8, kHeaderHeight);
    paint::textLine(p, title, t.textStyles().titleMedium.withColor(t.colors().onSurface), monthTitle());
    paint::icon(p, previousButtonRect(), AppIcon{QStringLiteral("chevron_left")}, 22, t.textSecondary());
    paint::icon(p, nextButtonRect(), AppIcon{QStringLiteral("chevron_right")}, 22, t.textSecondary());

    const TextStyle weekdayStyle = t.textStyles().labelMedium.withWeight(600).withColor(t.textMuted());
    static const QString initials[7] = {QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("T"),
                                        QStringLiteral("Q"), QStringLiteral("Q"), QStringLiteral("S"),
                                        QStringLiteral("S")};
    for (int c = 0; c < 7; ++c)
        paint::textLine(p, QRectF(c * cellWidth(), kHeaderHeight, cellWidth(), kWeekdayHeight), weekdayStyle,
                        initials[c], Qt::AlignHCenter);

    // A lone start serves as both ends, which makes low equal high and suppresses the band.
    std::optional<QDate> low = m_start;
    std::optional<QDate> high = m_end ? m_end : m_start;
    if (low && high && *low > *high)
        std::swap(low, high);
    const TextStyle dayStyle = t.textStyles().bodyMedium.withWeight(500);
    const qreal diameter = std::min<qreal>(kCellHeight - 4, cellWidth() - 4);
    for (int day = 1; day <= m_month.daysInMonth(); ++day) {
        const QDate date(m_month.year(), m_month.month(), day);
        const QRectF cell = cellRect(date);
        const QRectF circle(cell.center().x() - diameter / 2, cell.center().y() - diameter / 2, diameter, diameter);
        const bool isEdge = (m_start && date == *m_start) || (m_end && date == *m_end);
        const bool between = low && high && date > *low && date < *high;
        QColor text = t.colors().onSurface;
        // Each day paints its own piece of the band, so it wraps over weeks by itself. For the
        // 12th to the 20th, the 12th fills from its centre rightwards, the 13th to 19th fill whole
        // cells and the 20th stops at its centre.
        if (low && high && *low != *high && (between || isEdge)) {
            // The band joining the range runs under the edge circles.
            QRectF band(cell.left(), circle.top(), cell.width(), circle.height());
            if (date == *low)
                band.setLeft(cell.center().x());
            if (date == *high)
                band.setRight(cell.center().x());
            p.fillRect(band, withOpacity(m_accent, 0.15));
        }
        // The order sets the priority: a picked day hides the today ring, and today shows no hover
        // tint.
        if (isEdge) {
            p.setPen(Qt::NoPen);
            p.setBrush(m_accent);
            p.drawEllipse(circle);
            text = Qt::white;
        } else if (date == m_today) {
            p.setPen(QPen(m_accent, 1.2));
            p.setBrush(Qt::NoBrush);
            // Inset by half the 1.2 pen width, so the ring's outer edge matches the filled
            // circles.
            p.drawEllipse(circle.adjusted(0.6, 0.6, -0.6, -0.6));
            text = m_accent;
        } else if (date == m_hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(withOpacity(m_accent, 0.08));
            p.drawEllipse(circle);
        }
        paint::textLine(p, cell, dayStyle.withColor(text), QString::number(day), Qt::AlignHCenter);
    }
}

void RangeCalendar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    const QPoint at = event->position().toPoint();
    // Paging leaves the selection alone and emits nothing, so a range can start in one month and
    // end in another.
    if (previousButtonRect().contains(at))
        return showPreviousMonth();
    if (nextButtonRect().contains(at))
        return showNextMonth();
    const QDate date = dateAt(at);
    if (!date.isValid())
        return;
    // No start yet, or a complete range, begins a new one; otherwise this click completes it.
    // Clicking the same day twice gives a complete range of one day.
    if (!m_start || m_end) {
        m_start = date;
        m_end.reset();
    } else {
        m_end = date;
    }
    update();
    Q_EMIT selectionChanged(m_start, m_end);
}

void RangeCalendar::mouseMoveEvent(QMouseEvent *event)
{
    const QDate date = dateAt(event->position().toPoint());
    // Repaints only when the pointer reaches another day; points off the days give a null date,
    // which matches no drawn day.
    if (date != m_hovered) {
        m_hovered = date;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void RangeCalendar::leaveEvent(QEvent *event)
{
    // No more move events come once the pointer is outside, so the last hover circle would stay
    // drawn.
    m_hovered = QDate();
    update();
    QWidget::leaveEvent(event);
}

} // namespace vorda
