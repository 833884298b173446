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

// How far a window manager's frame reaches beyond a window's content on each side.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool operator==(const FrameExtents&) const = default;
};

// A viewable top-level window of this process: its content in root coordinates and its frame.
struct OwnWindow {
  unsigned long id = 0;
  ScreenRect content;
  FrameExtents frame;
  [[nodiscard]] ScreenRect outer() const {
    return {content.x - frame.left, content.y - frame.top, content.width + frame.left + frame.right,
            content.height + frame.top + frame.bottom};
  }
};

// Where the viewer goes and, where no band beside the console was free, where the console goes
// to leave one (outer rectangles, frames included).
struct Placement {
  ScreenRect viewer;
  std::optional<ScreenRect> console;
  bool operator==(const Placement&) const = default;
};

// The console moved (and perhaps narrowed) for the viewer: content rectangles before and after.
struct MovedWindow {
  unsigned long id = 0;
  ScreenRect from;
  ScreenRect to;
};

// A new window's content rectangle, and the console it made room beside.
struct NewWindowPlace {
  ScreenRect content;
  std::optional<MovedWindow> moved;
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

  // Beside `others` as `beside` places it; where no band is free and `others` is one window
  // (the console), room is made: the console goes to the edge of `work` that leaves the larger
  // band, narrowed (or lowered) only as far as a band of minimumSide needs, and the viewer takes
  // that band. Of the arrangements that keep the console whole, the one with the larger viewer
  // wins; else the one that keeps more of the console. None when there is nothing to avoid.
  [[nodiscard]] static std::optional<Placement> withRoom(const ScreenRect& work,
                                                         const std::vector<ScreenRect>& others,
                                                         int width, int height);

  // Where a new window of the given content size goes beside this process's windows on the
  // primary monitor's work area (after glfwInit), moving the console when it must; none to
  // leave it to the system. The console's move is asked for here.
  [[nodiscard]] static std::optional<NewWindowPlace> forNewWindow(int width, int height);

  // Puts a moved console back where it was, unless it was moved or resized since (by the user).
  static void restore(const MovedWindow& moved);

  // The viewable top-level windows of this process on the X display (its console), in root
  // coordinates; empty without an X display.
  [[nodiscard]] static std::vector<OwnWindow> ownWindowsOnX11(void* display);
};

}  // namespace ravlo
