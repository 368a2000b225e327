#include "support/real_look.h"

#include "design/theme/app_look.h"
#include "design/theme/tavro_theme.h"

namespace vorda::test {

bool installRealLook(bool dark)
{
    const bool fonts = installAppLook();
    TavroTheme::instance().setDarkMode(dark);
    return fonts;
}

} // namespace vorda::test
