#pragma once

#include <optional>
#include <vector>

namespace ravlo {

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// Where the viewer window opens: the app keeps its own console window above every other while
// the viewer runs, so the viewer goes beside it, never under it.
class WindowPlacement {
 public:
  // The narrowest (and lowest) viewer worth shrinking to; a smaller free band keeps the
  // window where the system puts it.
  static constexpr int minimumSide = 320;

  // A rectangle of the wanted size beside the union of `others`, inside `work`: to the right,
  // else to the left, else below, else above. Where none of those bands holds the whole
  // window, the largest band of at least minimumSide each way takes it, shrunk to fit. None
  // when there is nothing to avoid or no band is large enough.
  [[nodiscard]] static std::optional<ScreenRect> beside(const ScreenRect& work,
                                                        const std::vector<ScreenRect>& others,
                                                        int width, int height);

  // Where a new window of the given size goes beside this process's windows on the primary
  // monitor's work area (after glfwInit); none to leave it to the system.
  [[nodiscard]] static std::optional<ScreenRect> forNewWindow(int width, int height);

  // The viewable top-level windows of this process on the X display (its console), in root
  // coordinates; empty without an X display.
  [[nodiscard]] static std::vector<ScreenRect> ownWindowsOnX11(void* display);
};

}  // namespace ravlo
