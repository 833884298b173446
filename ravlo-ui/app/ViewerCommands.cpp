/*
 * Carries out the viewer's shared operations: recentring the camera, switching modes, placing
 * marks, clearing clouds and passing on the cache path. Each command changes data under the lock
 * that guards it. Some leave work to the window thread by raising a flag, such as
 * g_bResetViewOnPose, which a later frame acts on. The mode setters store their value first, so
 * one set with no window open is picked up when the next window starts.
 */
#include "ViewerCommands.h"

#include <filesystem>
#include <sstream>

#include "../render/CameraOps.h"
#include "ViewerLog.h"

namespace ravlo {

namespace {

constexpr float viewDistance = 150.0f;

}  // namespace

void ViewerCommands::resetView(ViewerState& state) {
  {
    const std::lock_guard lock(state.viewMutex);
    resetCamera(state.view.g_camera, currentPosition(state.view), viewDistance);
  }
  state.g_bCameraChanged = true;
}

// The manager lock is held to the end, so cleanup cannot take the manager away meanwhile. The
// bounds are copied out under m_mtxGlobal, and that lock is released before the view lock is
// taken.
void ViewerCommands::resetGlobalView(ViewerState& state) {
  const std::lock_guard managerLock(state.managerMutex);
  if (!state.manager) {
    return;
  }
  Vec3 min;
  Vec3 max;
  {
    const std::lock_guard lock(state.manager->m_mtxGlobal);
    min = {state.manager->m_ptMin.x, state.manager->m_ptMin.y, state.manager->m_ptMin.z};
    max = {state.manager->m_ptMax.x, state.manager->m_ptMax.y, state.manager->m_ptMax.z};
  }
  GlobalView fit;
  {
    const std::lock_guard lock(state.viewMutex);
    fit = computeGlobalView(min, max, state.view.width, state.view.height,
                            currentPosition(state.view));
    resetCamera(state.view.g_camera, fit.center, fit.distance);
  }
  std::ostringstream line;
  line << "ResetGlobalView: " << ' ' << fit.center.x << ' ' << ", " << ' ' << fit.center.y << ' '
       << ", " << ' ' << max.x << ' ' << max.y << ' ' << min.x << ' ' << min.y;
  logLine(line.str());
}

void ViewerCommands::zeroRoamOffsets(ViewerState& state) {
  const std::lock_guard lock(state.viewMutex);
  state.view.g_roamOffset = {};
}

void ViewerCommands::setDimension(ViewerState& state, std::uint32_t value) {
  state.g_iDimension = value;
  // Value 1 recentres the camera on the current pose; other values leave the camera alone and drop
  // the roam offset.
  if (value == 1) {
    resetView(state);
  } else {
    zeroRoamOffsets(state);
  }
}

void ViewerCommands::setRoamingMode(ViewerState& state, std::uint32_t value) {
  state.g_iRoamingMode = value;
  if (value == 1) {
    resetView(state);
    return;
  }
  // Modes other than 1 also empty g_listRoamPos, so no positions gathered earlier remain in the
  // list.
  const std::lock_guard lock(state.viewMutex);
  state.view.g_roamOffset = {};
  state.view.follow.g_listRoamPos.clear();
}

// The mode is kept even without a manager, because window start hands g_iWorkMode to the new one.
// In a running window the camera recentres with the next pose, not at once.
void ViewerCommands::setWorkMode(ViewerState& state, std::int32_t mode) {
  state.g_iWorkMode = mode;
  {
    const std::lock_guard managerLock(state.managerMutex);
    if (state.manager) {
      state.manager->SetWorkMode(mode);
    }
  }
  if (state.g_bRunning) {
    state.g_bResetViewOnPose = true;
  }
}

// The position is copied and the view lock released before the mark lock is taken, so the two are
// never nested. Until a first window has made the list, the call does nothing.
void ViewerCommands::markCurrentPos(ViewerState& state, std::uint32_t id) {
  Vec3 p;
  {
    const std::lock_guard lock(state.viewMutex);
    p = currentPosition(state.view);
  }
  const std::lock_guard lock(state.markMutex);
  if (!state.g_pMarkPoints) {
    return;
  }
  state.g_pMarkPoints->push_back(TMarkPoint{p.x, p.y, p.z, 1.0f, 0, 255, 255, 255, id});
  state.g_bMarkPointsChanged = true;
}

// Clears one store at a time, each under its own lock, so another thread may briefly see some
// emptied and others not.
void ViewerCommands::clearAllCloud(ViewerState& state) {
  if (!state.g_bRunning) {
    return;
  }
  {
    const std::lock_guard lock(state.curCloudMutex);
    if (state.g_pCurCloud) {
      emptyCloud(*state.g_pCurCloud);
    }
    state.g_bCurCloudChanged = true;
  }
  {
    const std::lock_guard lock(state.markMutex);
    if (state.g_pMarkPoints) {
      state.g_pMarkPoints->clear();
    }
    state.g_bMarkPointsChanged = true;
  }
  {
    const std::lock_guard lock(state.pathMutex);
    if (state.path.g_pPathCloud) {
      emptyCloud(*state.path.g_pPathCloud);
    }
    state.path.g_bHasLastPose = false;
    state.path.builder.reset();
    state.g_bPathCloudChanged = true;
  }
  {
    const std::lock_guard managerLock(state.managerMutex);
    if (state.manager) {
      state.manager->ResetClouds(false);
    }
  }
  {
    // A pose from before the clear must not come back as the current position.
    const std::lock_guard lock(state.pendingPoseMutex);
    state.pendingPose.reset();
  }
  {
    const std::lock_guard lock(state.viewMutex);
    state.view.g_roamOffset = {};
    state.view.g_curPose = {};
  }
  // The current pose is now all zeros, so recentring waits for the next pose that arrives.
  state.g_bResetViewOnPose = true;
  const std::lock_guard lock(state.oocMutex);
  // Only the bytes of the entries marked here leave the count: entries still waiting for
  // upload stay counted until a later result removes them.
  std::int64_t released = 0;
  for (auto& [name, entry] : state.g_mapOOCCloud) {
    if (entry.pendingUpload || entry.pendingRemoval) {
      continue;
    }
    entry.pendingRemoval = true;
    // Counts 32 bytes per point: 1,000 points release 32,000 bytes, and an entry without a cloud
    // releases none. Entries already marked were skipped above, so their bytes are not subtracted
    // twice.
    released += 32 * static_cast<std::int64_t>(entry.cloud ? entry.cloud->size() : 0);
  }
  state.g_nOOCMemory -= released;
  state.g_bOOCCloudChanged = true;
}

bool ViewerCommands::applyCachePath(ViewerState& state, const std::string& path) {
  logLine("Set cache path: " + path);
  std::error_code error;
  // symlink_status looks at the link itself, so a link whose target is missing still counts as
  // existing.
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(path, error));
  if (exists && !error) {
    const std::lock_guard managerLock(state.managerMutex);
    if (state.manager) {
      return state.manager->searcher().SetCachePath(path);
    }
  }
  // The line ends in 1 when the path exists but there is no manager, and in 0 when the path is
  // missing or cannot be checked.
  logLine(std::string("Set cache path error ") + (exists && !error ? " 1" : " 0"));
  return false;
}

}  // namespace ravlo
