#include "design/theme/app_fonts.h"

#include "app/core/utils/debug_log.h"

#include <QFontDatabase>
#include <QStringList>

// Registered by hand, outside any namespace: a library linked statically does not register
// its resources by itself, and registering again when it does is harmless.
static void initDesignFontResources()
{
    Q_INIT_RESOURCE(design_fonts);
}

namespace vorda {

bool loadAppFonts()
{
    static bool loaded = [] {
        initDesignFontResources();
        bool ok = true;
        const QStringList files = {
            QStringLiteral(":/design/fonts/Inter-Regular.otf"),
            QStringLiteral(":/design/fonts/Inter-Medium.otf"),
            QStringLiteral(":/design/fonts/Inter-SemiBold.otf"),
            QStringLiteral(":/design/fonts/Inter-Bold.otf"),
            QStringLiteral(":/design/fonts/MaterialIcons-Regular.ttf"),
        };
        for (const QString &file : files) {
            if (QFontDatabase::addApplicationFont(file) < 0) {
                debugLog(QStringLiteral("loadAppFonts"), QStringLiteral("could not load ") + file);
                ok = false;
            }
        }
        return ok;
    }();
    return loaded;
}

QFont iconFont(qreal pixelSize)
{
    QFont font(kIconFontFamily);
    font.setPointSizeF(pixelSize * 72.0 / 96.0);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace vorda
