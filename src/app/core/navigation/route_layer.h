#pragma once

#include <QPointer>
#include <QWidget>

namespace vorda {

class Route;

// The navigator's layer of one route: fills the navigator, paints the route's barrier,
// places the content and turns a click on the barrier into a dismissal. Internal to the
// navigator.
class RouteLayer : public QWidget {
    Q_OBJECT
public:
    RouteLayer(Route *route, QWidget *parent);

    Route *route() const { return m_route; }
    QWidget *content() const { return m_content; }
    void setContent(QWidget *content);
    void placeContent();

Q_SIGNALS:
    // A click on the barrier, outside the content.
    void barrierClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPointer<Route> m_route;
    QPointer<QWidget> m_content;
};

} // namespace vorda
