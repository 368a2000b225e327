#pragma once

class QAbstractScrollArea;

namespace vorda {

// The station's scroll behaviour: every list, grid and scroll view can be dragged with
// the mouse (or a finger, a pen, a trackpad) as on a touch screen, besides its wheel and
// scroll bar. A press followed by a move past the drag distance scrolls the area under
// it; the control that took the press sees it end outside itself, so it does not click.
// Text editors and sliders keep their own drags.
class DragScrollBehavior
{
public:
    // For the whole application; the look installs it once at start-up.
    static void installOnApplication();
    static bool isInstalledOnApplication();
    // For one area (the order-taking group strip, the table-join grid), installed or not
    // application-wide.
    static void install(QAbstractScrollArea *area);
};

} // namespace vorda
