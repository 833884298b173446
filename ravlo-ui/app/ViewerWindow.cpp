/*
 * Runs one viewer window from opening to cleanup on the calling thread. open claims windowActive,
 * then gives WindowKit callbacks that lead to a WindowRun: init builds the manager, clouds,
 * renderer and workers, frame applies pending changes and draws, and cleanup takes everything down
 * in a fixed order. Data is shared with other threads through ViewerState, under its locks and
 * atomic flags. close may come from another thread and only asks the loop to end.
 */
#include "ViewerWindow.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "../render/CameraOps.h"
#include "../render/SceneRenderer.h"
#include "GfxKit.h"
#include "InputHandler.h"
#include "PoseUpdater.h"
#include "ViewerCommands.h"
#include "ViewerLog.h"
#include "ViewerSeams.h"
#include "WindowKit.h"

namespace ravlo {

namespace {

constexpr const char* windowTitle = "Orvel point cloud renderer v1.0";
constexpr float markPointSize = 20.0f;

// Orders a window's start and end against close requests from other threads.
std::mutex& windowMutex() {
  static std::mutex mutex;
  return mutex;
}

// Clears the quit flag and windowActive under one lock. A close that comes earlier has its request
// wiped here, and one that comes later finds no active window, so neither reaches the next run.
struct WindowEnd {
  explicit WindowEnd(ViewerState& state) : state(state) {}
  ~WindowEnd() {
    const std::lock_guard lock(windowMutex());
    WindowKit::clearQuit();
    state.windowActive = false;
  }
  WindowEnd(const WindowEnd&) = delete;
  WindowEnd& operator=(const WindowEnd&) = delete;
  ViewerState& state;
};

// A private folder of this user (mode 0700, made by mkdtemp) below the temporary folder:
// the cache root is emptied recursively, so it must never be the shared folder itself. Made
// once per process and removed when the library unloads.
class PrivateCacheRoot {
 public:
  PrivateCacheRoot() {
    std::error_code error;
    std::string base = std::filesystem::temp_directory_path(error).string();
    if (error || base.empty()) {
      base = "/tmp";
    }
    // Avoids a double slash: "/tmp/" becomes "/tmp". A lone "/" is kept, as the size check demands
    // more than one character.
    if (base.size() > 1 && base.back() == '/') {
      base.pop_back();
    }
    std::string pattern = base + "/ravlo-ui-XXXXXX";
    // mkdtemp writes the chosen name over the six X characters in place, so pattern holds the real
    // path afterwards. On failure root stays empty and nothing is removed later.
    if (::mkdtemp(pattern.data()) != nullptr) {
      root = pattern;
    }
  }
  ~PrivateCacheRoot() {
    if (root) {
      std::error_code error;
      std::filesystem::remove_all(*root, error);
    }
  }
  PrivateCacheRoot(const PrivateCacheRoot&) = delete;
  PrivateCacheRoot& operator=(const PrivateCacheRoot&) = delete;

  std::optional<std::string> root;
};

// The static is built on the first call, so the folder is made only when no cache path was set,
// and later windows share it.
std::optional<std::string> privateCacheRoot() {
  static const PrivateCacheRoot folder;
  return folder.root;
}

// A steady clock keeps the times given to the input handler from jumping when the system time is
// changed.
std::int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One run of the window: what initialisation creates and cleanup releases.
class WindowRun {
 public:
  explicit WindowRun(ViewerState& state) : state(state) {}

  void init();
  void frame();
  void cleanup();

 private:
  void resetWindowData();
  void applyCachePath();

  ViewerState& state;
  SceneRenderer renderer;
  std::unique_ptr<ViewerWorkers> workers;
  GfxPassAction passAction;
};

// Drops what an earlier window left behind, so its last pose is not joined to this window's path
// and its waiting pose is not applied here. g_curPose is not touched.
void WindowRun::resetWindowData() {
  state.g_bPoseArrived = false;
  state.g_bRunning = false;
  ViewerCommands::zeroRoamOffsets(state);
  {
    const std::lock_guard lock(state.pathMutex);
    state.path.g_bHasLastPose = false;
    state.path.builder.reset();
  }
  {
    const std::lock_guard lock(state.pendingPoseMutex);
    state.pendingPose.reset();
  }
}

// Must run after the manager is stored in the state, because the command reaches the searcher
// through it. The cachePathMutex is released before the command takes the manager lock.
void WindowRun::applyCachePath() {
  std::optional<std::string> path;
  {
    const std::lock_guard lock(state.cachePathMutex);
    path = state.cachePath;
  }
  if (!path) {
    path = privateCacheRoot();
  }
  if (path) {
    (void)ViewerCommands::applyCachePath(state, *path);
  } else {
    logLine("Cache path unset: no private temporary folder could be made");
  }
}

void WindowRun::init() {
  logLine("SOKOL init");
  resetWindowData();
  // Settings outlive windows, so the stored values go through the commands again and their side
  // effects, such as clearing offsets, happen for this window too.
  ViewerCommands::setDimension(state, state.g_iDimension.load());
  ViewerCommands::setRoamingMode(state, state.g_iRoamingMode.load());

  GfxKit::setup({1024, 1024, 32, WindowKit::sampleCount(), logLine});
  {
    // Uses the framebuffer size in pixels, which can differ from the requested 800 by 800 on a
    // scaled display.
    const std::lock_guard lock(state.viewMutex);
    state.view.width = WindowKit::framebufferWidth();
    state.view.height = WindowKit::framebufferHeight();
    state.view.g_camera = TViewCamera{};
    setProjection(state.view.g_camera, state.view.width, state.view.height);
  }
  // The camera has only its default place so far; the first pose to arrive centres it.
  state.g_bResetViewOnPose = true;

  const ViewerSeams seams = currentSeams();
  // An empty factory gives a null manager, and the steps below allow for that.
  std::shared_ptr<PcManager> manager = seams.makeManager ? seams.makeManager() : nullptr;
  if (manager) {
    manager->SetWorkMode(state.g_iWorkMode.load());
    // Clamped at 0 before the cast, since -1 would turn into the largest 64-bit value and act as a
    // huge cache limit.
    manager->searcher().m_nRenderCacheBytes =
        static_cast<std::uint64_t>(std::max<std::int64_t>(state.g_nRenderCacheSize.load(), 0));
  }
  {
    // Stored only after its work mode and cache size are set, so commands on other threads find a
    // configured manager.
    const std::lock_guard lock(state.managerMutex);
    state.manager = manager;
  }
  applyCachePath();

  {
    const std::lock_guard lock(state.pathMutex);
    state.g_bPathCloudChanged = false;
    state.path.g_pPathCloud = makeCloud();
  }
  {
    const std::lock_guard lock(state.curCloudMutex);
    state.g_bCurCloudChanged = false;
    state.g_pCurCloud = makeCloud();
  }
  renderer.create(manager);
  state.g_bOOCCloudChanged = false;
  state.g_fMarkPointSize = markPointSize;
  {
    const std::lock_guard lock(state.markMutex);
    state.g_bMarkPointsChanged = false;
    state.g_pMarkPoints = std::make_shared<std::vector<TMarkPoint>>();
  }

  // Raised before the workers start, as ViewerWorkers expects, and after the clouds and mark list
  // they may use exist.
  state.g_bRunning = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (seams.makeWorkers) {
    workers = seams.makeWorkers(state, manager);
    if (workers) {
      workers->startAll();
    }
  }
  passAction.clearColor = {15.0f / 255.0f, 21.0f / 255.0f, 62.0f / 255.0f, 1.0f};
  logLine("SOKOL init end");
}

void WindowRun::frame() {
  if (!state.g_bRunning) {
    return;
  }
  PoseUpdater::applyPending(state);
  // The order of the two exchanges matters: without a new pose the second is not evaluated, so a
  // reset request survives until a pose comes. A pose without a request only clears its own flag.
  if (state.g_bPoseArrived.exchange(false) && state.g_bResetViewOnPose.exchange(false)) {
    const std::lock_guard lock(state.viewMutex);
    resetCamera(state.view.g_camera,
                {state.view.g_curPose.x, state.view.g_curPose.y, state.view.g_curPose.z}, 150.0f);
  }
  // Pending changes go in before the pass begins, so this frame already draws them.
  renderer.ApplyPendingChanges(state);
  GfxKit::beginPass(passAction, WindowKit::framebufferWidth(), WindowKit::framebufferHeight());
  renderer.DrawScene(state);
  GfxKit::endPass();
  GfxKit::commit();
}

// Also runs when init or a frame throws, so the workers, clouds and manager may be absent and are
// checked. The log lines appear either way.
void WindowRun::cleanup() {
  logLine("SOKOL cleanup");
  state.g_bRunning = false;
  if (workers) {
    workers->joinProcessRecvCloudData();
  }
  logLine("ThreadProcessRecvCloudData join");
  if (workers) {
    workers->joinCommonDataCheck();
  }
  logLine("ThreadCommonDataCheck join");
  if (workers) {
    workers->joinOOCSearchResultCheck();
  }
  logLine("ThreadOOCSearchResultCheck join");
  // Destroyed before the manager is released, because the workers were given a shared pointer to
  // it.
  workers.reset();

  std::shared_ptr<PcManager> manager;
  {
    // Waits for a manager call in progress, then leaves null for later callers. The remaining
    // references are dropped outside the lock, the renderer's first and the local one last.
    const std::lock_guard lock(state.managerMutex);
    manager = std::move(state.manager);
  }
  renderer.dropManager();
  manager.reset();
  logLine("PcManager release");

  {
    const std::lock_guard lock(state.curCloudMutex);
    if (state.g_pCurCloud) {
      // The cloud is emptied but the pointer kept, so code that still reads g_pCurCloud finds an
      // empty cloud; the next init puts a new one in place.
      emptyCloud(*state.g_pCurCloud);
    }
  }
  logLine("g_pCurCloud release");
  {
    const std::lock_guard lock(state.pathMutex);
    if (state.path.g_pPathCloud) {
      emptyCloud(*state.path.g_pPathCloud);
    }
  }
  logLine("g_pPathCloud release");
  {
    const std::lock_guard lock(state.markMutex);
    if (state.g_pMarkPoints) {
      state.g_pMarkPoints->clear();
    }
  }
  logLine("g_pMarkPoints release");
  state.g_queuePc.clear();
  logLine("g_queuePc release");

  // Draw resources are released while the GL context is still current and before GfxKit shuts
  // down. Each entry's draw state must go before the map is cleared, as the map holds the only
  // list of them.
  renderer.releaseBuffers();
  {
    const std::lock_guard lock(state.oocMutex);
    for (auto& [name, entry] : state.g_mapOOCCloud) {
      ReleaseDrawState(entry.state);
    }
    state.g_mapOOCCloud.clear();
    state.g_nOOCMemory = 0;
  }
  GfxKit::shutdown();
}

}  // namespace

void ViewerWindow::open(ViewerState& state) {
  {
    // Check and claim share one lock, so of two threads opening at the same time just one gets the
    // window.
    const std::lock_guard lock(windowMutex());
    if (state.windowActive) {
      logLine("apiOpenWindow: a window is already open");
      return;
    }
    state.windowActive = true;
  }
  // On every way out; under the lock, so that a close asked meanwhile is not left for the
  // next window.
  const WindowEnd end(state);
  logLine("apiOpenWindow");
  // Declared after end, so it is destroyed first and windowActive is still true while its members
  // go.
  WindowRun run(state);
  WindowDesc desc;
  desc.width = 800;
  desc.height = 800;
  desc.highDpi = true;
  desc.title = windowTitle;
  // Capturing run by reference works because WindowKit::run blocks until the loop and cleanup are
  // over.
  desc.init = [&run] { run.init(); };
  desc.frame = [&run] { run.frame(); };
  desc.cleanup = [&run] { run.cleanup(); };
  desc.event = [&state](const KitEvent& event) {
    InputHandler::handle(state, event, monotonicNs());
  };
  desc.log = logLine;
  desc.sampleCount = 1;
  desc.swapInterval = 1;
  (void)WindowKit::run(desc);
  logLine("apiOpenWindow end");
}

void ViewerWindow::close() {
  // From the moment open is entered, also while the window is still being made.
  const std::lock_guard lock(windowMutex());
  // The request is only a flag: the loop sees it before its next iteration, and the caller does
  // not wait for the window to go.
  if (viewerState().windowActive) WindowKit::requestQuit();
}

}  // namespace ravlo
