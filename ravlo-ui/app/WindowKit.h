#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "KitEvent.h"

namespace ravlo {

using KitLog = std::function<void(std::string_view)>;

struct WindowDesc {
  int width = 800;
  int height = 800;
  bool highDpi = true;
  std::string title;
  std::function<void()> init;
  std::function<void()> frame;
  std::function<void()> cleanup;
  std::function<void(const KitEvent&)> event;
  KitLog log;
  int sampleCount = 1;
  int swapInterval = 1;
};

// The back buffer as read at the end of a frame: RGBA rows from the bottom up.
struct FramePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The application half of the kit: one GLFW window with an OpenGL 4.3 core context at a
// time. Every GLFW and GL call happens on the thread that calls run().
class WindowKit {
 public:
  // Opens the window, runs init, then frames until the quit flag is set, then cleanup. A
  // flag set before the call ends the run before its first frame. False (with a log line)
  // when no display or no GL 4.3 core context exists; then no callback has run.
  [[nodiscard]] static bool run(const WindowDesc& desc);
  // Sets the quit flag; the loop reads it once per iteration. Any thread.
  static void requestQuit();
  // Clears the quit flag for the next run. Any thread.
  static void clearQuit();
  // Window thread, during run().
  [[nodiscard]] static int framebufferWidth();
  [[nodiscard]] static int framebufferHeight();
  [[nodiscard]] static int sampleCount();
  // Queues an event for the window thread's next iteration. Any thread.
  static void postEvent(const KitEvent& event);
  // Called on the window thread after each frame callback with the back buffer.
  static void setFrameEndHook(std::function<void(const FramePixels&)> hook);
};

}  // namespace ravlo
