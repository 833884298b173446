#pragma once

#include <optional>

#include "KitEvent.h"

namespace ravlo {

// Turns GLFW callback arguments into kit events. Keeps the last cursor position so that moves
// carry deltas. Pure: no GLFW call, so it can be tested without a window.
class GlfwEventTranslator {
 public:
  [[nodiscard]] static KitKey keyFromGlfw(int glfwKey);
  // Key presses and auto-repeats become key-down events; releases are dropped.
  [[nodiscard]] static std::optional<KitEvent> key(int glfwKey, int action);
  [[nodiscard]] static std::optional<KitEvent> mouseButton(int glfwButton, int action);
  [[nodiscard]] static KitEvent scroll(double xOffset, double yOffset);
  [[nodiscard]] static KitEvent framebufferResized(int width, int height);
  [[nodiscard]] KitEvent cursorMoved(double x, double y);

 private:
  std::optional<std::pair<double, double>> lastCursor;
};

}  // namespace ravlo
