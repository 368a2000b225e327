#pragma once

#include <QWidget>

namespace vorda {

// A rounded panel inside a dialog: the theme's panel colour, radius 12, a hairline border,
// repainted when the theme mode changes. It holds what is laid out on it.
class PanelSurface : public QWidget {
    Q_OBJECT
public:
    explicit PanelSurface(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vorda
