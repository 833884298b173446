/*
 * Checks how OocDisplaySet::applyResult brings the viewer's loaded node clouds in line with a
 * published map of names and file paths. A test writes small point files, hands their paths to the
 * manager, raises the ready flag and calls applyResult, then looks at the loaded entries, the byte
 * count and the captured log. The viewer state is only referenced by the fixture, which therefore
 * resets it both before and after a test. Memory is counted at 32 bytes a point.
 */
#include "cloud/OocDisplaySet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "DataCloudFixtures.h"
#include "app/ViewerState.h"
#include "pcd/PCDWriter.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"
#include "support/TestPcManager.h"

namespace ravlo {
namespace {

using testing::gridCloud;
using testing::StdoutCapture;
using testing::TempDir;
using testing::TestPcManager;

class OocDisplaySetTest : public ::testing::Test {
 protected:
  OocDisplaySetTest() {
    resetDisplay();
    // 1 MiB holds 32768 points at 32 bytes, so small files are enough to reach the budget.
    state.g_nRenderCacheSize = 1ll << 20;
  }
  ~OocDisplaySetTest() override {
    resetDisplay();
    state.g_nRenderCacheSize = 64ll << 20;
  }
  void resetDisplay() {
    const std::lock_guard lock(state.oocMutex);
    state.g_mapOOCCloud.clear();
    state.g_nOOCMemory = 0;
    state.g_bOOCCloudChanged = false;
  }
  // A node point file of n points.
  std::string nodeFile(const std::string& name, int n) {
    const std::string path = (dir.path() / (name + ".pcd")).string();
    pcl::ovio::PCDWriter writer;
    EXPECT_EQ(writer.writeBinaryCompressed(path, *gridCloud(n, 1, 0.01f)), 0);
    return path;
  }
  void publish(const std::unordered_map<std::string, std::string>& files) {
    {
      const std::lock_guard lock(manager.searcher().m_mtxResult);
      manager.m_mapOocFiles = files;
    }
    // Raised last, so that the flag never announces a map that is still being filled.
    manager.m_bOocResultReady = true;
  }
  std::size_t loaded() {
    const std::lock_guard lock(state.oocMutex);
    std::size_t n = 0;
    for (const auto& [name, entry] : state.g_mapOOCCloud) {
      // An entry marked for removal can still be in the map but no longer counts as loaded.
      n += entry.pendingRemoval ? 0 : 1;
    }
    return n;
  }

  ViewerState& state = viewerState();
  TestPcManager manager;
  TempDir dir;
};

TEST_F(OocDisplaySetTest, BudgetAdmitsFilesUntilItIsPassed) {
  publish({{"a", nodeFile("a", 20000)}, {"b", nodeFile("b", 20000)}, {"c", nodeFile("c", 20000)}});
  StdoutCapture capture;
  OocDisplaySet::applyResult(state, manager);
  // A file costs 20000 * 32 = 640000 bytes. The second is admitted because 640000 is still below
  // 1048576; the total of 1280000 then keeps the third out. The map has no order, so only the
  // number loaded is checked, not which ones.
  EXPECT_EQ(capture.stop(), "OOC use memory:1280000\n");
  EXPECT_EQ(loaded(), 2u);
  EXPECT_EQ(state.g_nOOCMemory, 1280000);
  EXPECT_TRUE(state.g_bOOCCloudChanged);
  EXPECT_FALSE(manager.m_bOocResultReady);
}

TEST_F(OocDisplaySetTest, SameResultReadsNothingAndRelistedEntryCountsOnce) {
  const std::unordered_map<std::string, std::string> one{{"a", nodeFile("a", 1000)}};
  publish(one);
  OocDisplaySet::applyResult(state, manager);
  ASSERT_EQ(state.g_nOOCMemory, 32000);
  state.g_bOOCCloudChanged = false;
  // Equal to what is loaded: no change even with the file gone from disk.
  std::filesystem::remove(one.at("a"));
  publish(one);
  StdoutCapture capture;
  OocDisplaySet::applyResult(state, manager);
  // Trying to read the removed file would log a message, so silence shows that no read took place.
  EXPECT_EQ(capture.stop(), "");
  EXPECT_FALSE(state.g_bOOCCloudChanged);

  publish({});
  OocDisplaySet::applyResult(state, manager);
  EXPECT_EQ(state.g_nOOCMemory, 0);
  EXPECT_EQ(loaded(), 0u);
  publish(one);
  OocDisplaySet::applyResult(state, manager);
  // The file no longer exists, so these bytes come from the entry that was still in memory.
  EXPECT_EQ(state.g_nOOCMemory, 32000);
  EXPECT_EQ(loaded(), 1u);
}

TEST_F(OocDisplaySetTest, UnreadableFileIsReportedAndSkipped) {
  const std::string missing = (dir.path() / "gone.pcd").string();
  publish({{"gone", missing}});
  StdoutCapture capture;
  OocDisplaySet::applyResult(state, manager);
  EXPECT_NE(capture.stop().find("Couldn't read file " + missing + "\n"), std::string::npos);
  EXPECT_EQ(loaded(), 0u);
}

TEST_F(OocDisplaySetTest, FileTheFileSystemRefusesIsReportedAndTheOthersLoad) {
  // A name past the file system's limit: the existence test itself fails, with an exception.
  std::filesystem::path refused = dir.path();
  refused /= std::string(300, 'n');
  refused += ".pcd";
  publish({{"refused", refused.string()}, {"b", nodeFile("b", 100)}});
  StdoutCapture capture;
  OocDisplaySet::applyResult(state, manager);
  const std::string log = capture.stop();
  // A search from the back limited to position 0 is a test for a prefix.
  EXPECT_EQ(log.rfind("Couldn't read file " + refused.string() + ": ", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(loaded(), 1u);
}

TEST_F(OocDisplaySetTest, NothingHappensWithoutAReadyResult) {
  {
    const std::lock_guard lock(manager.searcher().m_mtxResult);
    // Filled by hand instead of through publish, so the ready flag stays down.
    manager.m_mapOocFiles = {{"a", nodeFile("a", 10)}};
  }
  OocDisplaySet::applyResult(state, manager);
  EXPECT_EQ(loaded(), 0u);
}

TEST_F(OocDisplaySetTest, LargeBudgetWorksInSixtyFourBits) {
  // 4096 MiB is 2^32 bytes, which 32 bits would cut to 0, and 3000 MiB is past the signed 32-bit
  // limit.
  state.g_nRenderCacheSize = 4096ll << 20;
  state.g_nOOCMemory = 3000ll << 20;
  publish({{"a", nodeFile("a", 100)}});
  OocDisplaySet::applyResult(state, manager);
  EXPECT_EQ(loaded(), 1u);
  EXPECT_EQ(state.g_nOOCMemory, (3000ll << 20) + 3200);
}

}  // namespace
}  // namespace ravlo
