/*
 * Maps GLFW key, button, scroll, resize and cursor arguments to KitEvent values, with nullopt for
 * input the viewer has no event for. Only cursorMoved() has state, the previous position, so one
 * translator should see all moves of one window in order.
 */
#include "GlfwEventTranslator.h"

#include <GLFW/glfw3.h>

namespace ravlo {

// Keys without a binding become Invalid, which InputHandler ignores. A new shortcut needs a case
// here as well as in InputHandler.
KitKey GlfwEventTranslator::keyFromGlfw(int glfwKey) {
  switch (glfwKey) {
    case GLFW_KEY_SPACE:
      return KitKey::Space;
    case GLFW_KEY_MINUS:
      return KitKey::Minus;
    case GLFW_KEY_EQUAL:
      return KitKey::Equal;
    case GLFW_KEY_2:
      return KitKey::Digit2;
    case GLFW_KEY_3:
      return KitKey::Digit3;
    case GLFW_KEY_A:
      return KitKey::A;
    case GLFW_KEY_B:
      return KitKey::B;
    case GLFW_KEY_C:
      return KitKey::C;
    case GLFW_KEY_D:
      return KitKey::D;
    case GLFW_KEY_E:
      return KitKey::E;
    case GLFW_KEY_M:
      return KitKey::M;
    case GLFW_KEY_Q:
      return KitKey::Q;
    case GLFW_KEY_S:
      return KitKey::S;
    case GLFW_KEY_V:
      return KitKey::V;
    case GLFW_KEY_W:
      return KitKey::W;
    case GLFW_KEY_X:
      return KitKey::X;
    case GLFW_KEY_Z:
      return KitKey::Z;
    case GLFW_KEY_RIGHT:
      return KitKey::Right;
    case GLFW_KEY_LEFT:
      return KitKey::Left;
    case GLFW_KEY_DOWN:
      return KitKey::Down;
    case GLFW_KEY_UP:
      return KitKey::Up;
    default:
      return KitKey::Invalid;
  }
}

// An unbound key still produces an event, with key Invalid; only the action decides between an
// event and nullopt.
std::optional<KitEvent> GlfwEventTranslator::key(int glfwKey, int action) {
  if (action != GLFW_PRESS && action != GLFW_REPEAT) {
    return std::nullopt;
  }
  KitEvent event;
  event.type = KitEventType::KeyDown;
  event.key = keyFromGlfw(glfwKey);
  event.repeat = action == GLFW_REPEAT;
  return event;
}

// Both the action and the button must be known. Extra buttons give nullopt, so they can neither
// start nor end a drag.
std::optional<KitEvent> GlfwEventTranslator::mouseButton(int glfwButton, int action) {
  KitEvent event;
  switch (action) {
    case GLFW_PRESS:
      event.type = KitEventType::MouseDown;
      break;
    case GLFW_RELEASE:
      event.type = KitEventType::MouseUp;
      break;
    default:
      return std::nullopt;
  }
  switch (glfwButton) {
    case GLFW_MOUSE_BUTTON_LEFT:
      event.button = KitMouseButton::Left;
      break;
    case GLFW_MOUSE_BUTTON_RIGHT:
      event.button = KitMouseButton::Right;
      break;
    case GLFW_MOUSE_BUTTON_MIDDLE:
      event.button = KitMouseButton::Middle;
      break;
    default:
      return std::nullopt;
  }
  return event;
}

KitEvent GlfwEventTranslator::scroll(double xOffset, double yOffset) {
  KitEvent event;
  event.type = KitEventType::MouseScroll;
  event.scrollX = static_cast<float>(xOffset);
  event.scrollY = static_cast<float>(yOffset);
  return event;
}

// Takes framebuffer pixels, which can differ from window coordinates on scaled displays.
KitEvent GlfwEventTranslator::framebufferResized(int width, int height) {
  KitEvent event;
  event.type = KitEventType::Resized;
  event.framebufferWidth = width;
  event.framebufferHeight = height;
  return event;
}

// The first move has no predecessor and carries zero deltas, which avoids a jump from the origin.
// After that, going from (100, 50) to (103, 48) gives dx 3 and dy -2. The subtraction is done in
// double, before narrowing to float.
KitEvent GlfwEventTranslator::cursorMoved(double x, double y) {
  KitEvent event;
  event.type = KitEventType::MouseMove;
  event.mouseX = static_cast<float>(x);
  event.mouseY = static_cast<float>(y);
  if (lastCursor) {
    event.dx = static_cast<float>(x - lastCursor->first);
    event.dy = static_cast<float>(y - lastCursor->second);
  }
  lastCursor = {x, y};
  return event;
}

}  // namespace ravlo
