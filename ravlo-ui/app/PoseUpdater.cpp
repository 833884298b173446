/*
 * Applies incoming poses to the trajectory, the follow camera and the current pose without waiting
 * for the path lock. If that lock is taken, the newest pose is parked under its own mutex,
 * replacing an older one, and a later apply() or applyPending() picks it up. Sequence numbers keep
 * an older pose from overwriting a newer one.
 */
#include "PoseUpdater.h"

#include "../render/FollowCamera.h"

namespace ravlo {

namespace {

constexpr float segmentStep = 1.0f;
constexpr float tubeSize = 0.15f;

// Caller holds the path lock.
void applyLocked(ViewerState& state, std::uint64_t sequence, const PoseRecord& pose) {
  PathState& path = state.path;
  // Drops a pose that was overtaken while parked or waiting.
  if (sequence <= path.appliedSequence) {
    return;
  }
  path.appliedSequence = sequence;
  const Vec3 p{pose.x, pose.y, pose.z};
  // A non-finite pose would poison the stored point and stop the trajectory for good.
  if (path.g_pPathCloud && isFinite(p)) {
    if (!path.g_bHasLastPose) {
      path.g_bHasLastPose = true;
      path.lastPoint = p;
    } else if (length(p - path.lastPoint) > segmentStep) {
      path.builder.AppendPathSegment(*path.g_pPathCloud, path.lastPoint, p, tubeSize, tubeSize);
      path.lastPoint = p;
      state.g_bPathCloudChanged = true;
    }
  }
  {
    // Taken while the path lock is held; code needing both must keep this order to avoid a
    // deadlock.
    const std::lock_guard viewLock(state.viewMutex);
    if (state.g_iRoamingMode.load() == 0) {
      followStep(state.view.g_camera, state.view.follow, state.view.g_roamOffset, p,
                 state.g_iDimension.load());
    }
    state.view.g_curPose = pose;
  }
  state.g_bPoseArrived = true;
}

std::optional<std::pair<std::uint64_t, PoseRecord>> takePending(ViewerState& state) {
  const std::lock_guard lock(state.pendingPoseMutex);
  auto pending = state.pendingPose;
  state.pendingPose.reset();
  return pending;
}

void applyPendingLocked(ViewerState& state) {
  if (const auto pending = takePending(state)) {
    applyLocked(state, pending->first, pending->second);
  }
}

}  // namespace

void PoseUpdater::apply(ViewerState& state, const PoseRecord& pose) {
  const std::uint64_t sequence = ++state.poseSequence;
  const std::unique_lock pathLock(state.pathMutex, std::try_to_lock);
  if (!pathLock.owns_lock()) {
    const std::lock_guard lock(state.pendingPoseMutex);
    if (!state.pendingPose || state.pendingPose->first < sequence) {
      state.pendingPose = std::pair{sequence, pose};
    }
    return;
  }
  // The parked pose goes first, since after the new one it would be dropped as stale. The second
  // call catches a pose parked meanwhile.
  applyPendingLocked(state);
  applyLocked(state, sequence, pose);
  applyPendingLocked(state);
}

void PoseUpdater::applyPending(ViewerState& state) {
  {
    const std::lock_guard lock(state.pendingPoseMutex);
    if (!state.pendingPose) {
      return;
    }
  }
  const std::unique_lock pathLock(state.pathMutex, std::try_to_lock);
  if (pathLock.owns_lock()) {
    applyPendingLocked(state);
  }
}

}  // namespace ravlo
