/*
 * Applies fonts, theme and drag scrolling in that order; a font failure is reported but stops none
 * of them.
 */
#include "design/theme/app_look.h"

#include "design/theme/app_fonts.h"
#include "design/theme/drag_scroll_behavior.h"
#include "design/theme/tavro_theme.h"

namespace vorda {

bool installAppLook()
{
    const bool fonts = loadAppFonts();
    TavroTheme::instance().installOnApplication();
    DragScrollBehavior::installOnApplication();
    return fonts;
}

} // namespace vorda
