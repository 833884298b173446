#include "cloud/LivePcManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "DataCloudFixtures.h"
#include "support/StdoutCapture.h"

namespace ravlo {
namespace {

using testing::gridCloud;
using testing::StdoutCapture;

class LivePcManagerTest : public ::testing::Test {
 protected:
  std::size_t tmpSize() {
    const std::lock_guard lock(manager.m_mtxTmp);
    return manager.m_pTmpCloud->points.size();
  }
  std::size_t globalSize() {
    const std::lock_guard lock(manager.m_mtxGlobal);
    return manager.m_pGlobalCloud->points.size();
  }
  std::array<float, 6> box() {
    const std::lock_guard lock(manager.m_mtxGlobal);
    return {manager.m_ptMin.x, manager.m_ptMin.y, manager.m_ptMin.z,
            manager.m_ptMax.x, manager.m_ptMax.y, manager.m_ptMax.z};
  }
  // Cloud k of a run: 100 points 3 apart, each cloud 1 higher than the one before.
  static CloudPtr runCloud(int k) {
    return gridCloud(10, 10, 3.0f, 0.0f, 0.0f, static_cast<float>(k));
  }

  LivePcManager manager;
};

TEST_F(LivePcManagerTest, CloudsUpToFiveThousandPointsAreNotThinned) {
  manager.ProcessRecvCloud(gridCloud(5000, 1, 0.01f));
  EXPECT_EQ(tmpSize(), 5000u);
  EXPECT_EQ(manager.recentSize(), 5000u);
  manager.ProcessRecvCloud(gridCloud(5001, 1, 0.01f));
  EXPECT_EQ(manager.recentSize(), 10001u);
  // Radius 0.05001 keeps about every fifth point of a 0.01 line.
  EXPECT_LT(tmpSize(), 5000u + 1500u);
  EXPECT_GT(tmpSize(), 5000u + 900u);
  EXPECT_TRUE(manager.m_bTmpDirty);
}

TEST_F(LivePcManagerTest, FullModeCutsAtSixtyFourThenEveryThirtyTwo) {
  for (int k = 0; k < 63; ++k) {
    manager.ProcessRecvCloud(runCloud(k));
  }
  EXPECT_EQ(manager.recentSize(), 6300u);
  manager.ProcessRecvCloud(runCloud(63));
  EXPECT_EQ(manager.recentSize(), 3200u);
  EXPECT_EQ(tmpSize(), 3200u);
  manager.drainMerges();
  EXPECT_GT(globalSize(), 0u);
  const auto b = box();
  // The cut holds clouds 0 to 31: x and y 0 to 27, z 0 to 31; sampling keeps a subset.
  EXPECT_GE(b[0], 0.0f);
  EXPECT_LE(b[3], 27.0f);
  EXPECT_GE(b[2], 0.0f);
  EXPECT_LE(b[5], 31.0f);
  EXPECT_LE(b[0], b[3]);
  for (int k = 64; k < 96; ++k) {
    manager.ProcessRecvCloud(runCloud(k));
  }
  EXPECT_EQ(manager.recentSize(), 3200u);
}

TEST_F(LivePcManagerTest, PartialModeSlidesByTenAndKeepsNothing) {
  manager.SetWorkMode(1);
  for (int k = 0; k < 20; ++k) {
    manager.ProcessRecvCloud(runCloud(k));
  }
  EXPECT_EQ(manager.recentSize(), 1000u);
  for (int k = 20; k < 30; ++k) {
    manager.ProcessRecvCloud(runCloud(k));
  }
  EXPECT_EQ(manager.recentSize(), 1000u);
  manager.drainMerges();
  EXPECT_EQ(globalSize(), 0u);
  EXPECT_EQ(manager.searchInputSize(), 0u);
  EXPECT_EQ(box()[0], 9999.0f);
}

TEST_F(LivePcManagerTest, ResetDropsMergesStillQueued) {
  for (bool wait : {true, false}) {
    for (int k = 0; k < 96; ++k) {
      manager.ProcessRecvCloud(runCloud(k));
    }
    manager.ResetClouds(wait);
    manager.drainMerges();
    EXPECT_EQ(globalSize(), 0u) << wait;
    EXPECT_EQ(manager.searchInputSize(), 0u) << wait;
    EXPECT_EQ(manager.recentSize(), 0u) << wait;
    EXPECT_EQ(box(), (std::array<float, 6>{9999, 9999, 9999, -9999, -9999, -9999})) << wait;
    // The next cut starts a new period of 64.
    for (int k = 0; k < 63; ++k) {
      manager.ProcessRecvCloud(runCloud(k));
    }
    EXPECT_EQ(manager.recentSize(), 6300u);
    manager.ResetClouds(true);
  }
}

struct FocusRow {
  const char* name;
  std::array<float, 4> target;
  float eyeHeight;
  bool logs;
};

class FocusChangeTest : public LivePcManagerTest, public ::testing::WithParamInterface<FocusRow> {};

TEST_P(FocusChangeTest, OnlyMovesAboveFiveCount) {
  // fovY chosen so that the visual size is d + 20.
  const double fovY = 2.0 * std::atan(0.5);
  manager.UpdateCameraFocus({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, fovY, 1.0f);
  const FocusRow& row = GetParam();
  StdoutCapture capture;
  manager.UpdateCameraFocus({row.target[0], row.target[1], row.eyeHeight}, row.target, fovY, 1.0f);
  const bool logged = capture.stop().find("camera focal distance = ") != std::string::npos;
  EXPECT_EQ(logged, row.logs);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FocusChangeTest,
    ::testing::Values(FocusRow{"moveExactlyFive", {3.0f, 4.0f, 0.0f, 1.0f}, 10.0f, false},
                      FocusRow{"moveAboveFive", {3.0f, 4.01f, 0.0f, 1.0f}, 10.0f, true},
                      FocusRow{"sizeExactlyFive", {0.0f, 0.0f, 0.0f, 1.0f}, 15.0f, false},
                      FocusRow{"sizeAboveFive", {0.0f, 0.0f, 0.0f, 1.0f}, 15.01f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LivePcManagerTest, FocusChangeLogsSizesAndStartsAViewSearch) {
  StdoutCapture capture;
  manager.UpdateCameraFocus({0.0f, 0.0f, 150.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, 2.0 * std::atan(0.5),
                            2.0f);
  EXPECT_TRUE(testing::eventually([&] {
    return capture.text().find("CRavloSearcher::Search, effectSize = 36\n") != std::string::npos;
  }));
  EXPECT_NE(capture.stop().find("camera focal distance = 150,visual size = 170, visual w,h =-100, "
                                "-100\n"),
            std::string::npos);
}

TEST_F(LivePcManagerTest, ModeSwitchClearAndPushFromSeveralThreads) {
  std::atomic<bool> stop{false};
  std::jthread pusher([&] {
    for (int k = 0; !stop; ++k) {
      manager.ProcessRecvCloud(runCloud(k));
    }
  });
  std::jthread camera([&] {
    for (int k = 0; !stop; ++k) {
      manager.UpdateCameraFocus({0.0f, 0.0f, 50.0f}, {static_cast<float>(k % 50), 0.0f, 0.0f, 1.0f},
                                0.5, 1.0f);
      (void)manager.SetQueryView(k % 2 == 0, {0.0, 0.0, 50.0}, {});
    }
  });
  for (int i = 0; i < 20; ++i) {
    switch (i % 3) {
      case 0:
        manager.SetWorkMode(i % 2);
        break;
      case 1:
        manager.ResetClouds(false);
        break;
      default:
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  stop = true;
  pusher.join();
  camera.join();
  manager.ResetClouds(true);
  manager.drainMerges();
  EXPECT_EQ(globalSize(), 0u);
  EXPECT_EQ(manager.recentSize(), 0u);
}

}  // namespace
}  // namespace ravlo
