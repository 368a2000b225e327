#include "app/shared/dialogs/loading_overlay_route.h"

#include "design/molecules/delayed_loading_overlay.h"

namespace vorda {

LoadingOverlayRoute::LoadingOverlayRoute(std::chrono::milliseconds delay)
    : Route(Kind::Modal, [delay] { return new DelayedLoadingOverlay(delay); })
    , m_delay(delay)
{
    // No barrier of its own: the overlay dims the screen after the delay. The route still
    // keeps the mouse off the routes below from the first moment.
    setBarrierColor(Qt::transparent);
    setBarrierDismissible(false);
    setPlacement(Placement::Fill);
    setPopGuard([] { return false; });
    keys().bind(Qt::Key_Escape, [] {});
}

DelayedLoadingOverlay *LoadingOverlayRoute::overlay() const
{
    return qobject_cast<DelayedLoadingOverlay *>(content());
}

} // namespace vorda
