#pragma once

#include <numbers>

#include "Math3D.h"

namespace ravlo {

// The one perspective camera of the window; lives in the view state under the view lock.
struct TViewCamera {
  Vec3 eye{0.0f, 0.0f, 150.0f};
  Vec3 target{0.0f, 0.0f, 0.0f};
  Vec3 up{0.0f, 1.0f, 0.0f};
  double fovy = std::numbers::pi / 6.0;
  Mat4 view = identity();
  Mat4 projection = identity();
  Mat4 mvp = identity();
};

}  // namespace ravlo
