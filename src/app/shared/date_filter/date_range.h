#pragma once

#include <QDateTime>

namespace vorda {

// A period of the date filters: a start and an end date-time, both local.
struct DateRange
{
    QDateTime start;
    QDateTime end;

    // The same pair in date order (start and end swapped when the start is after the end).
    DateRange normalized() const;

    // From the first day of now's month to its last day, both at midnight.
    static DateRange currentMonth(const QDateTime &now = QDateTime::currentDateTime());
    // The last 7 days including today: six calendar days before today's midnight to
    // today's midnight.
    static DateRange lastDays(const QDateTime &now = QDateTime::currentDateTime());

    bool operator==(const DateRange &) const = default;
};

} // namespace vorda
