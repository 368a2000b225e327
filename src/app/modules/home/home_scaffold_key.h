#pragma once

#include <QPointer>

#include <functional>

class QWidget;

namespace vorda {

class Route;

// The home screen's frame as the rest of the station reaches it: open its end drawer (the
// settings), and ask whether that drawer is open (the table map, the card list and the
// sale screen keep their hot keys and focus to themselves while it is).
class HomeScaffoldKey
{
public:
    using DrawerBuilder = std::function<QWidget *()>;

    // The home frame that now holds the key; the last one created wins.
    void attach(QWidget *frame, DrawerBuilder endDrawer);
    void detach(QWidget *frame);
    bool isAttached() const { return !m_frame.isNull(); }

    // Slides the end drawer in from the right edge as a route over the frame; does nothing
    // without a home frame or while the drawer is open.
    void openEndDrawer();
    bool isEndDrawerOpen() const;
    // Closes the drawer when it is open.
    void closeEndDrawer();

private:
    QPointer<QWidget> m_frame;
    DrawerBuilder m_endDrawer;
    QPointer<Route> m_drawer;
};

// The one key of the home frame.
HomeScaffoldKey &homeScaffoldKey();

} // namespace vorda
