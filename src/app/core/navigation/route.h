#pragma once

#include "app/core/navigation/key_map.h"

#include <QColor>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>

namespace vorda {

class NavigatorState;
class RouteLayer;

namespace nav_detail {
struct Completion;
}

// One entry of the navigator's stack: a page (one of the named routes, drawn opaque over
// the whole window) or a modal route (a dialog, the loading overlay, a menu) drawn as a
// layer over the routes below it, behind its barrier.
//
// A route is made by its caller, configured, and handed to NavigatorState::push (or
// KNavigator::push), which owns it from then on. Its content widget is built when it is
// pushed and destroyed after the route leaves the stack.
class Route : public QObject {
    Q_OBJECT
public:
    enum class Kind { Page, Modal };
    // Where a modal route's content sits inside its layer.
    enum class Placement {
        Fill,   // covers the whole window (loading overlay, full-screen panels)
        Center, // at its size hint, centred, inside the outer insets (dialogs)
        Custom, // where the positioner puts it (menus, anchored panels)
    };
    using Builder = std::function<QWidget *()>;
    // Gives the content's rectangle from the layer's area and the content's size hint.
    using Positioner = std::function<QRect(const QRect &area, const QSize &hint)>;

    // The barrier colour of the station's modal dialogs.
    static constexpr QRgb kDialogBarrier = 0xB8101828;

    // A page route: opaque, no barrier, not dismissible.
    static std::unique_ptr<Route> page(const QString &name, Builder builder);
    // A modal dialog: centred, barrier 0xB8101828, outer insets 40 x 24; a click on the
    // barrier (and Esc, unless bound) pops it when dismissible.
    static std::unique_ptr<Route> dialog(Builder builder, bool barrierDismissible = true);

    Route(Kind kind, Builder builder, const QString &name = {});
    ~Route() override;

    Kind kind() const { return m_kind; }
    const QString &name() const { return m_name; }

    // Modal look. A transparent barrier (the default of modal routes) draws nothing but
    // still keeps the mouse off the routes below.
    QColor barrierColor() const { return m_barrierColor; }
    void setBarrierColor(QColor color);
    bool barrierDismissible() const { return m_barrierDismissible; }
    void setBarrierDismissible(bool dismissible) { m_barrierDismissible = dismissible; }
    Placement placement() const { return m_placement; }
    void setPlacement(Placement placement, QMargins outerInsets = {});
    QMargins outerInsets() const { return m_outerInsets; }
    void setPositioner(Positioner positioner);
    // Re-places the content (after its size hint changed).
    void relayout();

    // Keys this route handles while it is on top.
    KeyMap &keys() { return m_keys; }
    const KeyMap &keys() const { return m_keys; }

    // The pop guard: answers whether a user's pop (Esc, a click on the barrier, a close
    // control through maybePop) may close the route. The loading overlay refuses all.
    // NavigatorState::pop and remove do not ask it: the code that pushed a route closes it.
    void setPopGuard(std::function<bool()> guard) { m_popGuard = std::move(guard); }
    bool willPop() const { return !m_popGuard || m_popGuard(); }

    // The widget that takes the focus when the route opens (default: the content's first
    // focusable widget, else the layer).
    void setInitialFocus(QWidget *widget) { m_initialFocus = widget; }

    // The content; null before the route is pushed.
    QWidget *content() const;
    // The navigator holding the route, null before push and after removal.
    NavigatorState *navigator() const;
    bool isActive() const { return navigator() != nullptr; }
    // On top of its navigator: the route that receives keys.
    bool isCurrent() const;

    // The route whose layer holds the widget, or null.
    static Route *of(const QWidget *widget);

    // A dialog's content leaving with its answer: pops the route holding the content with
    // the result when that route is on top; false (nothing popped) when it is not pushed,
    // already gone, or covered by another route.
    static bool popCurrent(const QWidget *content, std::any result = {});
    // Binds Esc to leave, key-down only and taken from focused fields too, the first time
    // a dialog asks on this route; false when it was bound already (a content shown again).
    bool bindEscapeOnce(KeyMap::Action leave);

Q_SIGNALS:
    // The route left the stack (popped or removed); its result is settled.
    void removed();
    // The route became the top route again after routes above it went away.
    void resumed();

protected:
    // Builds the content; the default calls the builder.
    virtual QWidget *createContent();

private:
    friend class NavigatorState;
    friend class RouteLayer;
    friend class KeyDispatcher;

    Kind m_kind;
    Builder m_builder;
    QString m_name;
    QColor m_barrierColor = Qt::transparent;
    bool m_barrierDismissible = false;
    Placement m_placement = Placement::Fill;
    QMargins m_outerInsets;
    Positioner m_positioner;
    KeyMap m_keys;
    std::function<bool()> m_popGuard;
    bool m_escapeBound = false;
    QPointer<QWidget> m_initialFocus;
    // Set by the navigator while the route is on its stack.
    QPointer<RouteLayer> m_layer;
    QPointer<NavigatorState> m_navigator;
    // Where the focus was when a route was pushed above this one.
    QPointer<QWidget> m_savedFocus;
    std::shared_ptr<nav_detail::Completion> m_completion;
};

} // namespace vorda
