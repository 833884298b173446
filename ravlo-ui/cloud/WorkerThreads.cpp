/*
 * Polls the shared viewer state on three threads, each of which sleeps, runs one pass and tests
 * g_bRunning again. A received cloud is thinned into the current cloud for display, while the
 * taken cloud itself goes on to the manager. The camera pass copies the view under its mutex and
 * then calls the manager without that lock. Without a manager the first loop still updates the
 * current cloud and the other two only sleep.
 */
#include "WorkerThreads.h"

#include <algorithm>
#include <chrono>

#include "../app/ViewerState.h"
#include "CloudThinning.h"
#include "OocDisplaySet.h"
#include "WorkItem.h"

namespace ravlo {

namespace {

constexpr auto recvPeriod = std::chrono::milliseconds(5);
constexpr auto checkPeriod = std::chrono::milliseconds(100);

// The joinable test lets a thread be joined early by name and again by the destructor.
void join(std::thread& thread) {
  if (thread.joinable()) {
    thread.join();
  }
}

}  // namespace

WorkerThreads::WorkerThreads(ViewerState& state, std::shared_ptr<PcManager> manager)
    : state(state), manager(std::move(manager)) {}

// Blocks until the loops end, so g_bRunning must be cleared first or a started thread is waited
// for without end.
WorkerThreads::~WorkerThreads() {
  join(recvThread);
  join(commonThread);
  join(oocThread);
}

// Must not run again before the threads are joined: assigning to a joinable std::thread terminates
// the process.
void WorkerThreads::startAll() {
  recvThread = std::thread([this] { ThreadProcessRecvCloudData(); });
  commonThread = std::thread([this] { ThreadCommonDataCheck(); });
  oocThread = std::thread([this] { ThreadOOCSearchResultCheck(); });
}

void WorkerThreads::joinProcessRecvCloudData() {
  join(recvThread);
}

void WorkerThreads::joinCommonDataCheck() {
  join(commonThread);
}

void WorkerThreads::joinOOCSearchResultCheck() {
  join(oocThread);
}

bool WorkerThreads::processOneCloud(ViewerState& state, PcManager* manager) {
  const auto taken = state.g_queuePc.tryPopOldest();
  if (!taken || !*taken) {
    return false;
  }
  const CloudPtr& cloud = *taken;
  const std::size_t n = cloud->points.size();
  if (n == 0) {
    // An empty cloud counts as work done but leaves the current cloud as it is.
    return true;
  }
  // The leaf grows with the point count: 50000 points give 0.5, and up to 2000 points the floor of
  // 0.02 holds.
  const float leaf = std::max(0.02f, static_cast<float>(static_cast<double>(n) / 100000.0));
  CloudPtr sampled = uniformSample(cloud, leaf);
  // The newest cloud always shows opaque white.
  for (Point& p : sampled->points) {
    p.rgba = 0xFFFFFFFFu;
  }
  {
    const std::lock_guard lock(state.curCloudMutex);
    state.g_pCurCloud = std::move(sampled);
  }
  state.g_bCurCloudChanged = true;
  if (manager != nullptr) {
    manager->ProcessRecvCloud(cloud);
  }
  return true;
}

void WorkerThreads::passCamera(ViewerState& state, PcManager& manager) {
  float aspect = 1.0f;
  double fovy = 0.0;
  std::array<float, 3> eye{};
  std::array<float, 4> target{};
  std::array<double, 3> eyeWide{};
  std::array<double, 16> mvp{};
  bool changed = false;
  {
    const std::lock_guard lock(state.viewMutex);
    const TViewCamera& camera = state.view.g_camera;
    // The floor of 1 keeps a zero height from dividing by zero.
    aspect = static_cast<float>(std::max(state.view.width, 1)) /
             static_cast<float>(std::max(state.view.height, 1));
    fovy = camera.fovy;
    eye = {camera.eye.x, camera.eye.y, camera.eye.z};
    target = {camera.target.x, camera.target.y, camera.target.z, 1.0f};
    eyeWide = {eye[0], eye[1], eye[2]};
    std::copy(camera.mvp.begin(), camera.mvp.end(), mvp.begin());
    changed = state.g_bCameraChanged;
  }
  if (manager.SetQueryView(changed, eyeWide, mvp)) {
    state.g_bCameraChanged = false;
  }
  manager.UpdateCameraFocus(eye, target, fovy, aspect);
}

void WorkerThreads::ThreadProcessRecvCloudData() {
  while (state.g_bRunning) {
    std::this_thread::sleep_for(recvPeriod);
    runWorkItem("ThreadProcessRecvCloudData pass",
                [this] { (void)processOneCloud(state, manager.get()); });
  }
}

void WorkerThreads::ThreadCommonDataCheck() {
  while (state.g_bRunning) {
    std::this_thread::sleep_for(checkPeriod);
    if (manager) {
      runWorkItem("ThreadCommonDataCheck pass", [this] { passCamera(state, *manager); });
    }
  }
}

void WorkerThreads::ThreadOOCSearchResultCheck() {
  while (state.g_bRunning) {
    std::this_thread::sleep_for(checkPeriod);
    if (manager) {
      runWorkItem("ThreadOOCSearchResultCheck pass",
                  [this] { OocDisplaySet::applyResult(state, *manager); });
    }
  }
}

}  // namespace ravlo
