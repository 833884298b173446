/*
 * Turns kit events into camera moves and setting changes. handle() sends each event to the key,
 * mouse or touch method, or applies a resize itself. Camera, roam offsets and gesture state live
 * in ViewState and are changed under the view lock, while the settings are read and written
 * outside that structure. Each manual camera move is also added to g_roamOffset, which PoseUpdater
 * passes to the follow step, so both must change together. Rotations raise g_bCameraChanged; pans
 * and zooms leave it alone.
 */
#include "InputHandler.h"

#include <cmath>

#include "../render/CameraOps.h"
#include "ViewerCommands.h"

namespace ravlo {

namespace {

// 300 ms. Mouse presses and touches share the same lastPressNs, so this limit serves both.
constexpr std::int64_t doubleClickNs = 300'000'000;
// Degrees per key event; a held key adds this again with every auto-repeat.
constexpr float keyAngle = 0.4f;
// A drag of 100 pixels turns the camera by 12 degrees.
constexpr float dragDegreesPerPixel = 0.12f;
constexpr float keyPanPixels = 5.0f;
constexpr float degreesPerRadian = 57.29578f;

// Runs f on the view state under the view lock.
template <class F>
void withView(ViewerState& state, F&& f) {
  const std::lock_guard lock(state.viewMutex);
  f(state.view);
}

// Turns the camera about its own up vector and records the same angle in the roam offset, both
// under one lock so that a pose update never sees one without the other.
void yaw(ViewerState& state, float degrees) {
  withView(state, [&](ViewState& view) {
    rotateCamera(view.g_camera, view.g_camera.up, degrees);
    view.g_roamOffset.yaw += degrees;
  });
  state.g_bCameraChanged = true;
}

void roll(ViewerState& state, float degrees) {
  withView(state, [&](ViewState& view) {
    rollCamera(view.g_camera, degrees);
    view.g_roamOffset.roll += degrees;
  });
  state.g_bCameraChanged = true;
}

void pitch(ViewerState& state, float degrees) {
  withView(state, [&](ViewState& view) {
    pitchCamera(view.g_camera, degrees);
    view.g_roamOffset.pitch += degrees;
  });
  state.g_bCameraChanged = true;
}

// Caller holds the view lock. The view height enters the conversion from pixels to a world offset,
// and the offset actually applied is what gets recorded.
void panPixels(ViewState& view, float dx, float dy) {
  const Vec3 offset = panByPixels(view.g_camera, dx, dy, view.height);
  view.g_roamOffset.pan = view.g_roamOffset.pan + offset;
}

// Caller holds the view lock. The Minus key passes +1 and the Equal key -1; scrolling and pinching
// use the same sign convention and may pass fractions.
void zoom(ViewState& view, float f) {
  view.g_roamOffset.zoom += zoomBySteps(view.g_camera, f, view.height);
}

// Cycles 0, 1, 2 and back to 0. A value outside the cycle is returned unchanged, so the key does
// not disturb it.
std::uint32_t nextColorMode(std::uint32_t mode) {
  switch (mode) {
    case 0:
      return 1;
    case 1:
      return 2;
    case 2:
      return 0;
    default:
      return mode;
  }
}

std::uint32_t nextRenderMode(std::uint32_t mode) {
  switch (mode) {
    case 0:
      return 1;
    case 1:
      return 0;
    default:
      return mode;
  }
}

}  // namespace

void InputHandler::handle(ViewerState& state, const KitEvent& event, std::int64_t nowNs) {
  switch (event.type) {
    case KitEventType::KeyDown:
      handleKey(state, event.key);
      break;
    case KitEventType::MouseDown:
    case KitEventType::MouseUp:
    case KitEventType::MouseMove:
    case KitEventType::MouseScroll:
      handleMouse(state, event, nowNs);
      break;
    case KitEventType::Resized:
      // Size and projection change under one lock, so no other holder of the lock sees a new size
      // with the old projection.
      withView(state, [&](ViewState& view) {
        view.width = event.framebufferWidth;
        view.height = event.framebufferHeight;
        setProjection(view.g_camera, view.width, view.height);
      });
      break;
    default:
      handleTouch(state, event, nowNs);
      break;
  }
}

void InputHandler::handleKey(ViewerState& state, KitKey key) {
  switch (key) {
    case KitKey::Space:
      ViewerCommands::resetGlobalView(state);
      break;
    case KitKey::Minus:
      withView(state, [](ViewState& view) { zoom(view, 1.0f); });
      break;
    case KitKey::Equal:
      withView(state, [](ViewState& view) { zoom(view, -1.0f); });
      break;
    case KitKey::Digit2:
      // Dimension 1 turns off rotation by dragging and makes a one-finger drag pan instead;
      // dimension 0 brings rotation back.
      state.g_iDimension = 1;
      ViewerCommands::resetView(state);
      break;
    case KitKey::Digit3:
      ViewerCommands::zeroRoamOffsets(state);
      state.g_iDimension = 0;
      break;
    case KitKey::A:
      yaw(state, -keyAngle);
      break;
    case KitKey::D:
      yaw(state, keyAngle);
      break;
    case KitKey::E:
      roll(state, keyAngle);
      break;
    case KitKey::Q:
      roll(state, -keyAngle);
      break;
    case KitKey::S:
      pitch(state, keyAngle);
      break;
    case KitKey::W:
      pitch(state, -keyAngle);
      break;
    case KitKey::B:
      state.g_iRenderMode = nextRenderMode(state.g_iRenderMode.load());
      break;
    case KitKey::V:
      state.g_iColorMode = nextColorMode(state.g_iColorMode.load());
      break;
    case KitKey::C:
      ViewerCommands::clearAllCloud(state);
      break;
    case KitKey::M:
      ViewerCommands::markCurrentPos(state, 0);
      break;
    case KitKey::X:
      // Any mode other than 0 goes back to 0.
      ViewerCommands::setWorkMode(state, state.g_iWorkMode.load() == 0 ? 1 : 0);
      break;
    case KitKey::Z:
      // PoseUpdater moves the camera only in roaming mode 0. The mode is therefore set to 1 before
      // the view is reset, so that later poses no longer move the camera.
      if (state.g_iRoamingMode.load() != 1) {
        state.g_iRoamingMode = 1;
        ViewerCommands::resetView(state);
      } else {
        ViewerCommands::setRoamingMode(state, 0);
      }
      break;
    case KitKey::Right:
      // Arrow keys act like a 5-pixel drag in their direction: Right passes -5, just as a mouse
      // move with dx = 5 does.
      withView(state, [](ViewState& v) { panPixels(v, -keyPanPixels, 0); });
      break;
    case KitKey::Left:
      withView(state, [](ViewState& v) { panPixels(v, keyPanPixels, 0); });
      break;
    case KitKey::Down:
      withView(state, [](ViewState& v) { panPixels(v, 0, keyPanPixels); });
      break;
    case KitKey::Up:
      withView(state, [](ViewState& v) { panPixels(v, 0, -keyPanPixels); });
      break;
    case KitKey::Invalid:
      break;
  }
}

// Button events only set or clear the rotating and panning flags; moves act on those flags because
// a move event carries no button.
void InputHandler::handleMouse(ViewerState& state, const KitEvent& event, std::int64_t nowNs) {
  const bool left = event.button == KitMouseButton::Left;
  const bool other =
      event.button == KitMouseButton::Right || event.button == KitMouseButton::Middle;
  switch (event.type) {
    case KitEventType::MouseDown:
      if (left) {
        bool doubleClick = false;
        withView(state, [&](ViewState& view) {
          // Each press restarts the interval, so a third quick click counts as another double
          // click.
          doubleClick = nowNs - view.input.lastPressNs < doubleClickNs;
          view.input.rotating = true;
          view.input.lastPressNs = nowNs;
        });
        // Runs after withView() has returned, so the command does not execute with the view mutex
        // held.
        if (doubleClick) {
          ViewerCommands::resetGlobalView(state);
        }
      } else if (other) {
        withView(state, [](ViewState& view) { view.input.panning = true; });
      }
      break;
    case KitEventType::MouseUp:
      withView(state, [&](ViewState& view) {
        if (left) {
          view.input.rotating = false;
        } else if (other) {
          view.input.panning = false;
        }
      });
      break;
    case KitEventType::MouseScroll:
      withView(state, [&](ViewState& view) { zoom(view, -event.scrollY); });
      break;
    case KitEventType::MouseMove: {
      bool rotated = false;
      const std::uint32_t dimension = state.g_iDimension.load();
      withView(state, [&](ViewState& view) {
        // With both buttons held, rotation wins in dimension 0. In dimension 1 the left button has
        // no effect and the move can still pan.
        if (view.input.rotating && dimension == 0) {
          pitchCamera(view.g_camera, dragDegreesPerPixel * event.dy);
          view.g_roamOffset.pitch += dragDegreesPerPixel * event.dy;
          rotateCamera(view.g_camera, view.g_camera.up, dragDegreesPerPixel * event.dx);
          view.g_roamOffset.yaw += dragDegreesPerPixel * event.dx;
          rotated = true;
        } else if (view.input.panning) {
          panPixels(view, -event.dx, event.dy);
        }
      });
      if (rotated) {
        state.g_bCameraChanged = true;
      }
      break;
    }
    default:
      break;
  }
}

// Touches are compared with the positions stored by the previous event. One finger rotates or
// pans, two fingers pan, roll and zoom, and three or more do nothing.
void InputHandler::handleTouch(ViewerState& state, const KitEvent& event, std::int64_t nowNs) {
  // Keeps the loops below inside the fixed touch array, whatever count the event claims.
  const std::size_t count = std::min(event.touchCount, KitEvent::maxTouches);
  const std::uint32_t dimension = state.g_iDimension.load();
  bool cameraChanged = false;
  withView(state, [&](ViewState& view) {
    InputState& input = view.input;
    switch (event.type) {
      case KitEventType::TouchesBegan: {
        const bool quick = nowNs - input.lastPressNs < doubleClickNs;
        // The count test comes first, so an event without touches reads no position. A double tap
        // must land less than 50 pixels from the stored point on both axes.
        const bool near = count >= 1 && std::abs(event.touches[0].x - input.touches[0][0]) < 50 &&
                          std::abs(event.touches[0].y - input.touches[0][1]) < 50;
        if (quick && near && count == 1) {
          resetCamera(view.g_camera, currentPosition(view), 150.0f);
        }
        input.lastPressNs = nowNs;
        // Stores the starting points for the next move; only two fingers are tracked.
        for (std::size_t i = 0; i < std::min<std::size_t>(count, 2); ++i) {
          input.touches[i] = {event.touches[i].x, event.touches[i].y};
        }
        break;
      }
      case KitEventType::TouchesMoved: {
        if (!input.touchGesturesEnabled) {
          break;
        }
        if (count == 1) {
          const float x = event.touches[0].x;
          const float y = event.touches[0].y;
          const float dx = x - input.touches[0][0];
          const float dy = y - input.touches[0][1];
          if (dimension == 1) {
            panPixels(view, -dx, dy);
            input.touches[0] = {x, y};
          } else if (dimension == 0 && (std::abs(dx) > 1.0f || std::abs(dy) > 1.0f)) {
            input.touches[0] = {x, y};
            pitchCamera(view.g_camera, dragDegreesPerPixel * dy);
            view.g_roamOffset.pitch += dragDegreesPerPixel * dy;
            rotateCamera(view.g_camera, view.g_camera.up, dragDegreesPerPixel * dx);
            view.g_roamOffset.yaw += dragDegreesPerPixel * dx;
            cameraChanged = true;
          }
        } else if (count == 2) {
          const KitTouch& a = event.touches[0];
          const KitTouch& b = event.touches[1];
          const float dx0 = a.x - input.touches[0][0];
          const float dy0 = a.y - input.touches[0][1];
          const float dx1 = b.x - input.touches[1][0];
          const float dy1 = b.y - input.touches[1][1];
          // Fingers moving the same way on either axis mean a pan, which follows the first finger
          // alone. A resting finger has a zero delta and matches no direction, so pivoting around
          // it counts as roll and zoom.
          const bool sameX = (dx0 > 0 && dx1 > 0) || (dx0 < 0 && dx1 < 0);
          const bool sameY = (dy0 > 0 && dy1 > 0) || (dy0 < 0 && dy1 < 0);
          if (sameX || sameY) {
            panPixels(view, -dx0, dy0);
          } else {
            const float before = std::atan2(input.touches[0][1] - input.touches[1][1],
                                            input.touches[0][0] - input.touches[1][0]);
            const float after = std::atan2(a.y - b.y, a.x - b.x);
            float change = (before - after) * degreesPerRadian;
            // atan2 jumps at 180 degrees. Going from 179 to -179 gives 358, which becomes -2, the
            // short way round.
            if (change > 180.0f) {
              change -= 360.0f;
            } else if (change < -180.0f) {
              change += 360.0f;
            }
            rollCamera(view.g_camera, -change);
            view.g_roamOffset.roll -= change;
            cameraChanged = true;
            const float distanceBefore = std::hypot(input.touches[0][0] - input.touches[1][0],
                                                    input.touches[0][1] - input.touches[1][1]);
            // Spreading the fingers from 100 to 108 pixels gives -1, one step of the Equal key.
            // The 0.05 threshold drops distance changes of up to 0.4 pixels.
            const float z = -(std::hypot(a.x - b.x, a.y - b.y) - distanceBefore) * 0.125f;
            if (std::abs(z) > 0.05f) {
              zoom(view, z);
            }
          }
          // Needed after a pan as well as after a roll, or the next event would apply the same
          // movement again.
          input.touches[0] = {a.x, a.y};
          input.touches[1] = {b.x, b.y};
        }
        break;
      }
      case KitEventType::TouchesEnded: {
        // Unless every listed touch has changed, some fingers are still down and gestures stay
        // off, so lifting one of two fingers does not turn the rest into a drag. They return when
        // the last finger lifts or the touch is cancelled.
        bool allChanged = true;
        for (std::size_t i = 0; i < count; ++i) {
          allChanged = allChanged && event.touches[i].changed;
        }
        input.touchGesturesEnabled = allChanged;
        break;
      }
      case KitEventType::TouchesCancelled:
        input.touchGesturesEnabled = true;
        break;
      default:
        break;
    }
  });
  if (cameraChanged) {
    state.g_bCameraChanged = true;
  }
}

}  // namespace ravlo
