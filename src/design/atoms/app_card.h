#pragma once

#include "design/atoms/app_control.h"

#include <QPointer>

#include <optional>

class QTimer;
class QVBoxLayout;

namespace vorda {

// The generic card surface around one child. Any of its three actions makes it react
// with ink; selected draws the accent border and glow.
class AppCard : public AppControl
{
    Q_OBJECT

public:
    explicit AppCard(QWidget *child = nullptr, QWidget *parent = nullptr);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    void setInsets(const QMarginsF &insets);
    void setBorderRadius(qreal radius);
    void setOnTap(Action action) { setOnPressed(std::move(action)); }
    void setOnLongPress(Action action);
    void setOnSecondaryTap(Action action);
    void setSelected(bool selected);
    void setAccentColor(std::optional<QColor> color);
    void setBackgroundColor(std::optional<QColor> color);
    // Replaces the automatic shadow; an empty list means none.
    void setShadows(std::optional<BoxShadows> shadows);
    void setSide(std::optional<std::pair<qreal, QColor>> side);
    void setPointer(std::optional<Qt::CursorShape> cursor);
    void setLongPressDelay(int ms);

    bool isInteractive() const { return hasAction() || m_onLongPress || m_onSecondaryTap; }
    bool isActive() const override { return isInteractive() && isEnabled(); }
    QColor accent() const;
    std::pair<qreal, QColor> border() const;
    QColor background() const;
    BoxShadows shadows() const;

protected:
    std::optional<QColor> rippleColor() const override;
    QPainterPath inkShape() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void childEvent(QChildEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void relayout();
    // Keeps the content inside the rounded shape; the border goes over the cut edge.
    void clipChild();

    QPointer<QWidget> m_child;
    // On top of the content: draws the border so content never covers it.
    QWidget *m_edge = nullptr;
    QVBoxLayout *m_layout;
    QMarginsF m_insets{16, 16, 16, 16};
    qreal m_radius = 12;
    Action m_onLongPress;
    Action m_onSecondaryTap;
    bool m_selected = false;
    std::optional<QColor> m_accent;
    std::optional<QColor> m_background;
    std::optional<BoxShadows> m_shadows;
    std::optional<std::pair<qreal, QColor>> m_side;
    std::optional<Qt::CursorShape> m_cursor;
    QTimer *m_longPress;
    bool m_longPressFired = false;
    bool m_rightPressed = false;
};

// A grouped block on a page: surface, hairline border, radius 12, the theme's raised shadow.
class AppIslandCard : public AppCard
{
    Q_OBJECT
public:
    explicit AppIslandCard(QWidget *child = nullptr, QWidget *parent = nullptr);
};

} // namespace vorda
