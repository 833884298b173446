#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "../cloud/CloudTypes.h"
#include "../cloud/LasSaver.h"
#include "../cloud/PcManager.h"
#include "../cloud/PoseRecord.h"
#include "../cloud/ReceiveQueue.h"
#include "../include/ravlo_ui.h"
#include "../render/FollowCamera.h"
#include "../render/PathSegmentBuilder.h"
#include "../render/TOOCCloud.h"
#include "../render/TViewCamera.h"

namespace ravlo {

struct InputState {
  bool rotating = false;
  bool panning = false;
  std::int64_t lastPressNs = 0;  // last left press or touch start, monotonic clock
  std::array<std::array<float, 2>, 2> touches{};
  bool touchGesturesEnabled = true;
};

// Everything under the view lock.
struct ViewState {
  TViewCamera g_camera;
  RoamOffset g_roamOffset;
  FollowState follow;
  PoseRecord g_curPose;
  InputState input;
  int width = 800;
  int height = 800;
};

// Where the camera centres: the scanner's current pose.
inline Vec3 currentPosition(const ViewState& view) {
  return {view.g_curPose.x, view.g_curPose.y, view.g_curPose.z};
}

// Everything under the path lock.
struct PathState {
  CloudPtr g_pPathCloud;
  PathSegmentBuilder builder;  // its end corners are g_bHasLastSegment
  bool g_bHasLastPose = false;
  Vec3 lastPoint;
  std::uint64_t appliedSequence = 0;
};

// The library's one process-wide state: settings that survive windows, the shared clouds
// with their locks and change flags. Lock order: path lock before view lock; no other lock
// is held while one of these is taken.
struct ViewerState {
  // Settings.
  std::atomic<float> g_fPointSize{1.0f};
  std::atomic<float> g_fMarkPointSize{0.0f};
  std::atomic<std::uint32_t> g_iDimension{0};
  std::atomic<std::uint32_t> g_iRoamingMode{1};
  std::atomic<std::int32_t> g_iWorkMode{0};
  std::atomic<std::uint32_t> g_iRenderMode{0};
  std::atomic<std::uint32_t> g_iColorMode{0};
  // Bytes in 64 bits; the megabytes are kept as set for the getter.
  std::atomic<std::int64_t> g_nRenderCacheSize{64ll << 20};
  std::atomic<std::int32_t> renderCacheMegabytes{64};

  std::atomic<bool> g_bRunning{false};
  std::atomic<bool> windowActive{false};

  // Change flags.
  std::atomic<bool> g_bCurCloudChanged{false};
  std::atomic<bool> g_bPathCloudChanged{false};
  std::atomic<bool> g_bMarkPointsChanged{false};
  std::atomic<bool> g_bOOCCloudChanged{false};
  std::atomic<bool> g_bCameraChanged{false};
  std::atomic<bool> g_bPoseArrived{false};
  std::atomic<bool> g_bResetViewOnPose{false};

  ReceiveQueue g_queuePc;

  std::mutex curCloudMutex;
  CloudPtr g_pCurCloud;

  std::mutex pathMutex;
  PathState path;
  // A pose that met a busy path lock waits here; the newest one wins.
  std::atomic<std::uint64_t> poseSequence{0};
  std::mutex pendingPoseMutex;
  std::optional<std::pair<std::uint64_t, PoseRecord>> pendingPose;

  std::mutex markMutex;
  std::shared_ptr<std::vector<TMarkPoint>> g_pMarkPoints;
  std::mutex markSnapshotMutex;
  std::vector<TMarkPoint> markSnapshot;

  std::mutex oocMutex;
  std::unordered_map<std::string, TOOCCloud> g_mapOOCCloud;
  std::atomic<std::int64_t> g_nOOCMemory{0};

  std::mutex viewMutex;
  ViewState view;

  // Held for the whole of every call that uses the manager, so cleanup never destroys it
  // under a caller.
  std::mutex managerMutex;
  std::shared_ptr<PcManager> manager;

  std::mutex saverSlotMutex;
  std::shared_ptr<LasSaver> saver;

  std::mutex cachePathMutex;
  std::optional<std::string> cachePath;
};

[[nodiscard]] ViewerState& viewerState();

}  // namespace ravlo
