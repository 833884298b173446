#pragma once

#include <array>
#include <cstdint>

namespace ravlo {

enum class KitEventType {
  KeyDown,
  MouseDown,
  MouseUp,
  MouseMove,
  MouseScroll,
  Resized,
  TouchesBegan,
  TouchesMoved,
  TouchesEnded,
  TouchesCancelled,
};

// Physical keys of a US layout; only the ones the viewer binds have names.
enum class KitKey {
  Invalid,
  Space,
  Minus,
  Equal,
  Digit2,
  Digit3,
  A,
  B,
  C,
  D,
  E,
  M,
  Q,
  S,
  V,
  W,
  X,
  Z,
  Right,
  Left,
  Down,
  Up,
};

enum class KitMouseButton { Invalid, Left, Right, Middle };

struct KitTouch {
  float x = 0.0f;
  float y = 0.0f;
  bool changed = false;
};

// One input event of the window kit. GLFW has no touch; touch events reach the viewer only
// through WindowKit::postEvent.
struct KitEvent {
  static constexpr std::size_t maxTouches = 8;

  KitEventType type = KitEventType::KeyDown;
  KitKey key = KitKey::Invalid;
  bool repeat = false;
  KitMouseButton button = KitMouseButton::Invalid;
  float mouseX = 0.0f;
  float mouseY = 0.0f;
  float dx = 0.0f;  // movement in pixels, y downwards
  float dy = 0.0f;
  float scrollX = 0.0f;
  float scrollY = 0.0f;
  int framebufferWidth = 0;
  int framebufferHeight = 0;
  std::array<KitTouch, maxTouches> touches{};
  std::size_t touchCount = 0;
};

}  // namespace ravlo
