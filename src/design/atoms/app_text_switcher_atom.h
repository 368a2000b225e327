#pragma once

#include "design/atoms/app_control.h"

#include <QPointer>

#include <functional>

class QVariantAnimation;

namespace vorda {

// Two segments ("Histórico" | "Atual") that follow a tab view. The tab view is any object
// with a currentIndex property and a currentChanged(int) signal (QTabWidget,
// QStackedWidget, QTabBar). The switch never moves the tab view; the caller does so in
// its change action.
class AppTextSwitcherAtom : public AppControl
{
    Q_OBJECT

public:
    AppTextSwitcherAtom(const QString &leftLabel, const QString &rightLabel, bool value,
                        QObject *controller, QWidget *parent = nullptr);

    // true: the right segment is selected.
    bool selection() const { return m_selection; }
    void setOnChanged(std::function<void(bool)> onChanged);
    // Moves listening to another tab view; the selection is not re-read from a value.
    void setController(QObject *controller);

    // The segment boxes in widget coordinates.
    QRectF segmentRect(bool right) const;

    QSize sizeHint() const override;
    bool isActive() const override { return isEnabled(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private Q_SLOTS:
    void onTab();

private:
    void select(bool right);
    void moveHighlight();
    TextStyle labelStyle() const;

    QString m_left;
    QString m_right;
    bool m_selection;
    QPointer<QObject> m_controller;
    QMetaObject::Connection m_connection;
    std::function<void(bool)> m_onChanged;
    QVariantAnimation *m_animation = nullptr;
    qreal m_highlight = 0; // 0 left, 1 right, in between while moving
};

} // namespace vorda
