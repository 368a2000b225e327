/*
 * Dresses the test application in the program's look and saves pictures of widgets, with grabPath
 * making the target folder before saveGrab writes into it.
 */
#include "support/real_look.h"

#include "design/theme/app_look.h"
#include "design/theme/tavro_theme.h"

#include <QDir>
#include <QImage>
#include <QWidget>

namespace vorda::test {

bool installRealLook(bool dark)
{
    // Kept until the end so that the theme is set even when the fonts fail to load.
    const bool fonts = installAppLook();
    TavroTheme::instance().setDarkMode(dark);
    return fonts;
}

QString grabPath(const QString &fileName)
{
    const QString folder = QStringLiteral(VORDA_TEST_BUILD_DIR "/grabs");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + fileName;
}

bool saveGrab(QWidget *widget, const QString &fileName)
{
    return widget && widget->grab().toImage().save(grabPath(fileName));
}

} // namespace vorda::test
