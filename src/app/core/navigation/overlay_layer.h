#pragma once

#include <QWidget>

namespace vorda {

// The navigator's top layer for overlays that are not routes (a drop-down's open list,
// an anchored panel, notices). It covers the navigator but takes the mouse only where a
// child of it is shown, and is hidden while it has none. Its widgets never take the
// focus: keys stay with the top route.
class OverlayLayer : public QWidget {
public:
    explicit OverlayLayer(QWidget *parent);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateMask();
};

} // namespace vorda
