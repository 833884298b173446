#pragma once

#include <cstdint>

#include "Math3D.h"

namespace ravlo {

// The 160-byte std140 uniform block shared by the three programs.
struct VsParams {
  Mat4 u_mvp = identity();
  Mat4 u_mv = identity();
  float mCenter[3] = {0.0f, 0.0f, 0.0f};
  float pointSize = 1.0f;
  float mRadius = 40.0f;
  std::int32_t iRenderMode = 0;
  std::int32_t iColorMode = 0;
  std::int32_t iDimension = 0;
};

static_assert(sizeof(VsParams) == 160, "std140 block of the shaders");

}  // namespace ravlo
