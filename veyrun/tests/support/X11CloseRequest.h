#pragma once

#include <QString>

namespace veyrun::test {

// Asks the top-level window titled `title` on the X display of $DISPLAY to close, as a window
// manager's close button does (WM_DELETE_WINDOW). Xvfb runs no window manager to send it.
// False when there is no display or no such window.
[[nodiscard]] bool requestX11WindowClose(const QString& title);

}  // namespace veyrun::test
