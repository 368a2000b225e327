#pragma once

#include <QColor>
#include <QDate>
#include <QWidget>

#include <optional>

namespace vorda {

// A month view for picking a range of days in the station's look: the first click picks
// the start (a one-day range), the second the end (in click order, possibly before the
// start); a further click starts over. The days between are tinted with the accent.
class RangeCalendar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 44;
    static constexpr int kWeekdayHeight = 28;
    static constexpr int kCellHeight = 40;

    explicit RangeCalendar(QWidget *parent = nullptr);

    void setAccent(const QColor &accent);
    void setToday(const QDate &today);
    // The selected range; shows the start's month.
    void setSelection(const QDate &start, const std::optional<QDate> &end);
    std::optional<QDate> selectionStart() const { return m_start; }
    std::optional<QDate> selectionEnd() const { return m_end; }

    QDate displayedMonth() const { return m_month; }
    void setDisplayedMonth(const QDate &anyDayOfMonth);
    void showPreviousMonth();
    void showNextMonth();
    // The header's month text ("Dezembro de 2026").
    QString monthTitle() const;

    // Where a day of the shown month is drawn; empty for other days.
    QRect cellRect(const QDate &date) const;
    QRect previousButtonRect() const;
    QRect nextButtonRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The selection changed: the start, and the end once a second day is picked.
    void selectionChanged(std::optional<QDate> start, std::optional<QDate> end);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    // Row and column of the grid where the shown month starts (Sunday first).
    int leadingBlanks() const;
    QDate dateAt(const QPoint &point) const;
    qreal cellWidth() const;

    QDate m_month;
    QDate m_today;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QColor m_accent;
    QDate m_hovered;
};

} // namespace vorda
