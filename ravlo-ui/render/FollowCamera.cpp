/*
 * Keeps the camera behind a moving position, using a short history of positions for the direction.
 * Outside 2D, eye, target and up are rebuilt on each step before the offsets are replayed, so the
 * offsets do not pile up.
 */
#include "FollowCamera.h"

#include <cmath>

#include "CameraOps.h"

namespace ravlo {

void followStep(TViewCamera& camera, FollowState& follow, const RoamOffset& offsets, Vec3 p,
                std::uint32_t dimension) {
  if (!isFinite(p)) {
    return;
  }
  if (dimension == 1) {
    camera.eye.x = p.x;
    camera.eye.y = p.y;
    camera.target.x = p.x;
    camera.target.y = p.y;
    updateViewMatrices(camera);
    return;
  }
  const bool moved = std::abs(length(p) - length(follow.lastHistory)) > 0.05f;
  if (moved) {
    follow.g_listRoamPos.push_back(p);
  }
  if (!follow.g_listRoamPos.empty()) {
    follow.lastHistory = follow.g_listRoamPos.back();
  }
  if (follow.g_listRoamPos.size() >= 2 && moved) {
    // n positions span n - 1 steps: 16 entries, the most held here, divide by 15.
    follow.g_vRoamStep = (follow.g_listRoamPos.back() - follow.g_listRoamPos.front()) /
                         static_cast<float>(follow.g_listRoamPos.size() - 1);
  }
  camera.target = p + follow.g_vRoamStep - Vec3{0.0f, 0.0f, 0.05f};
  camera.eye = p;
  camera.up = {0.0f, 0.0f, 1.0f};
  updateViewMatrices(camera);
  if (follow.g_listRoamPos.size() > FollowState::historySize) {
    follow.g_listRoamPos.pop_front();
  }
  // Backing off comes before the turns, which swing the eye around the target.
  dollyCamera(camera, 15.0f);
  rotateCamera(camera, camera.up, offsets.yaw);
  pitchCamera(camera, offsets.pitch);
  rollCamera(camera, offsets.roll);
  panCamera(camera, offsets.pan);
  dollyCamera(camera, offsets.zoom);
}

}  // namespace ravlo
