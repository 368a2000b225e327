#include "app/shared/date_filter/period_picker.h"

#include "app/core/navigation/global_navigator_key.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/shared/date_filter/range_calendar.h"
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
        const TavroThemeContext t = TavroThemeContext::of(this);
        QPainter p(this);
        paint::box(p, rect(), 8, t.panelColor(), t.hairline(), 1);
    }
};

// The frame of the period dialog: header with the accent tile and the title, the body,
// and the footer with "Cancelar" and "Aplicar período".
class PeriodDialogFrame : public QWidget
{
public:
    PeriodDialogFrame(const PeriodDialogRequest &request, int width, std::function<void(DateRange)> onPreset,
                      Action onCancel, std::function<void(DateRange)> onConfirm)
    {
        setObjectName(QStringLiteral("periodDialog"));
        setFixedWidth(width);
        followThemeChanges(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *header = new QWidget(this);
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(20, 16, 20, 16);
        headerRow->setSpacing(12);
        auto *tile = new TintedIconTile(kMonthIcon, header);
        tile->setColor(request.accent);
        tile->setIconSize(20);
        tile->setInset(9);
        headerRow->addWidget(tile);
        auto *title = new QWidget(header);
        title->setObjectName(QStringLiteral("periodDialogTitle"));
        title->setAccessibleName(QStringLiteral("Selecionar período"));
        title->setMinimumHeight(24);
        title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        title->installEventFilter(this);
        m_title = title;
        headerRow->addWidget(title, 1);
        column->addWidget(header);

        auto *body = new QWidget(this);
        auto *bodyColumn = new QVBoxLayout(body);
        bodyColumn->setContentsMargins(20, 20, 20, 20);
        m_content = new PeriodPickerContent(request, std::move(onPreset), body);
        bodyColumn->addWidget(m_content);
        column->addWidget(body);

        auto *footer = new QWidget(this);
        auto *footerRow = new QHBoxLayout(footer);
        footerRow->setContentsMargins(20, 12, 20, 16);
        footerRow->setSpacing(10);
        footerRow->addStretch(1);
        auto *cancel = new AppActionButton(QStringLiteral("Cancelar"), footer);
        cancel->setObjectName(QStringLiteral("periodCancel"));
        cancel->setOutlined(true);
        cancel->setShortcut(QStringLiteral("ESC"));
        cancel->setOnPressed(std::move(onCancel));
        auto *confirm = new AppActionButton(QStringLiteral("Aplicar período"), footer);
        confirm->setObjectName(QStringLiteral("periodConfirm"));
        confirm->setColor(request.accent);
        confirm->setIcon(AppIcon{QStringLiteral("check")});
        confirm->setShortcut(QStringLiteral("ENTER"));
        QPointer<PeriodPickerContent> content = m_content;
        confirm->setOnPressed([content, onConfirm] {
            if (content)
                onConfirm(content->range());
        });
        footerRow->addWidget(cancel);
        footerRow->addWidget(confirm);
        column->addWidget(footer);
    }

    PeriodPickerContent *content() const { return m_content; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_title && event->type() == QEvent::Paint) {
            const TavroThemeContext t = TavroThemeContext::of(this);
            QPainter p(m_title);
            paint::textLine(p, m_title->rect(),
                            t.textStyles().titleMedium.withWeight(700).withColor(t.colors().onSurface),
                            QStringLiteral("Selecionar período"));
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        const TavroThemeContext t = TavroThemeContext::of(this);
        QPainter p(this);
        paint::box(p, rect(), 14, t.colors().surface, t.hairline(), 1);
        p.fillRect(QRectF(0, m_content->parentWidget()->y(), width(), 1), t.hairline());
    }

private:
    QWidget *m_title;
    PeriodPickerContent *m_content;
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
    const auto clock = request.clock ? request.clock : [] { return QDateTime::currentDateTime(); };
    m_calendar->setToday(clock().date());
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
            });

    auto *presets = new QHBoxLayout;
    presets->setSpacing(8);
    m_lastDays = new AppTintedButton(AppIcon{QStringLiteral("date_range")}, QStringLiteral("Últimos 7 dias"), this);
    m_lastDays->setObjectName(QStringLiteral("presetLastDays"));
    m_currentMonth = new AppTintedButton(kMonthIcon, QStringLiteral("Mês atual"), this);
    m_currentMonth->setObjectName(QStringLiteral("presetCurrentMonth"));
    const std::pair<AppTintedButton *, quint32> looks[] = {{m_lastDays, 0xFFD97706}, {m_currentMonth, 0xFF2563EB}};
    for (const auto &[button, color] : looks) {
        button->setColor(argb(color));
        button->setTinted(false);
        button->setButtonHeight(52);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        presets->addWidget(button, 1);
    }
    m_lastDays->setOnPressed([clock, onPreset] { onPreset(DateRange::lastDays(clock())); });
    m_currentMonth->setOnPressed([clock, onPreset] { onPreset(DateRange::currentMonth(clock())); });
    column->addLayout(presets);
}

QCoro::Task<std::optional<DateRange>> showPeriodDialog(PeriodDialogRequest request)
{
    NavigatorState *nav = kGlobalKeyNavigator().currentState();
    if (!nav)
        co_return std::nullopt;
    const int width = std::min(560, nav->width() / 2);
    auto routeSlot = std::make_shared<QPointer<Route>>();
    auto finish = [routeSlot](std::any result) {
        if (Route *route = *routeSlot; route && route->navigator())
            route->navigator()->popRoute(route, std::move(result));
    };
    auto frameSlot = std::make_shared<QPointer<PeriodDialogFrame>>();
    auto route = Route::dialog([=]() -> QWidget * {
        auto *frame = new PeriodDialogFrame(
            request, width, [finish](DateRange range) { finish(std::any(range)); },
            [finish] { finish(std::any()); }, [finish](DateRange range) { finish(std::any(range)); });
        *frameSlot = frame;
        return frame;
    });
    *routeSlot = route.get();
    // No control shows a focus ring until the user moves with the keyboard.
    auto confirm = [frameSlot, finish] {
        if (PeriodDialogFrame *frame = *frameSlot)
            finish(std::any(frame->content()->range()));
    };
    route->keys().bind(Qt::Key_Return, confirm);
    route->keys().bind(Qt::KeypadModifier | Qt::Key_Enter, confirm);
    route->keys().bind(Qt::Key_F12, [] {});
    auto pushed = nav->push(std::move(route));
    if (PeriodDialogFrame *frame = *frameSlot) {
        if (Route *open = *routeSlot)
            open->setInitialFocus(frame);
        frame->setFocus(Qt::OtherFocusReason);
    }
    const std::any result = co_await std::move(pushed);
    if (const auto *range = std::any_cast<DateRange>(&result))
        co_return *range;
    co_return std::nullopt;
}

} // namespace vorda
