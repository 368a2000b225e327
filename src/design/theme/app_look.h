#pragma once

namespace vorda {

// The station's look, put on the application before its first window: its own fonts,
// then the theme's style, palette, default font and the app-wide style sheet, and drag
// scrolling of every list, grid and scroll view. GUI tests
// install it the same way, so they draw what an operator sees. Returns false when the
// station's fonts could not be loaded (the system's stand in).
bool installAppLook();

} // namespace vorda
