#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ScannerPayloads.h"
#include "app/ViewerSeams.h"
#include "app/ViewerState.h"
#include "app/WindowKit.h"
#include "cloud/DataPath.h"
#include "cloud/LivePcManager.h"
#include "cloud/OocCacheFolder.h"
#include "cloud/WorkerThreads.h"
#include "include/ravlo_ui.h"
#include "render/Math3D.h"
#include "support/FrameGrabber.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "support/WindowRunner.h"

namespace ravlo {
namespace {

using testing::FrameGrabber;
using testing::Rgb8;
using testing::StdoutCapture;
using testing::waitUntil;
using veyrun::payloads::XyzPoint;

const Rgb8 background{15, 21, 62};

// nx x ny points step apart from (x0, y0) at height z.
std::vector<XyzPoint> grid(int nx, int ny, float step, float x0, float y0, float z) {
  std::vector<XyzPoint> points;
  points.reserve(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      points.push_back({x0 + step * static_cast<float>(i), y0 + step * static_cast<float>(j), z});
    }
  }
  return points;
}

bool pushRaw(const std::vector<XyzPoint>& points) {
  const auto payload = veyrun::payloads::rawCloud(points);
  return apiPushCloudData(payload.data(), static_cast<std::int32_t>(payload.size()));
}

// A window with the library's own manager, workers and recorder: the wiring the shared
// library installs when it is loaded.
class DataPathWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installDataPath();
    apiSetPointSize(9.0f);
    window = std::make_unique<testing::WindowRunner>();
    ASSERT_TRUE(window->isUp());
  }
  void TearDown() override {
    window.reset();
    // The cache folder empties after the window is gone; cacheRoot goes once that has ended.
    OocCacheFolder::waitForRemovals();
    setPcManagerFactory({});
    setViewerWorkersFactory({});
    setLasSaverFactory({});
  }

  static std::size_t globalSize() {
    ViewerState& state = viewerState();
    const std::lock_guard managerLock(state.managerMutex);
    if (!state.manager) {
      return 0;
    }
    const std::lock_guard lock(state.manager->m_mtxGlobal);
    return state.manager->m_pGlobalCloud->points.size();
  }
  static std::array<float, 4> box() {
    ViewerState& state = viewerState();
    const std::lock_guard managerLock(state.managerMutex);
    const std::lock_guard lock(state.manager->m_mtxGlobal);
    return {state.manager->m_ptMin.x, state.manager->m_ptMin.y, state.manager->m_ptMax.x,
            state.manager->m_ptMax.y};
  }
  static std::shared_ptr<LivePcManager> liveManager() {
    ViewerState& state = viewerState();
    const std::lock_guard lock(state.managerMutex);
    return std::dynamic_pointer_cast<LivePcManager>(state.manager);
  }
  static std::size_t loadedNodeFiles() {
    ViewerState& state = viewerState();
    const std::lock_guard lock(state.oocMutex);
    std::size_t loaded = 0;
    for (const auto& [name, entry] : state.g_mapOOCCloud) {
      loaded += entry.cloud && !entry.cloud->points.empty() ? 1 : 0;
    }
    return loaded;
  }

  // Window pixel (from the top left) of a world point through the current camera.
  static std::pair<int, int> project(Vec3 p) {
    Mat4 mvp;
    int width = 0;
    int height = 0;
    {
      const std::lock_guard lock(viewerState().viewMutex);
      mvp = viewerState().view.g_camera.mvp;
      width = viewerState().view.width;
      height = viewerState().view.height;
    }
    const auto clip = transform(mvp, {p.x, p.y, p.z, 1.0f});
    const float x = (clip[0] / clip[3] + 1.0f) / 2.0f * static_cast<float>(width);
    const float y = (1.0f - clip[1] / clip[3]) / 2.0f * static_cast<float>(height);
    return {static_cast<int>(x), static_cast<int>(y)};
  }
  // Checks the pixel under p; on a mismatch the frame is left as a PPM beside the log.
  static void expectColourAt(const FramePixels& frame, Vec3 p, Rgb8 expected,
                             const std::string& name) {
    const auto [x, y] = project(p);
    const Rgb8 got = testing::pixelAt(frame, x, y);
    if (!testing::near(got, expected)) {
      ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << got[0] << ", " << got[1]
                    << ", " << got[2] << " instead of " << expected[0] << ", " << expected[1]
                    << ", " << expected[2] << "; frame saved as " << testing::savePpm(frame, name);
    }
  }

  // Declared before the window: a build still running at the end never loses its folder.
  testing::TempDir cacheRoot;
  FrameGrabber grabber;
  std::unique_ptr<testing::WindowRunner> window;
};

TEST_F(DataPathWindowTest, WindowAndGlobalCloudsShowWhereTheyAreAndAClearEmptiesBoth) {
  // The first 32 clouds, red at height 20, are cut into the global cloud at the 64th; the
  // later 32, blue at height -5, stay in the window cloud. Points 2.5 apart outlast both
  // thinning radii.
  const auto early = grid(10, 10, 2.5f, -35.0f, -11.25f, 20.0f);
  const auto late = grid(10, 10, 2.5f, 12.5f, -11.25f, -5.0f);
  // Then a small cloud of its own becomes the newest, drawn white, away from both.
  const auto newest = grid(2, 2, 1.0f, -1.0f, 25.0f, 0.0f);
  for (int k = 0; k < 65; ++k) {
    ASSERT_TRUE(pushRaw(k < 32 ? early : k < 64 ? late : newest));
    // The receive thread takes one cloud per 5 ms pass; pace so none is dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  ASSERT_TRUE(waitUntil([] { return globalSize() > 0; }));
  ASSERT_TRUE(waitUntil([] {
    ViewerState& state = viewerState();
    const std::lock_guard lock(state.curCloudMutex);
    return state.g_pCurCloud->points.size() == 4;
  }));
  {
    ViewerState& state = viewerState();
    const std::lock_guard lock(state.curCloudMutex);
    for (const auto& p : state.g_pCurCloud->points) {
      EXPECT_EQ(p.rgba, 0xFFFFFFFFu);
    }
  }
  EXPECT_EQ(box(), (std::array<float, 4>{-35.0f, -11.25f, -12.5f, 11.25f}));

  auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {-25.0f, 1.25f, 20.0f}, {255, 0, 0}, "global_cloud_red");
  expectColourAt(*frame, {20.0f, 1.25f, -5.0f}, {0, 0, 255}, "window_cloud_blue");
  expectColourAt(*frame, {0.0f, 0.0f, 0.0f}, background, "between_the_clouds");

  StdoutCapture capture;
  apiResetGlobalView();
  EXPECT_NE(capture.stop().find(" -12.5 11.25 -35 -11.25\n"), std::string::npos);

  apiClearAllCloud();
  EXPECT_TRUE(waitUntil([] { return globalSize() == 0; }));
  EXPECT_EQ(box(), (std::array<float, 4>{9999.0f, 9999.0f, -9999.0f, -9999.0f}));
  frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {-25.0f, 1.25f, 20.0f}, background, "global_cloud_cleared");
  expectColourAt(*frame, {20.0f, 1.25f, -5.0f}, background, "window_cloud_cleared");
}

TEST_F(DataPathWindowTest, ModeSwitchClearAndLasFromSeveralThreadsThenClose) {
  const auto payload = veyrun::payloads::rawCloud(grid(10, 10, 5.0f, 0.0f, 0.0f, 1.0f));
  std::atomic<bool> stop{false};
  std::vector<std::jthread> threads;
  threads.emplace_back([&] {
    while (!stop) {
      (void)apiPushCloudData(payload.data(), static_cast<std::int32_t>(payload.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; !stop; ++i) {
      apiSetWorkMode(static_cast<std::uint32_t>(i % 2));
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
  });
  threads.emplace_back([&] {
    while (!stop) {
      apiClearAllCloud();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  threads.emplace_back([&] {
    const std::string path = "/dev/null";
    for (int i = 0; !stop; ++i) {
      if (i % 2 == 0) {
        apiStartSaveLasData(path.c_str(), static_cast<std::int32_t>(path.size()));
      } else {
        apiStopSaveLasData();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  window->close();
  stop = true;
  threads.clear();
  apiStopSaveLasData();
  EXPECT_FALSE(apiGetSavaLasDataState());
}

TEST_F(DataPathWindowTest, PointFarBeyondTheSearchersRangeIsLeftOutAndTheHostRunsOn) {
  StdoutCapture capture;
  // Clouds of 1000 points on ground of their own; the first also holds one point 4.3e9 up.
  // At the 64th the older half is cut and handed to the searcher, whose octree it would
  // overflow. (Far out in x or y it would also break PCL's thinning grid, which then keeps
  // too few points to reach the searcher at all.)
  for (int k = 0; k < 70; ++k) {
    auto points = grid(25, 40, 0.5f, 20.0f * static_cast<float>(k), 0.0f, 0.0f);
    if (k == 0) {
      points.push_back({0.0f, 0.0f, 4.3e9f});
    }
    ASSERT_TRUE(pushRaw(points));
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
  const std::shared_ptr<LivePcManager> manager = liveManager();
  const bool leftOut = waitUntil(
      [&] { return capture.text().find("search block: left out 1 of ") != std::string::npos; });
  const bool inserted =
      manager && waitUntil([&] { return manager->blockSearcher().currentBlockSize() > 30000; });
  const bool stillRunning = pushRaw(grid(2, 2, 1.0f, 0.0f, 0.0f, 0.0f));
  // gtest reports on standard output too: the capture ends before the first check.
  const std::string log = capture.stop();
  ASSERT_TRUE(manager);
  EXPECT_TRUE(leftOut) << log;
  EXPECT_TRUE(inserted) << manager->blockSearcher().currentBlockSize();
  EXPECT_TRUE(stillRunning);
  EXPECT_EQ(log.find("search block: left out", log.find("search block: left out") + 1),
            std::string::npos)
      << log;
}

TEST_F(DataPathWindowTest, DracoPayloadDeclaringMorePointsThanItHoldsIsRefusedAtOnce) {
  // 100 equal points coded sequentially, their count patched to 100,000,000: Draco alone
  // would decode them (2.7 GB).
  const std::vector<std::uint8_t> payload{
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x44, 0x52, 0x41, 0x43, 0x4f, 0x02, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe1, 0xf5,
      0x05, 0x01, 0x01, 0x00, 0x09, 0x03, 0x00, 0x00, 0x02, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01,
      0x01, 0x40, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,
      0x3f, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00, 0x80, 0x3f, 0x0b};
  StdoutCapture capture;
  EXPECT_FALSE(apiPushCompressCloudData(payload.data(), static_cast<std::int32_t>(payload.size())));
  const std::string log = capture.stop();
  // The render thread reports its camera on its own time; any other line is the decoder's.
  std::istringstream lines(log);
  std::vector<std::string> decoderLines;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("camera focal distance = ", 0) != 0) decoderLines.push_back(line);
  }
  EXPECT_EQ(decoderLines,
            std::vector<std::string>{"Draco decode cloud data fail, please check the soruce data"})
      << log;
}

TEST_F(DataPathWindowTest, FullBlockBecomesAnOutOfCoreTreeWhoseFilesTheViewLoads) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "building a tree of 2,000,000 points outlasts the test's time under "
                  "ThreadSanitizer; the searcher's own tests cover its locking";
#endif
  const std::string root = cacheRoot.path().string();
  ASSERT_TRUE(apiSetCachePath(root.c_str(), static_cast<std::int32_t>(root.size())));
  const std::filesystem::path tree = cacheRoot.path() / "oocCache" / "tree0" / "tree0.oct_idx";
  StdoutCapture capture;
  const auto built = [&] {
    return capture.text().find("Build tree finished, Depth: ") != std::string::npos;
  };
  // Tiles of 40,000 points 0.5 apart on a 10 x 10 field around the origin: every point
  // outlasts the search resolution, so the searcher's block fills at the pace of the cuts.
  const auto deadline =
      std::chrono::steady_clock::now() + veyrun_test::scaled(std::chrono::seconds(80));
  bool pushed = true;
  for (int k = 0; pushed && !built() && std::chrono::steady_clock::now() < deadline; ++k) {
    const int tile = k % 100;
    pushed = pushRaw(grid(200, 200, 0.5f, 100.0f * static_cast<float>(tile % 10 - 5),
                          100.0f * static_cast<float>(tile / 10 - 5), 0.0f));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // On a loaded machine the pushes may end while the tree is still being built.
  (void)waitUntil(built, veyrun_test::scaled(std::chrono::seconds(60)));
  // A camera change asks for the node files in view; the display set loads them. A query
  // that a newer change overtakes reports nothing, so the camera moves once per wait.
  const auto listed = std::regex("ooc search finished, got [1-9]\\d* files\n");
  const auto shown = [&] {
    const std::string text = capture.text();
    return std::regex_search(text, listed) && loadedNodeFiles() > 0;
  };
  for (int attempt = 0; built() && attempt < 10 && !shown(); ++attempt) {
    apiResetView();
    (void)waitUntil(shown, std::chrono::seconds(3));
  }
  const bool viewLoaded = shown();
  // gtest reports on standard output too: the capture ends before the first check.
  const std::string log = capture.stop();
  ASSERT_TRUE(pushed);
  ASSERT_NE(log.find("Build tree finished, Depth: "), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::is_regular_file(tree));
  std::smatch size;
  ASSERT_TRUE(std::regex_search(log, size, std::regex(" ms, cloud size: (\\d+) ,after")));
  EXPECT_GT(std::stoull(size[1].str()), 2000000u);
  EXPECT_TRUE(viewLoaded) << log;
}

// Under ThreadSanitizer the close runs many times slower than the file removals, so the
// folder may be empty by the time the close returns; there the test checks only that the
// close ends and the folder empties, and the plain build checks the order. There it also makes
// fewer files: making and removing the plain build's 144,000 under ThreadSanitizer passed the
// test's limit on two loaded cores.
#if defined(__SANITIZE_THREAD__)
constexpr bool closeIsTimedAgainstRemovals = false;
constexpr int filesPerNode = 12;
#else
constexpr bool closeIsTimedAgainstRemovals = true;
constexpr int filesPerNode = 360;
#endif

TEST_F(DataPathWindowTest, CloseDoesNotWaitForTheCacheFolderToEmptyAndItStillEmpties) {
  namespace fs = std::filesystem;
  const std::string root = cacheRoot.path().string();
  ASSERT_TRUE(apiSetCachePath(root.c_str(), static_cast<std::int32_t>(root.size())));
  OocCacheFolder::waitForRemovals();
  // What a long preview leaves in the folder: many trees of node files. Enough of them that
  // removing them takes several times as long as the rest of the close (about 1.7 s here
  // against 0.1-0.2 s), so the look below never comes too late.
  const fs::path cache = cacheRoot.path() / "oocCache";
  for (int tree = 0; tree < 40; ++tree) {
    for (int node = 0; node < 10; ++node) {
      const fs::path folder =
          cache / ("tree" + std::to_string(tree)) / std::to_string(node) / std::to_string(node);
      fs::create_directories(folder);
      for (int file = 0; file < filesPerNode; ++file) {
        std::ofstream(folder / (std::to_string(file) + "_node.pcd")) << "points";
      }
    }
  }
  std::atomic<bool> closed{false};
  std::thread closer([&] {
    window->close();
    closed = true;
  });
  const bool closedInTime =
      waitUntil([&] { return closed.load(); }, veyrun_test::scaled(std::chrono::seconds(120)));
  // Looked at as soon as the close has returned: the trees' files are still being removed.
  const bool leftToEmpty = !fs::is_empty(cache);
  closer.join();
  EXPECT_TRUE(closedInTime);
  if (closeIsTimedAgainstRemovals) {
    EXPECT_TRUE(leftToEmpty);
  }
  EXPECT_TRUE(waitUntil([&] { return fs::is_empty(cache); },
                        veyrun_test::scaled(std::chrono::seconds(120))));
}

// The library's own workers, whose start fails once the first of them runs, as a thread's
// start does on a machine that has no thread left to give.
class WorkersFailingToStart final : public ViewerWorkers {
 public:
  WorkersFailingToStart(ViewerState& state, std::shared_ptr<PcManager> manager)
      : real(state, std::move(manager)) {}
  void startAll() override {
    real.startAll();
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                            "thread start");
  }
  void joinProcessRecvCloudData() override { real.joinProcessRecvCloudData(); }
  void joinCommonDataCheck() override { real.joinCommonDataCheck(); }
  void joinOOCSearchResultCheck() override { real.joinOOCSearchResultCheck(); }

 private:
  WorkerThreads real;
};

enum class ThrowIn { workersStart, frame };

class ThrowingWindowTest : public ::testing::TestWithParam<ThrowIn> {
 protected:
  void SetUp() override { installDataPath(); }
  void TearDown() override {
    WindowKit::setFrameEndHook({});
    setPcManagerFactory({});
    setViewerWorkersFactory({});
    setLasSaverFactory({});
  }
};

// A throw inside the window leaves its run while the worker threads it started still run. The
// run must end by itself and say why: its owner waits for it to end (the app's exit waits however
// long that takes), and no close could end a run that has left its loop.
TEST_P(ThrowingWindowTest, RunEndsByItselfWithItsWorkersAndTheNextWindowOpens) {
  if (GetParam() == ThrowIn::workersStart) {
    setViewerWorkersFactory([](ViewerState& state, std::shared_ptr<PcManager> manager) {
      return std::make_unique<WorkersFailingToStart>(state, std::move(manager));
    });
  } else {
    WindowKit::setFrameEndHook([](const FramePixels&) { throw std::runtime_error("frame lost"); });
  }
  StdoutCapture capture;
  std::atomic<bool> ended{false};
  std::thread opener([&ended] {
    apiOpenWindow();
    ended = true;
  });
  const bool endedByItself = waitUntil([&ended] { return ended.load(); });
  // Releases a run stuck on its workers, so that a failure ends the test instead of hanging it.
  if (!endedByItself) {
    viewerState().g_bRunning = false;
  }
  opener.join();
  const std::string log = capture.stop();
  EXPECT_TRUE(endedByItself) << "the run waited for workers that nobody stopped; log:\n" << log;
  EXPECT_NE(log.find(GetParam() == ThrowIn::workersStart ? "apiOpenWindow failed: thread start"
                                                         : "apiOpenWindow failed: frame lost"),
            std::string::npos)
      << log;
  // The run's cleanup came: nothing is left running or pushed to.
  EXPECT_NE(log.find("ThreadOOCSearchResultCheck join"), std::string::npos) << log;
  EXPECT_FALSE(testing::pushPose(1, 1, 1));
  WindowKit::setFrameEndHook({});
  installDataPath();
  testing::WindowRunner next;
  ASSERT_TRUE(next.isUp());
  FrameGrabber grabber;
  EXPECT_TRUE(grabber.nextFrame(10));
}

INSTANTIATE_TEST_SUITE_P(Throws, ThrowingWindowTest,
                         ::testing::Values(ThrowIn::workersStart, ThrowIn::frame),
                         [](const ::testing::TestParamInfo<ThrowIn>& info) {
                           return info.param == ThrowIn::workersStart ? "workersStart" : "frame";
                         });

}  // namespace
}  // namespace ravlo
