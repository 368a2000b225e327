#pragma once

#include "app/shared/date_filter/date_range.h"
#include "app/shared/date_filter/period_picker.h"
#include "design/theme/app_palette.h"

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

namespace vorda {

class AppFilterChip;

// The compact date filter above lists of past sales: the chip "Hoje", the chip "Período"
// and, while a period is chosen, the period itself ("01/12/26  –  31/12/26"), which opens
// the period dialog again. The control keeps its own choice and tells its owner through
// the two callbacks; the owner reloads its list.
class AppDatePicker : public QWidget
{
    Q_OBJECT
public:
    using TodayCallback = std::function<void()>;
    using PeriodCallback = std::function<QCoro::Task<void>(QDateTime start, QDateTime end)>;
    using DialogOpener = std::function<QCoro::Task<std::optional<DateRange>>(PeriodDialogRequest)>;
    using Clock = std::function<QDateTime()>;


    AppDatePicker(TodayCallback onToday, PeriodCallback onPeriod, std::optional<QColor> accentColor = std::nullopt,
                  QWidget *parent = nullptr);

    // The accent in use.
    QColor accent() const { return m_accentColor.value_or(AppPalette::primaryLight()); }
    bool isToday() const { return m_today; }
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }
    // The period as shown: start and end as dd/MM/yy joined by "  –  ".
    QString periodText() const;

    // "Now" (tests fix it); a filter still on today takes it as its start and end.
    void setClock(Clock clock);
    // How the period dialog is shown (tests and other hosts replace it).
    void setDialogOpener(DialogOpener opener);

    AppFilterChip *todayChip() const { return m_todayChip; }
    AppFilterChip *periodChip() const { return m_periodChip; }
    // The period text's box; hidden while the filter stands on today.
    QWidget *periodDisplay() const { return m_display; }

    // Chooses today: the flag is set, start and end become now, then the today callback
    // runs (also when today was already chosen).
    void chooseToday();
    // Opens the period dialog and applies what it gives; nothing changes without a range.
    QCoro::Task<void> rangeSelectDialog();

private:
    QCoro::Task<void> apply(DateRange range);
    void refresh();

    TodayCallback m_onToday;
    PeriodCallback m_onPeriod;
    std::optional<QColor> m_accentColor;
    Clock m_clock;
    DialogOpener m_opener;
    bool m_today = true;
    QDateTime m_start;
    QDateTime m_end;
    AppFilterChip *m_todayChip;
    AppFilterChip *m_periodChip;
    QWidget *m_display;
};

} // namespace vorda
