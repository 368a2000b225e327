/*
 * Binds Esc on show, because the enclosing route is looked up then.
 */
#include "app/core/navigation/escapable_content.h"

namespace vorda {

void EscapableContent::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (Route *own = Route::of(this))
        own->bindEscapeOnce([this] { leave(); });
}

} // namespace vorda
