#pragma once

#include <QString>

class QWidget;

namespace vorda::test {

// The program's real look for a GUI test, installed exactly as start-up installs it
// (fonts, style, palette, style sheet, drag scrolling), in the given theme mode. Every
// GUI test calls this, so its pictures show what users see.
void installAppLook(bool dark = false);

// Where a picture a test grabs goes: the build folder, never the repository.
QString grabPath(const QString &fileName);

// Grabs the widget to grabPath(fileName); true when written.
bool saveGrab(QWidget *widget, const QString &fileName);

} // namespace vorda::test
