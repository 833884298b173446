#pragma once

#include <cstdint>
#include <deque>

#include "TViewCamera.h"

namespace ravlo {

// The user's offsets, summed by the input handlers and re-applied on every follow step.
struct RoamOffset {
  Vec3 pan;
  float pitch = 0.0f;
  float yaw = 0.0f;
  float roll = 0.0f;
  float zoom = 0.0f;
};

struct FollowState {
  static constexpr std::size_t historySize = 15;
  std::deque<Vec3> g_listRoamPos;
  Vec3 lastHistory;
  Vec3 g_vRoamStep{0.15f, 0.15f, 0.0f};
};

// Puts the camera behind the scanner at p looking along its recent mean step, then replays
// the user's offsets. In 2D (dimension 1) it only slides over p at the camera's height.
void followStep(TViewCamera& camera, FollowState& follow, const RoamOffset& offsets, Vec3 p,
                std::uint32_t dimension);

}  // namespace ravlo
