/*
 * Builds the body of the period dialog and runs that dialog as a coroutine. Day clicks travel from
 * the calendar into m_range, and rangeChanged then carries them into the copy that the confirm
 * action reads. A preset takes a shorter path: it skips m_range and the copy and hands its own
 * range to the preset action or straight to the route. Both paths end in the same dialog result,
 * so each must deliver a DateRange.
 */
#include "app/shared/date_filter/period_picker.h"
#include "design/theme/app_palette.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/shared/date_filter/range_calendar.h"
#include "app/shared/dialogs/confirmation_dialog.h"
#include "design/atoms/app_buttons.h"
#include "design/atoms/badges.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace vorda {

namespace {

const AppIcon kMonthIcon{QStringLiteral("event")};

// The calendar's panel: panel colour, hairline border, corners of 8.
class CalendarPanel : public QWidget
{
public:
    explicit CalendarPanel(QWidget *parent = nullptr) : QWidget(parent) { followThemeChanges(this); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The theme is looked up at each paint and no colour is cached, so a repaint is enough to
        // show a new theme.
        const TavroThemeContext t = TavroThemeContext::of(this);
        QPainter p(this);
        paint::box(p, rect(), 8, t.panelColor(), t.hairline(), 1);
    }
};

} // namespace

PeriodPickerContent::PeriodPickerContent(const PeriodDialogRequest &request, std::function<void(DateRange)> onPreset,
                                         QWidget *parent)
    : QWidget(parent), m_range(request.initial)
{
    setObjectName(QStringLiteral("periodPicker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *panel = new CalendarPanel(this);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 8, 8, 8);
    m_calendar = new RangeCalendar(panel);
    m_calendar->setAccent(request.accent);
    // Read once here for the today mark, but again at each preset press, so a dialog left open
    // past midnight still computes its presets from the current day.
    const auto clock = request.clock ? request.clock : [] { return QDateTime::currentDateTime(); };
    m_calendar->setToday(clock().date());
    // setSelection does not emit, so m_range keeps the times of day of the initial range until a
    // day is clicked. Both ends are set, so that first click starts a new range.
    m_calendar->setSelection(m_range.start.date(), m_range.end.date());
    panelLayout->addWidget(m_calendar);
    column->addWidget(panel);
    connect(m_calendar, &RangeCalendar::selectionChanged, this,
            [this](std::optional<QDate> start, std::optional<QDate> end) {
                // While only one day is picked, the period is that day.
                if (start)
                    m_range.start = QDateTime(*start, QTime(0, 0));
                if (end)
                    m_range.end = QDateTime(*end, QTime(0, 0));
                else if (start)
                    m_range.end = QDateTime(*start, QTime(0, 0));
                // Emitted only after both ends are written, because the listener reads range()
                // back. The ends stay in click order: picking the 20th and then the 12th leaves
                // start after end.
                Q_EMIT rangeChanged();
            });

    auto *presets = new QHBoxLayout;
    presets->setSpacing(8);
    m_lastDays = new AppTintedButton(AppIcon{QStringLiteral("date_range")}, QStringLiteral("Últimos 7 dias"), this);
    m_lastDays->setObjectName(QStringLiteral("presetLastDays"));
    m_currentMonth = new AppTintedButton(kMonthIcon, QStringLiteral("Mês atual"), this);
    m_currentMonth->setObjectName(QStringLiteral("presetCurrentMonth"));
    const std::pair<AppTintedButton *, QColor> looks[] = {{m_lastDays, AppPalette::warning()},
                                                         {m_currentMonth, AppPalette::info()}};
    for (const auto &[button, color] : looks) {
        button->setColor(color);
        button->setTinted(false);
        button->setButtonHeight(52);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        presets->addWidget(button, 1);
    }
    // Without a preset action a preset closes the dialog holding it, with its range.
    auto answer = [this, onPreset](DateRange range) {
        // With a preset action the dialog is not closed here; that is left to the action.
        if (onPreset) {
            onPreset(range);
            return;
        }
        // Looked up at press time, because showPeriodDialog builds this body without a parent,
        // before the dialog holds it. The any must contain exactly a DateRange: the any_cast on
        // the waiting side turns another type into no answer.
        if (Route *route = Route::of(this); route && route->navigator())
            route->navigator()->popRoute(route, std::any(range));
    };
    m_lastDays->setOnPressed([clock, answer] { answer(DateRange::lastDays(clock())); });
    m_currentMonth->setOnPressed([clock, answer] { answer(DateRange::currentMonth(clock())); });
    column->addLayout(presets);
}

// The request is taken by value because it must outlive the suspension while the dialog is open.
QCoro::Task<std::optional<DateRange>> showPeriodDialog(PeriodDialogRequest request)
{
    // The dialog works on its own copy; the filter changes only with the answer.
    auto copy = std::make_shared<DateRange>(request.initial);
    ConfirmationDialogOptions<DateRange> options;
    options.icon = kMonthIcon;
    options.accentColor = request.accent;
    options.confirmColor = request.accent;
    // This is the share of the width left free at the sides, not the dialog's own share; at 0.5
    // the two are equal.
    options.widthRatio = 0.5;
    options.maxWidth = 560;
    options.confirmText = QStringLiteral("Aplicar período");
    options.confirmIcon = AppIcon{QStringLiteral("check")};
    options.onConfirm = [copy] { return ConfirmAnswer<DateRange>(*copy); };
    // The empty preset action makes the presets close the route. Using content as the connection's
    // context ends the connection with the widget, so the raw pointer in the lambda is not used
    // after it.
    options.contentWidget = [request, copy]() -> QWidget * {
        auto *content = new PeriodPickerContent(request, {});
        QObject::connect(content, &PeriodPickerContent::rangeChanged, content,
                         [copy, content] { *copy = content->range(); });
        return content;
    };
    co_return co_await kShowConfirmationDialogWithReturn<DateRange>(QStringLiteral("Selecionar período"),
                                                                   std::move(options));
}

} // namespace vorda
