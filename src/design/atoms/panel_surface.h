#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace vorda {

class TavroThemeContext;

// A rounded box painted from the theme, repainted when the theme mode changes; it holds
// what is laid out on it. The one painter of the framed boxes of tiles, lists and dialogs.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    // What the box paints in the theme now: its fill and its border (none when invalid).
    struct Look {
        QColor fill;
        QColor border = QColor();
    };
    using LookFunction = std::function<Look(const TavroThemeContext &theme)>;

    RoundedBox(LookFunction look, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LookFunction m_look;
    qreal m_radius;
};

// A rounded panel inside a dialog: the theme's panel colour, radius 12, a hairline border.
class PanelSurface : public RoundedBox {
    Q_OBJECT
public:
    explicit PanelSurface(QWidget *parent = nullptr);
};

} // namespace vorda
