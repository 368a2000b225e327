#pragma once

#include <QWidget>

#include <optional>

class QTimer;

namespace vorda {

class ThemedText;

// An indeterminate circular spinner in the scheme's primary (or the given colour).
class AppSpinner : public QWidget
{
    Q_OBJECT
public:
    AppSpinner(qreal size, qreal stroke, QWidget *parent = nullptr);
    void setColor(std::optional<QColor> color);
    qreal diameter() const { return m_size; }
    qreal stroke() const { return m_stroke; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    qreal m_size;
    qreal m_stroke;
    std::optional<QColor> m_color;
    QTimer *m_timer;
    int m_angle = 0;
};

// The loading view of lists and panels: a spinner and an optional message, centred.
class LoadingView : public QWidget
{
    Q_OBJECT
public:
    explicit LoadingView(const std::optional<QString> &message = std::nullopt, bool compact = false,
                         QWidget *parent = nullptr);

    AppSpinner *spinner() const { return m_spinner; }
    // The message as shown; empty without one.
    QString message() const;

private:
    AppSpinner *m_spinner;
    ThemedText *m_message = nullptr;
};

} // namespace vorda
