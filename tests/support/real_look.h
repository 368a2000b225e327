#pragma once

#include <QString>

class QWidget;

namespace vorda::test {

// Puts the program's own look on the test application, exactly as start-up does (the
// station's fonts, style, palette, default font and app-wide style sheet), in the given
// theme. Every GUI test calls it before building widgets, so a widget whose look the
// app-wide style sheet overrides fails here as it would on a station. Returns false when
// the station's fonts could not be loaded.
[[nodiscard]] bool installRealLook(bool dark = false);

// Where a picture a test grabs goes: the build folder, never the repository.
QString grabPath(const QString &fileName);

// Grabs the widget, drawn with the look installed, to grabPath(fileName); true when written.
bool saveGrab(QWidget *widget, const QString &fileName);

} // namespace vorda::test
