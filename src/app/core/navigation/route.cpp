/*
 * Holds the settings of one stack entry and passes changes on to its layer when there is one.
 * Setters store the value first, so they work before the push as well as while the route is shown.
 * From any widget, of climbs the parents to the nearest layer and its route, which lets popCurrent
 * close a route knowing only its content.
 */
#include "app/core/navigation/route.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route_completion.h"
#include "app/core/navigation/route_layer.h"

namespace vorda {

std::unique_ptr<Route> Route::page(const QString &name, Builder builder)
{
    return std::make_unique<Route>(Kind::Page, std::move(builder), name);
}

std::unique_ptr<Route> Route::dialog(Builder builder, bool barrierDismissible)
{
    auto route = std::make_unique<Route>(Kind::Modal, std::move(builder));
    route->setBarrierColor(QColor::fromRgba(kDialogBarrier));
    route->setBarrierDismissible(barrierDismissible);
    // In an 800 x 600 layer these insets leave an inner area of 720 x 552.
    route->setPlacement(Placement::Center, QMargins(40, 24, 40, 24));
    return route;
}

Route::Route(Kind kind, Builder builder, const QString &name)
    : m_kind(kind)
    , m_builder(std::move(builder))
    , m_name(name)
    , m_completion(std::make_shared<nav_detail::Completion>())
{
}

Route::~Route() = default;

void Route::setBarrierColor(QColor color)
{
    m_barrierColor = color;
    if (m_layer)
        m_layer->update();
}

void Route::setPlacement(Placement placement, QMargins outerInsets)
{
    m_placement = placement;
    m_outerInsets = outerInsets;
    relayout();
}

void Route::setPositioner(Positioner positioner)
{
    m_positioner = std::move(positioner);
    m_placement = Placement::Custom;
    relayout();
}

void Route::relayout()
{
    if (m_layer)
        m_layer->placeContent();
}

QWidget *Route::content() const
{
    return m_layer ? m_layer->content() : nullptr;
}

NavigatorState *Route::navigator() const
{
    return m_navigator;
}

bool Route::isCurrent() const
{
    return m_navigator && m_navigator->topRoute() == this;
}

Route *Route::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *layer = qobject_cast<const RouteLayer *>(w))
            return layer->route();
    }
    return nullptr;
}

bool Route::popCurrent(const QWidget *content, std::any result)
{
    Route *own = of(content);
    // A current route has a navigator, so the call below needs no null check of its own.
    if (!own || !own->isCurrent())
        return false;
    own->navigator()->popRoute(own, std::move(result));
    return true;
}

bool Route::bindEscapeOnce(KeyMap::Action leave)
{
    if (m_escapeBound)
        return false;
    // A binding made directly through keys() does not set this flag.
    m_escapeBound = true;
    m_keys.bind(Qt::Key_Escape, std::move(leave), {.repeats = false, .yieldToFocusedInput = false});
    return true;
}

QWidget *Route::createContent()
{
    // An empty builder gives null, which RouteLayer::setContent accepts.
    return m_builder ? m_builder() : nullptr;
}

} // namespace vorda
