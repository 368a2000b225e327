#pragma once

#include <QWidget>

namespace vorda {

// The settings panel of the home screen, opened from the right edge as the home frame's
// end drawer. Empty until the settings sections are built.
class ConfigurationsDrawer : public QWidget
{
    Q_OBJECT
public:
    // The panel is as wide as the window, up to this.
    static constexpr int kMaxWidth = 1020;

    explicit ConfigurationsDrawer(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace vorda
