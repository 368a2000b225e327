#pragma once

#include "design/theme/app_fonts.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QTimer;

namespace vorda {

class AppTintedButton;
class ThemedText;
class UpdateStream;

// The local time now; tests hand in their own.
using WallClock = std::function<QDateTime()>;

// The time and date of the top bar, moved on at each whole minute of local time.
class ClockPill : public QWidget
{
    Q_OBJECT

public:
    explicit ClockPill(WallClock clock = {}, QWidget *parent = nullptr);

    // The start of the minute after the given time, reckoned by adding a minute, so the
    // hour, the day, the month and the year roll over with it.
    static QDateTime nextWholeMinute(const QDateTime &time);
    // "09:59"
    static QString timeText(const QDateTime &time);
    // "01 Jan 2026"
    static QString dateText(const QDateTime &time);

    QDateTime shownTime() const { return m_shown; }
    QString shownTimeText() const;
    QString shownDateText() const;
    // The minute timer; inactive once the pill is going away.
    const QTimer *minuteTimer() const { return m_timer; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void schedule();

    WallClock m_clock;
    QDateTime m_shown;
    QTimer *m_timer;
};

// The refresh countdown chip and the "Atualizar" button, over the app's refresh tick.
class RefreshCountdown : public QWidget
{
    Q_OBJECT

public:
    // Without a stream, the app's updateStream().
    explicit RefreshCountdown(UpdateStream *stream = nullptr, QWidget *parent = nullptr);

    // "Atualiza em 45s"
    QString chipText() const;
    AppTintedButton *refreshButton() const { return m_button; }

private:
    UpdateStream *m_stream;
    QWidget *m_chip;
    AppTintedButton *m_button;
};

// The home screen's top bar: the body's icon and title, the refresh countdown when asked,
// the shell's trailing controls, the clock, and the full-screen and theme toggles.
class HomeTopBar : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        UpdateStream *stream = nullptr;
        WallClock clock{};
    };

    HomeTopBar(const AppIcon &icon, const QString &title, bool showRefresh, QWidget *trailing,
               Options options, QWidget *parent = nullptr);

    QString title() const;
    AppIcon icon() const { return m_icon; }
    // Null when the bar shows no countdown.
    RefreshCountdown *countdown() const { return m_countdown; }
    ClockPill *clock() const { return m_clock; }
    QWidget *trailing() const { return m_trailing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    ThemedText *m_title;
    RefreshCountdown *m_countdown = nullptr;
    QWidget *m_trailing;
    ClockPill *m_clock;
};

} // namespace vorda
