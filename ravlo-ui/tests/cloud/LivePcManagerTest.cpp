/*
 * Drives the manager that takes in live clouds, through its counters, its log and the two clouds
 * it keeps. Incoming clouds go to a recent list and, thinned when large, to a temporary cloud;
 * once enough have gathered, the oldest are cut off and, in full mode, merged into the global
 * cloud in the background. Tests therefore call drainMerges before reading merged results. Camera
 * moves start view searches, and a reset or mode change has to discard work still queued. Derived
 * searchers injected through the constructor hold a search open or throw, to show how the
 * manager's threads cope.
 */
#include "cloud/LivePcManager.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "DataCloudFixtures.h"
#include "Sanitizers.h"
#include "cloud/OocCacheFolder.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

namespace ravlo {
namespace {

using testing::gridCloud;
using testing::StdoutCapture;

class LivePcManagerTest : public ::testing::Test {
 protected:
  // The temporary and the global cloud each have a mutex of their own, and each helper takes only
  // the one it needs.
  std::size_t tmpSize() {
    const std::lock_guard lock(manager.m_mtxTmp);
    return manager.m_pTmpCloud->points.size();
  }
  std::size_t globalSize() {
    const std::lock_guard lock(manager.m_mtxGlobal);
    return manager.m_pGlobalCloud->points.size();
  }
  // Minimum corner first, then maximum. With nothing merged the minimum is 9999 and the maximum
  // -9999, so the first point replaces both.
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
  // The recent list counts points as they arrived; thinning shows only in the temporary cloud, as
  // the second cloud demonstrates with 10001 here against roughly 6000 there.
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
  // Cloud 64 triggers the cut: the 32 oldest leave for merging and 32 * 100 = 3200 points stay.
  // Another 32 clouds bring the list back to 64 and cut it again.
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

// In this mode the twentieth cloud makes the list drop its ten oldest, so 2000 points become 1000.
// The dropped clouds are not merged, hence the empty global cloud and the untouched box.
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
    // Clouds 64 and 96 each cause a cut, so up to two merges may still be queued or running when
    // the reset comes.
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
    // Clears the 63 clouds just added, so the second round starts from an empty list too.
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
  // Sets the reference focus, with target at the origin and distance 10, before capturing begins,
  // so only the second call can put the line in the captured text.
  manager.UpdateCameraFocus({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, fovY, 1.0f);
  const FocusRow& row = GetParam();
  StdoutCapture capture;
  manager.UpdateCameraFocus({row.target[0], row.target[1], row.eyeHeight}, row.target, fovY, 1.0f);
  const bool logged = capture.stop().find("camera focal distance = ") != std::string::npos;
  EXPECT_EQ(logged, row.logs);
}

// The limit of five is exclusive. A target moved by (3, 4) travels exactly 5 and by (3, 4.01)
// about 5.008. The eye moves along, so the distance stays 10; the size rows change only the
// distance, by 5 and 5.01.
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
  // The search runs in the background, so the log is polled while capturing goes on. The visual
  // size of 170 exceeds the largest search size, which leaves 36 cells.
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
      // The target wanders over 50 units and jumps back from 49 to 0, so moves above five keep
      // occurring.
      manager.UpdateCameraFocus({0.0f, 0.0f, 50.0f}, {static_cast<float>(k % 50), 0.0f, 0.0f, 1.0f},
                                0.5, 1.0f);
      (void)manager.SetQueryView(k % 2 == 0, {0.0, 0.0, 50.0}, {});
    }
  });
  for (int i = 0; i < 20; ++i) {
    switch (i % 3) {
      case 0:
        // This case sees i = 0, 3, 6 and so on, which are even and odd in turn, so the mode really
        // alternates.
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
  // Both threads end before the last reset, as a cloud pushed after it would leave points behind.
  pusher.join();
  camera.join();
  manager.ResetClouds(true);
  manager.drainMerges();
  EXPECT_EQ(globalSize(), 0u);
  EXPECT_EQ(manager.recentSize(), 0u);
}

// A searcher whose view search the test holds running, and which counts its clears.
class HeldSearcher : public BlockSearcher {
 public:
  // Raises the flag that marks a running search without starting one, so the test decides when the
  // search ends.
  void holdSearch() { m_bSearching = true; }
  void releaseSearch() { m_bSearching = false; }
  std::atomic<int> clears{0};

 protected:
  void ClearTrees() override {
    // Counted before the base class does the clearing. The counter is atomic because the clear may
    // run on another thread than the test's.
    ++clears;
    BlockSearcher::ClearTrees();
  }
};

// The caller of a work-mode change is the UI thread (or the window thread, key X): it returns
// at once while a search runs, and the searcher is cleared once the search has ended.
TEST(LivePcManagerModeTest, AModeChangeDuringASearchReturnsAndClearsAfterIt) {
  auto owned = std::make_unique<HeldSearcher>();
  // The manager takes over ownership; the reference stays usable only as long as the manager
  // lives.
  HeldSearcher& searcher = *owned;
  LivePcManager manager(std::move(owned));
  // Lets work queued since construction finish, so that the starting count does not include clears
  // that belong to it.
  manager.drainMerges();
  const int before = searcher.clears;
  searcher.holdSearch();
  // Runs on a thread of its own with a limited wait, so a mode change that blocks on the search is
  // noticed instead of hanging the test.
  auto changed = std::async(std::launch::async, [&] { manager.SetWorkMode(1); });
  const bool returned = changed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  EXPECT_EQ(searcher.clears, before);
  // The release has to come before the wait and before the check of returned: a blocked
  // SetWorkMode could not end otherwise, and the future's destructor would wait for it as well.
  searcher.releaseSearch();
  changed.wait();
  EXPECT_TRUE(returned) << "SetWorkMode waited for the running search";
  manager.drainMerges();
  EXPECT_EQ(searcher.clears, before + 1);
}

// A searcher whose first file query and first build start throw.
class FaultySearcher : public BlockSearcher {
 public:
  bool QueryFiles(const std::array<double, 3>&, const std::array<double, 16>&,
                  std::unordered_map<std::string, std::string>& outMap) override {
    // The exchange returns the previous value, so exactly one call throws, even if several arrive
    // together.
    if (!queryFailed.exchange(true)) {
      throw std::runtime_error("index gone");
    }
    const std::lock_guard lock(m_mtxResult);
    outMap = {{"node.pcd", "/cache/node.pcd"}};
    return true;
  }
  std::atomic<bool> queryFailed{false};

 protected:
  void BuildTree(BuildStart start) override {
    // As with the query, only the first start throws; later ones reach the real build.
    if (!buildFailed.exchange(true)) {
      throw std::runtime_error("no thread for the build");
    }
    BlockSearcher::BuildTree(std::move(start));
  }

 private:
  std::atomic<bool> buildFailed{false};
};

class ManagerThreadFaultTest : public ::testing::Test {
 protected:
  ManagerThreadFaultTest() {
    auto owned = std::make_unique<FaultySearcher>();
    searcher = owned.get();
    manager = std::make_unique<LivePcManager>(std::move(owned));
  }
  ~ManagerThreadFaultTest() override {
    manager.reset();
    // The cache folder empties after the manager is gone; dir goes once that has ended.
    OocCacheFolder::waitForRemovals();
  }

  testing::TempDir dir;
  StdoutCapture capture;
  // Not owned: the manager holds the searcher, so this pointer dangles once manager is reset.
  FaultySearcher* searcher = nullptr;
  std::unique_ptr<LivePcManager> manager;
};

TEST_F(ManagerThreadFaultTest, QueryThreadLogsTheFailedQueryAndAnswersTheNextOne) {
  (void)manager->SetQueryView(true, {0.0, 0.0, 0.0}, {});
  // The second query is sent only after the first has thrown, so the two cannot be taken as one.
  ASSERT_TRUE(testing::eventually([&] { return searcher->queryFailed.load(); }));
  (void)manager->SetQueryView(true, {0.0, 0.0, 0.0}, {});
  // A ready result proves that the query thread survived the exception.
  EXPECT_TRUE(testing::eventually([&] { return manager->m_bOocResultReady.load(); }));
  manager.reset();
  const std::string log = capture.stop();
  EXPECT_EQ(testing::occurrences(log, "ThreadOocQuery query failed: index gone\n"), 1u) << log;
  EXPECT_EQ(testing::occurrences(log, "ooc search finished, got 1 files\n"), 1u) << log;
}

TEST_F(ManagerThreadFaultTest, FeedThreadLogsTheFailedHandOverAndFeedsTheNextOne) {
  // With a threshold this low a block is soon past it, and without a cache path it would be
  // emptied instead of built into a tree.
  ASSERT_TRUE(searcher->SetCachePath(dir.path().string()));
  // Any inserted point starts a build; no view search runs to raise the threshold again.
  searcher->m_nBuildThreshold = 0;
  // Clouds on ground of their own, so thinning keeps every point and cuts pass the feed size.
  for (int k = 0; k < 3000 && searcher->treeCount() == 0; ++k) {
    // Each cloud is a tile of 400 points, laid side by side in rows of 50, so a cut of 32 clouds
    // hands over 12800 distinct points.
    manager->ProcessRecvCloud(gridCloud(20, 20, 1.0f, 20.0f * static_cast<float>(k % 50),
                                        20.0f * static_cast<float>(k / 50)));
    if (k % 32 == 31) {
      manager->drainMerges();
      // One feed pass.
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }
  // The first build start threw, so a tree can only come from a later pass on the thread that
  // caught the error.
  EXPECT_GE(searcher->treeCount(), 1u);
  manager.reset();
  const std::string log = capture.stop();
  EXPECT_EQ(testing::occurrences(log, "ThreadFeedSearcher pass failed: no thread for the build\n"),
            1u)
      << log;
}

TEST(LivePcManagerMemoryTest, PointBufferMadeAfterOneWasFreedHasItsOwnMapping) {
  if (veyrun_test::sanitizedAllocator) {
    GTEST_SKIP() << "a sanitizer's own allocator neither takes glibc's settings nor reports "
                    "through mallinfo2";
  }
  // Constructed first because its construction applies the allocator settings that the rest of the
  // test depends on.
  const LivePcManager manager;
  std::thread([] {
    // The bytes glibc currently holds in blocks mapped on their own, outside its arenas.
    const auto mapped = [] { return mallinfo2().hblkhd; };
    constexpr std::size_t points = 40000;
    {
      std::vector<Point> freed(points);
      // Writing to the buffer keeps the compiler from leaving out the allocation. Freeing such a
      // mapped block would by default raise glibc's size limit for separate mappings.
      freed.back().x = 1.0f;
    }
    // Left to itself the allocator would now serve this one from the thread's arena, whose
    // pages it keeps after the free.
    const std::size_t before = mapped();
    std::vector<Point> next(points);
    next.back().x = 2.0f;
    // Growth by at least the whole buffer shows that it got its own mapping, which goes back to
    // the system when freed.
    EXPECT_GE(mapped() - before, points * sizeof(Point));
  }).join();
}

}  // namespace
}  // namespace ravlo
