#include "app/shared/date_filter/date_range.h"

namespace vorda {

namespace {
QDateTime midnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}
} // namespace

DateRange DateRange::normalized() const
{
    if (start > end)
        return {end, start};
    return {start, end};
}

DateRange DateRange::currentMonth(const QDateTime &now)
{
    const QDate first(now.date().year(), now.date().month(), 1);
    // Day 0 of the following month: December ends on the 31st, a leap February on the 29th.
    return {midnight(first), midnight(first.addMonths(1).addDays(-1))};
}

DateRange DateRange::lastDays(const QDateTime &now)
{
    // Calendar days, not 6 x 24 hours: a clock change inside the week must not move the
    // start to the evening of the day before.
    const QDate today = now.date();
    return {midnight(today.addDays(-6)), midnight(today)};
}

} // namespace vorda
