/*
 * Drives the workers' passes directly, through processOneCloud and passCamera, and then as running
 * threads that must survive a throwing manager and end once g_bRunning is false. The fixture works
 * on the state that viewerState() returns, so it empties the queue and resets the current cloud
 * before a test and clears the running flag after it. Recording managers keep what the workers
 * hand over for the tests to compare.
 */
#include "cloud/WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "DataCloudFixtures.h"
#include "app/ViewerState.h"
#include "support/StdoutCapture.h"
#include "support/TestPcManager.h"

namespace ravlo {
namespace {

using testing::gridCloud;
using testing::StdoutCapture;

// Remembers what the workers hand over.
class HandOverManager : public testing::TestPcManager {
 public:
  // Keeps the pointer itself, so a test can tell by address that the very cloud it queued has
  // arrived.
  void ProcessRecvCloud(CloudPtr cloud) override { received.push_back(std::move(cloud)); }
  void UpdateCameraFocus(const std::array<float, 3>& eye, const std::array<float, 4>& target,
                         double fovY, float aspect) override {
    // One call becomes nine floats: eye at 0 to 2, target at 3 to 6, fovY at 7 and aspect at 8.
    focus.push_back({eye[0], eye[1], eye[2], target[0], target[1], target[2], target[3],
                     static_cast<float>(fovY), aspect});
  }
  bool SetQueryView(bool changed, const std::array<double, 3>&,
                    const std::array<double, 16>&) override {
    views.push_back(changed);
    // With acceptView false this plays a manager that cannot take the view now, after which
    // passCamera must leave the change flag set.
    return acceptView;
  }
  std::vector<CloudPtr> received;
  std::vector<std::array<float, 9>> focus;
  std::vector<bool> views;
  bool acceptView = true;
};

class WorkerThreadsTest : public ::testing::Test {
 protected:
  WorkerThreadsTest() {
    // The queue refuses clouds while this flag is false, so it has to be set before a test pushes.
    state.g_bRunning = true;
    while (state.g_queuePc.tryPopOldest()) {
    }
    const std::lock_guard lock(state.curCloudMutex);
    state.g_pCurCloud = makeCloud();
    state.g_bCurCloudChanged = false;
  }
  ~WorkerThreadsTest() override {
    while (state.g_queuePc.tryPopOldest()) {
    }
    state.g_bRunning = false;
  }
  ViewerState& state = viewerState();
  HandOverManager manager;
};

TEST_F(WorkerThreadsTest, NewestCloudIsThinnedWhiteAndHandedOverUnthinned) {
  const CloudPtr cloud = gridCloud(300, 100, 0.01f);
  ASSERT_TRUE(state.g_queuePc.push(cloud, state.g_bRunning));
  ASSERT_TRUE(WorkerThreads::processOneCloud(state, &manager));
  ASSERT_EQ(manager.received.size(), 1u);
  EXPECT_EQ(manager.received[0].get(), cloud.get());
  EXPECT_TRUE(state.g_bCurCloudChanged);
  const std::lock_guard lock(state.curCloudMutex);
  // 30000 points give leaf 0.3, so far fewer than the 0.02 leaf of a small cloud would keep.
  EXPECT_GT(state.g_pCurCloud->points.size(), 0u);
  EXPECT_LT(state.g_pCurCloud->points.size(), 1000u);
  for (const Point& p : state.g_pCurCloud->points) {
    EXPECT_EQ(p.rgba, 0xFFFFFFFFu);
  }
  // The queued cloud still has its own colour, so the white points belong to a separate cloud.
  EXPECT_EQ(cloud->points[0].rgba, 0xFF204080u);
}

TEST_F(WorkerThreadsTest, EmptyCloudTouchesNeither) {
  CloudPtr before;
  {
    const std::lock_guard lock(state.curCloudMutex);
    // Holding the old cloud keeps its address in use, so a replacement could not land there and
    // make the pointer comparison pass by chance.
    before = state.g_pCurCloud;
  }
  ASSERT_TRUE(state.g_queuePc.push(makeCloud(), state.g_bRunning));
  // An empty cloud still counts as processed, although nothing is handed on.
  EXPECT_TRUE(WorkerThreads::processOneCloud(state, &manager));
  EXPECT_TRUE(manager.received.empty());
  EXPECT_FALSE(state.g_bCurCloudChanged);
  const std::lock_guard lock(state.curCloudMutex);
  EXPECT_EQ(state.g_pCurCloud.get(), before.get());
}

TEST_F(WorkerThreadsTest, CameraChangeStaysSetWhileTheViewLockIsBusy) {
  {
    const std::lock_guard lock(state.viewMutex);
    state.view.g_camera.eye = {1.0f, 2.0f, 3.0f};
    state.view.g_camera.target = {4.0f, 5.0f, 6.0f};
    state.view.width = 800;
    state.view.height = 400;
  }
  state.g_bCameraChanged = true;
  // A refused view has to be sent again, so the flag survives the first pass and both passes
  // report a change.
  manager.acceptView = false;
  WorkerThreads::passCamera(state, manager);
  EXPECT_TRUE(state.g_bCameraChanged);
  manager.acceptView = true;
  WorkerThreads::passCamera(state, manager);
  EXPECT_FALSE(state.g_bCameraChanged);
  EXPECT_EQ(manager.views, (std::vector<bool>{true, true}));
  ASSERT_EQ(manager.focus.size(), 2u);
  const auto& f = manager.focus.back();
  // The target arrives with a 1 as its fourth component, and the aspect is 800 / 400 = 2.
  EXPECT_EQ((std::array<float, 7>{f[0], f[1], f[2], f[3], f[4], f[5], f[6]}),
            (std::array<float, 7>{1, 2, 3, 4, 5, 6, 1}));
  EXPECT_FLOAT_EQ(f[8], 2.0f);
}

// Throws on its first cloud and its first camera pass, then records like its parent.
class FailingOnceManager : public HandOverManager {
 public:
  void ProcessRecvCloud(CloudPtr cloud) override {
    // exchange returns the old value, so the first call sees false and throws, and later calls go
    // on to the parent.
    if (!cloudFailed.exchange(true)) {
      throw std::runtime_error("window full");
    }
    HandOverManager::ProcessRecvCloud(std::move(cloud));
    // Counted after the parent has stored the cloud, so whoever sees 1 here knows that the cloud
    // is already in received.
    ++clouds;
  }
  void UpdateCameraFocus(const std::array<float, 3>& eye, const std::array<float, 4>& target,
                         double fovY, float aspect) override {
    if (!focusFailed.exchange(true)) {
      throw std::runtime_error("camera lost");
    }
    HandOverManager::UpdateCameraFocus(eye, target, fovY, aspect);
    ++passes;
  }
  std::atomic<bool> cloudFailed{false};
  std::atomic<bool> focusFailed{false};
  // The test thread polls these counters while the workers run. The parent's vectors have no such
  // protection and are read after the joins.
  std::atomic<int> clouds{0};
  std::atomic<int> passes{0};
};

TEST_F(WorkerThreadsTest, AThrowingWorkItemEndsWithOneLineAndTheThreadGoesOn) {
  auto failing = std::make_shared<FailingOnceManager>();
  StdoutCapture capture;
  WorkerThreads workers(state, failing);
  workers.startAll();
  const CloudPtr second = gridCloud(5, 5, 1.0f);
  ASSERT_TRUE(state.g_queuePc.push(gridCloud(10, 10, 1.0f), state.g_bRunning));
  ASSERT_TRUE(state.g_queuePc.push(second, state.g_bRunning));
  // The first cloud is lost to the exception, so one counted cloud proves that the thread went on
  // to the next.
  EXPECT_TRUE(testing::eventually([&] { return failing->clouds == 1 && failing->passes >= 1; }));
  // The threads run until this is false, so it must be cleared before the joins.
  state.g_bRunning = false;
  workers.joinProcessRecvCloudData();
  workers.joinCommonDataCheck();
  workers.joinOOCSearchResultCheck();
  // The capture ends after the threads do, so the counts below cover the whole run.
  const std::string log = capture.stop();
  EXPECT_EQ(testing::occurrences(log, "ThreadProcessRecvCloudData pass failed: window full\n"), 1u)
      << log;
  EXPECT_EQ(testing::occurrences(log, "ThreadCommonDataCheck pass failed: camera lost\n"), 1u)
      << log;
  ASSERT_EQ(failing->received.size(), 1u);
  EXPECT_EQ(failing->received[0].get(), second.get());
}

TEST_F(WorkerThreadsTest, ThreadsEndOnceRunningIsCleared) {
  auto shared = std::make_shared<HandOverManager>();
  WorkerThreads workers(state, shared);
  workers.startAll();
  ASSERT_TRUE(state.g_queuePc.push(gridCloud(10, 10, 1.0f), state.g_bRunning));
  EXPECT_TRUE(testing::eventually([&] {
    const std::lock_guard lock(state.curCloudMutex);
    // A 10 x 10 grid with points 1.0 apart is too sparse to be thinned, so all 100 points remain.
    return state.g_pCurCloud->points.size() == 100u;
  }));
  state.g_bRunning = false;
  workers.joinProcessRecvCloudData();
  workers.joinCommonDataCheck();
  workers.joinOOCSearchResultCheck();
  EXPECT_EQ(shared->received.size(), 1u);
}

}  // namespace
}  // namespace ravlo
