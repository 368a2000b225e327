#pragma once

#include "app/shared/date_filter/date_range.h"

#include <QColor>
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

namespace vorda {

class AppTintedButton;
class RangeCalendar;

// What the period dialog starts from.
struct PeriodDialogRequest
{
    // The filter's current start and end (the dialog works on its own copy).
    DateRange initial;
    QColor accent;
    // "Now", for the presets and the today mark.
    std::function<QDateTime()> clock;
};

// The body of "Selecionar período": the range calendar in its panel and the two presets.
// A preset answers at once through onPreset, or, without one, closes the dialog route
// holding the body with its range.
class PeriodPickerContent : public QWidget
{
    Q_OBJECT
public:
    PeriodPickerContent(const PeriodDialogRequest &request, std::function<void(DateRange)> onPreset,
                        QWidget *parent = nullptr);

    // The copy as it stands: what "Aplicar período" gives.
    DateRange range() const { return m_range; }
    RangeCalendar *calendar() const { return m_calendar; }
    AppTintedButton *lastDaysButton() const { return m_lastDays; }
    AppTintedButton *currentMonthButton() const { return m_currentMonth; }

Q_SIGNALS:
    // The copy changed (a day was picked).
    void rangeChanged();

private:
    DateRange m_range;
    RangeCalendar *m_calendar;
    AppTintedButton *m_lastDays;
    AppTintedButton *m_currentMonth;
};

// Opens "Selecionar período" in the station's confirmation dialog: Enter or "Aplicar
// período" gives the picked range, a preset gives its range at once, Esc, "Cancelar"
// or a click outside give none. None too when there is no navigator.
QCoro::Task<std::optional<DateRange>> showPeriodDialog(PeriodDialogRequest request);

} // namespace vorda
