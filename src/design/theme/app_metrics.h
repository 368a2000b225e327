#pragma once

#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <optional>

#include "design/theme/drag_scroll_behavior.h"

class QPainter;
class QWidget;
class QAbstractScrollArea;

namespace vorda {

class TavroThemeContext;

struct BoxShadow
{
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    qreal spreadRadius = 0;
};
using BoxShadows = QList<BoxShadow>;

class AppShadows
{
public:
    // The glow around a selected card or tile.
    static BoxShadows glow(const QColor &color);
    static BoxShadows raisedLight();
    static BoxShadows raisedDark();
    // The raised shadow of the theme in force.
    static BoxShadows raised(bool dark) { return dark ? raisedDark() : raisedLight(); }
    static BoxShadows floating();

    // Room a box needs around it so these shadows are not cut.
    static QMarginsF extent(const BoxShadows &shadows);
    static QMarginsF extent(const QList<BoxShadows> &alternatives);
    // Paints shadows for a rounded box, blurred like a CSS box shadow (deviation blur / 2).
    static void paint(QPainter &painter, const QRectF &box, qreal radius, const BoxShadows &shadows);
};

class AppBreakpoints
{
public:
    // A window below 1400 logical pixels wide or 800 high counts as a small desktop.
    static bool isSmallDesktop(const QSize &windowSize);
    static bool isSmallDesktop(const QWidget *widget);
};

// The widget's centre in global coordinates; none before it has a laid-out box.
std::optional<QPointF> widgetCenter(const QWidget *widget);

} // namespace vorda
