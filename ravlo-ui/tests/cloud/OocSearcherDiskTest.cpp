/*
 * Tests the choice of node files for a view and the disk side of BlockSearcher. The first group
 * feeds made-up candidates to OocFileSelection, with no disk involved. The second runs a real
 * searcher on a temporary folder: clouds fill the current block, a lowered threshold starts a tree
 * build, the blocks swap, and QueryFiles lists files of the finished tree. Insertions, builds and
 * folder emptyings run in the background, so a test has to wait for them before it looks at the
 * disk or at block sizes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "DataCloudFixtures.h"
#include "cloud/BlockSearcher.h"
#include "cloud/OocCacheFolder.h"
#include "cloud/OocFileSelection.h"
#include "ovoutofcore/outofcore_node_data.h"
#include "support/StdoutCapture.h"
#include "support/TempDir.h"

namespace ravlo {
namespace {

namespace fs = std::filesystem;
using testing::eventually;
using testing::gridCloud;
using testing::StdoutCapture;
using testing::TempDir;

// The centre lies on the x axis, so x is the distance from an eye at the origin. The path contains
// x as well as the name, which keeps two candidates with the same key apart by their value.
OocCandidate candidateAt(float x, std::uint64_t count, const std::string& key = {}) {
  const std::string name = key.empty() ? "n" + std::to_string(x) + "_node.pcd" : key;
  return {name, "/t/" + std::to_string(x) + "/" + name, count, {x, 0.0f, 0.0f}};
}

std::vector<std::string> sortedKeys(const std::unordered_map<std::string, std::string>& map) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) {
    keys.push_back(key);
  }
  // The map's order is unspecified, so keys are sorted before they are compared with a list.
  std::sort(keys.begin(), keys.end());
  return keys;
}

TEST(OocFileSelectionTest, SixtyFourMegabytesTakeTwoNodesOfAMillionPoints) {
  const std::vector<OocCandidate> candidates{
      candidateAt(30.0f, 1000000), candidateAt(10.0f, 1000000), candidateAt(20.0f, 1000000)};
  // 64 MiB / 32 bytes = 2097152 points: two nodes of a million fit, a third does not. The nearest
  // two, at 10 and 20, are not the first two in the list.
  const auto selected = OocFileSelection::select(candidates, {0.0, 0.0, 0.0}, 64ull << 20);
  EXPECT_EQ(sortedKeys(selected), (std::vector<std::string>{candidates[1].key, candidates[2].key}));
}

TEST(OocFileSelectionTest, FirstCandidateOverBudgetStopsEvenWhenFartherOnesFit) {
  const std::vector<OocCandidate> candidates{candidateAt(1.0f, 10), candidateAt(2.0f, 1000),
                                             candidateAt(3.0f, 1)};
  // The budget is 100 points. The node at 1 takes 10, the node at 2 would need 1000 and ends the
  // selection, so the single point at 3 is left out although it would fit.
  const auto selected = OocFileSelection::select(candidates, {0.0, 0.0, 0.0}, 32 * 100);
  EXPECT_EQ(sortedKeys(selected), std::vector<std::string>{candidates[0].key});
}

TEST(OocFileSelectionTest, OnlyTheEightHundredNearestAreRanked) {
  std::vector<OocCandidate> candidates;
  // Pushed farthest first, so the result can't come from the input order. With zero points a node
  // costs nothing, which leaves the cap of 800 as the only limit.
  for (int i = 899; i >= 0; --i) {
    candidates.push_back(candidateAt(static_cast<float>(i), 0));
  }
  // From an eye at -1 candidate i is i + 1 away, so the nearest 800 are those numbered 0 to 799.
  const auto selected = OocFileSelection::select(candidates, {-1.0, 0.0, 0.0}, 64ull << 20);
  ASSERT_EQ(selected.size(), 800u);
  for (int i = 0; i < 900; ++i) {
    EXPECT_EQ(selected.count(candidateAt(static_cast<float>(i), 0).key), i < 800 ? 1u : 0u) << i;
  }
}

TEST(OocFileSelectionTest, RepeatedNameKeepsTheNearerPath) {
  // The farther candidate comes first, so keeping whichever was seen first would give the wrong
  // path.
  const std::vector<OocCandidate> candidates{candidateAt(9.0f, 1, "same_node.pcd"),
                                             candidateAt(2.0f, 1, "same_node.pcd")};
  const auto selected = OocFileSelection::select(candidates, {0.0, 0.0, 0.0}, 1 << 20);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected.at("same_node.pcd"), candidates[1].value);
}

TEST(OocFileSelectionTest, BudgetsAndCountsBeyondThirtyTwoBitsWork) {
  // 4096 MiB hold 134,217,728 points: one node of 100 million fits, two do not.
  const std::vector<OocCandidate> candidates{
      candidateAt(1.0f, 100000000), candidateAt(2.0f, 100000000), candidateAt(3.0f, 5000000000ull)};
  EXPECT_EQ(OocFileSelection::select(candidates, {0.0, 0.0, 0.0}, 4096ull << 20).size(), 1u);
  // 2^40 bytes hold 34359738368 points, enough for all 5200000000. The third count alone is larger
  // than 32 bits can hold.
  EXPECT_EQ(OocFileSelection::select(candidates, {0.0, 0.0, 0.0}, 1ull << 40).size(), 3u);
}

// One row of the depth table: a plain distance, which the test squares for queryDepth, and the
// depth expected in a tree of depth 3.
struct DepthRow {
  float distance;
  std::uint32_t depth;
};

class QueryDepthTest : public ::testing::TestWithParam<DepthRow> {};

TEST_P(QueryDepthTest, FallsWithDistance) {
  EXPECT_EQ(OocFileSelection::queryDepth(3, GetParam().distance * GetParam().distance),
            GetParam().depth)
      << GetParam().distance;
}

// The depth drops by one somewhere between 70 and 100, between 100 and 300, and between 300 and
// 500. The row at 5000 shows that it stops at 0 instead of wrapping below it.
INSTANTIATE_TEST_SUITE_P(Rows, QueryDepthTest,
                         ::testing::Values(DepthRow{0.0f, 3}, DepthRow{70.0f, 3},
                                           DepthRow{100.0f, 2}, DepthRow{300.0f, 1},
                                           DepthRow{500.0f, 0}, DepthRow{5000.0f, 0}));

TEST(FrustumPlanesTest, RowsOfTheIdentityGiveTheUnitBox) {
  std::array<double, 16> m{};
  m[0] = m[5] = m[10] = m[15] = 1.0;
  // Four numbers a, b, c, d make a plane, and a point is inside where ax + by + cz + d >= 0. In
  // order they say z >= 0, z <= 1, x >= -1, x <= 1, y <= 1 and y >= -1, so depth runs from 0 and
  // not from -1.
  const std::array<double, 24> expected{0,  0, 1, 0, 0, 0,  -1, 1, 1, 0, 0, 1,
                                        -1, 0, 0, 1, 0, -1, 0,  1, 0, 1, 0, 1};
  EXPECT_EQ(BlockSearcher::FrustumPlanes(m), expected);
}

// A searcher that runs the test's step between the threshold decision and the build.
class HookedSearcher : public BlockSearcher {
 public:
  // Left empty, it makes the build run as in the base class.
  std::function<void(BlockSearcher&)> beforeBuild;

 protected:
  void BuildTree(BuildStart start) override {
    if (beforeBuild) {
      beforeBuild(*this);
    }
    BlockSearcher::BuildTree(std::move(start));
  }
};

// A searcher with a cache root in a private folder and a lowered build threshold.
class OocSearcherDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion here keeps the test body from running without a folder.
    ASSERT_FALSE(dir.path().empty());
    root = dir.path();
    // Only the expected name; SetCachePath is what creates the folder.
    cache = root / "oocCache";
  }

  // Fills the current block past the threshold and starts a build with one more point.
  void buildOneTree() {
    // The block may already hold points, so growth is measured against its present size.
    const std::size_t before = searcher.currentBlockSize();
    searcher.AddCloud(gridCloud(201, 100, 0.1f, 0.0f, 0.0f, 5.0f));
    ASSERT_TRUE(eventually([&] { return searcher.currentBlockSize() > before; }));
    // The threshold is lowered only once all 20100 points are in. Lowered earlier, it could start
    // the build from a block that is still filling.
    searcher.waitForInsertions();
    searcher.m_nBuildThreshold = 20000;
    // This one point finds the block above 20000 and sets off the build; it belongs to the block
    // that takes over.
    searcher.AddCloud(gridCloud(1, 1, 1.0f, 3.0f, 3.0f, 5.0f));
    searcher.waitForDiskWork();
  }

  static std::array<double, 16> wideView() {
    // Holds |x|, |y| up to 1000 and z from 0 to 1000.
    std::array<double, 16> m{};
    // A coordinate of 1000 scales to 1, the edge of the box in the FrustumPlanes test. The test
    // clouds, at z = 5 and above, lie well inside.
    m[0] = m[5] = m[10] = 1e-3;
    m[15] = 1.0;
    return m;
  }

  // Counts direct children only; a folder counts as one whatever it contains. The folder must
  // exist, as the iterator throws otherwise.
  static std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  // Members are destroyed in reverse order, so the searcher goes first and this folder last.
  // Moving a declaration changes that.
  TempDir dir;
  fs::path root;
  fs::path cache;
  // Between the two: the folder's last emptying, queued by the searcher's destruction, ends
  // before the folder goes.
  struct RemovalsWaited {
    ~RemovalsWaited() { OocCacheFolder::waitForRemovals(); }
  } removalsWaited;
  HookedSearcher searcher;
};

TEST_F(OocSearcherDiskTest, MissingRootLeavesTheFolderUnset) {
  EXPECT_FALSE(searcher.SetCachePath((root / "missing").string()));
  EXPECT_EQ(searcher.cachePath(), "");
  EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(OocSearcherDiskTest, SetCachePathCreatesAPrivateFolderAndEmptiesAnOldOne) {
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  EXPECT_EQ(searcher.cachePath(), root.string() + "/oocCache");
  struct stat info {};
  // lstat looks at the entry itself, so a link in place of the folder would not pass for one.
  ASSERT_EQ(::lstat(cache.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  fs::create_directories(cache / "tree0" / "3");
  std::ofstream(cache / "tree0" / "tree0.oct_idx") << "{}";
  std::ofstream(cache / "loose") << "x";
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  // Emptying goes on after SetCachePath returns, so the count is taken only once the disk work is
  // over. The folder itself stays.
  searcher.waitForDiskWork();
  EXPECT_EQ(entries(cache), 0u);
}

TEST_F(OocSearcherDiskTest, FileWhereTheFolderBelongsIsRefused) {
  std::ofstream(cache) << "not a folder";
  EXPECT_FALSE(searcher.SetCachePath(root.string()));
  EXPECT_EQ(searcher.cachePath(), "");
  EXPECT_TRUE(fs::is_regular_file(cache));
}

TEST_F(OocSearcherDiskTest, PlantedLinkIsRefusedAndItsTargetKept) {
  const fs::path target = root / "elsewhere";
  fs::create_directory(target);
  std::ofstream(target / "canary") << "alive";
  fs::create_directory_symlink(target, cache);
  StdoutCapture capture;
  EXPECT_FALSE(searcher.SetCachePath(root.string()));
  EXPECT_NE(capture.stop().find("symbolic link"), std::string::npos);
  // Clearing after the refusal must not reach through the link either, so the canary is checked
  // after the disk work has ended.
  searcher.ClearAll();
  searcher.waitForDiskWork();
  EXPECT_TRUE(fs::exists(target / "canary"));
}

TEST_F(OocSearcherDiskTest, ForeignFolderIsRefused) {
  // Only root may give a folder to another user, so the test can't set up its case otherwise.
  if (::geteuid() != 0) {
    GTEST_SKIP() << "handing a folder to nobody needs root";
  }
  fs::create_directory(cache);
  std::ofstream(cache / "canary") << "alive";
  ASSERT_EQ(::chown(cache.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(searcher.SetCachePath(root.string()));
  searcher.waitForDiskWork();
  EXPECT_TRUE(fs::exists(cache / "canary"));
}

TEST_F(OocSearcherDiskTest, FullBlockBecomesTreeZeroAndTheBlocksSwap) {
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  StdoutCapture capture;
  buildOneTree();
  const std::string log = capture.stop();
  ASSERT_EQ(searcher.treeCount(), 1u) << log;
  EXPECT_TRUE(fs::is_regular_file(cache / "tree0" / "tree0.oct_idx"));
  EXPECT_TRUE(fs::is_regular_file(cache / "tree0" / "tree0.octree"));
  EXPECT_NE(log.find("build ooc tree time: "), std::string::npos);
  // Equal sizes before and after mean that all 201 * 100 = 20100 points of the block reached the
  // tree.
  EXPECT_NE(log.find(" ms, cloud size: 20100 ,after build size: 20100"), std::string::npos) << log;
  EXPECT_NE(log.find("Build tree finished, Depth: 3\n  Resolution: ["), std::string::npos);
  // The new current block is the one that took the point after the threshold.
  EXPECT_TRUE(eventually([&] { return searcher.currentBlockSize() <= 1; }));
}

TEST_F(OocSearcherDiskTest, QueryWithoutTreeIsRefused) {
  StdoutCapture capture;
  std::unordered_map<std::string, std::string> files{{"old", "kept"}};
  // Besides returning false, a refused query must leave the caller's map as it was.
  EXPECT_FALSE(searcher.QueryFiles({0, 0, 0}, wideView(), files));
  EXPECT_NE(capture.stop().find("OOCTree is searching or no ooctree, try next time 0 0\n"),
            std::string::npos);
  EXPECT_EQ(files.size(), 1u);
}

// Every depth-3 node on disk that holds points, nearest centre first.
std::vector<pcl::ovoutofcore::OutofcoreOctreeNodeMetadata> deepestNodesByDistance(
    const fs::path& tree, const std::array<float, 3>& eye) {
  std::vector<pcl::ovoutofcore::OutofcoreOctreeNodeMetadata> nodes;
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    const fs::path relative = fs::relative(entry.path(), tree);
    // The number of path parts gives the depth: three nested child folders and the file name make
    // 4, while the index in the tree's own folder makes 1.
    if (entry.path().extension() != ".oct_idx" ||
        std::distance(relative.begin(), relative.end()) != 4) {
      continue;
    }
    pcl::ovoutofcore::OutofcoreOctreeNodeMetadata node;
    // An index that doesn't load, a node without points and a node without its point file are left
    // out, since a query has nothing to list for them.
    if (node.loadMetadataFromPath(entry.path()) == 1 && node.cloud_size_ > 0 &&
        fs::exists(node.bin_path_)) {
      nodes.push_back(node);
    }
  }
  const auto distance = [&eye](const auto& node) {
    const float dx = static_cast<float>(node.midpoint_.x()) - eye[0];
    const float dy = static_cast<float>(node.midpoint_.y()) - eye[1];
    const float dz = static_cast<float>(node.midpoint_.z()) - eye[2];
    return dx * dx + dy * dy + dz * dz;
  };
  std::stable_sort(nodes.begin(), nodes.end(),
                   [&](const auto& a, const auto& b) { return distance(a) < distance(b); });
  return nodes;
}

TEST_F(OocSearcherDiskTest, QueryListsTheNearestNodeFilesWithinTheBudget) {
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  buildOneTree();
  ASSERT_EQ(searcher.treeCount(), 1u);
  // The cloud is at most about 21 units away, within the range where queryDepth keeps the full
  // depth of 3, so the files expected are those of the deepest nodes.
  const std::array<double, 3> eye{1.0, 1.0, 6.0};
  const auto nodes = deepestNodesByDistance(cache / "tree0", {1.0f, 1.0f, 6.0f});
  ASSERT_GE(nodes.size(), 4u);

  std::unordered_map<std::string, std::string> files;
  ASSERT_TRUE(searcher.QueryFiles(eye, wideView(), files));
  ASSERT_EQ(files.size(), nodes.size());
  for (const auto& node : nodes) {
    EXPECT_EQ(files[node.bin_path_.filename().string()], node.bin_path_.string());
  }

  // A budget of the three nearest nodes and one point less than the fourth.
  std::uint64_t points = nodes[0].cloud_size_ + nodes[1].cloud_size_ + nodes[2].cloud_size_;
  // With nodes of 100, 200, 300 and 400 points the budget would be 999 points, or 31968 bytes: the
  // first three use 600, and the fourth would need 1000.
  searcher.m_nRenderCacheBytes = (points + nodes[3].cloud_size_ - 1) * 32;
  // The map still holds the first answer, so this also shows that a query replaces the content
  // instead of adding to it.
  ASSERT_TRUE(searcher.QueryFiles(eye, wideView(), files));
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < 3; ++i) {
    expected.push_back(nodes[i].bin_path_.filename().string());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sortedKeys(files), expected);
}

TEST_F(OocSearcherDiskTest, TreeReadsTheBlockWhileCloudsAndSearchesGoOn) {
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  searcher.waitForDiskWork();
  StdoutCapture capture;
  // Done step by step because buildOneTree returns only after the build, and here clouds and
  // searches have to run during it.
  searcher.AddCloud(gridCloud(201, 100, 0.1f, 0.0f, 0.0f, 5.0f));
  ASSERT_TRUE(eventually([&] { return searcher.currentBlockSize() == 20100u; }));
  searcher.waitForInsertions();
  searcher.m_nBuildThreshold = 20000;
  searcher.AddCloud(gridCloud(1, 1, 1.0f, 3.0f, 3.0f, 5.0f));
  // Each cloud is a batch of its own, so insertions into both blocks start during the build.
  // They stay under the threshold together: on a loaded machine one may be inserted after the
  // build has ended, and must not start a second one.
  std::size_t later = 0;
  // Five clouds of 2010 points and the single point before them make 10051, well under the
  // threshold of 20000.
  constexpr std::size_t laterPoints = 201 * 10;
  // The loop stops early if the build is quick, so the number of clouds really added is kept for
  // the final sum.
  for (int i = 0; i < 5 && searcher.isBuilding(); ++i) {
    searcher.AddCloud(gridCloud(201, 10, 0.1f, 30.0f, 0.0f, 5.0f + static_cast<float>(i)));
    ++later;
    (void)searcher.Search({10.0f, 5.0f, 5.0f, 1.0f}, 40.0f);
  }
  searcher.waitForDiskWork();
  // No second build from the clouds that follow.
  searcher.m_nBuildThreshold = 2000000;
  const std::string log = capture.stop();
  ASSERT_EQ(searcher.treeCount(), 1u) << log;
  // The tree holds the block as it was when the build began, all of it and nothing else.
  const std::size_t at = log.find(" ms, cloud size: ");
  ASSERT_NE(at, std::string::npos) << log;
  // The searched text is 17 characters long, so the number starts right after it, and stoul stops
  // at the space that follows.
  const std::size_t stored = std::stoul(log.substr(at + 17));
  EXPECT_NE(log.find(" ms, cloud size: " + std::to_string(stored) +
                     " ,after build size: " + std::to_string(stored)),
            std::string::npos)
      << log;
  // Clouds that were inserted before the build began are in it too.
  EXPECT_GE(stored, 20100u);
  // The sum equals the stored count only if no point is lost or held by two of the deepest nodes.
  // The eye passed here affects just the order.
  std::uint64_t inLeaves = 0;
  for (const auto& node : deepestNodesByDistance(cache / "tree0", {0.0f, 0.0f, 0.0f})) {
    inLeaves += node.cloud_size_;
  }
  EXPECT_EQ(inLeaves, stored);
  // Every cloud from the threshold on is in the block that took over; one more cloud sends
  // the points still waiting for insertion.
  searcher.waitForInsertions();
  searcher.AddCloud(gridCloud(201, 100, 0.1f, 60.0f, 0.0f, 5.0f));
  EXPECT_TRUE(eventually([&] {
    // With all five clouds added this is 1 + 10050 + 20100 = 30151 points.
    return searcher.currentBlockSize() == 1 + later * laterPoints + 20100;
  })) << later
      << " " << searcher.currentBlockSize();
}

TEST_F(OocSearcherDiskTest, TamperedIndexFileIsSkipped) {
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  buildOneTree();
  const auto nodes = deepestNodesByDistance(cache / "tree0", {1.0f, 1.0f, 6.0f});
  ASSERT_GE(nodes.size(), 2u);
  // The nearest node is damaged, one that the query would otherwise list. The query still succeeds
  // and lacks just that file.
  std::ofstream(nodes[0].index_path_, std::ios::trunc) << "{ not json";
  std::unordered_map<std::string, std::string> files;
  ASSERT_TRUE(searcher.QueryFiles({1.0, 1.0, 6.0}, wideView(), files));
  EXPECT_EQ(files.size(), nodes.size() - 1);
  EXPECT_EQ(files.count(nodes[0].bin_path_.filename().string()), 0u);
}

TEST_F(OocSearcherDiskTest, ClearAllDropsTreesAndNumberingRestarts) {
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  buildOneTree();
  ASSERT_EQ(searcher.treeCount(), 1u);
  searcher.ClearAll();
  searcher.waitForDiskWork();
  EXPECT_EQ(searcher.treeCount(), 0u);
  EXPECT_EQ(entries(cache), 0u);
  std::unordered_map<std::string, std::string> files;
  EXPECT_FALSE(searcher.QueryFiles({0, 0, 0}, wideView(), files));
  // A second build after the clear must get number 0 again, which also needs the old tree0 to be
  // out of the way.
  buildOneTree();
  EXPECT_EQ(searcher.treeCount(), 1u);
  EXPECT_TRUE(fs::is_regular_file(cache / "tree0" / "tree0.oct_idx"));
}

TEST_F(OocSearcherDiskTest, ClearsInARowMoveEveryEntryAsideWhileEarlierEmptyingsRun) {
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  searcher.waitForDiskWork();
  StdoutCapture capture;
  // Each clear moves its entries one by one while the emptyings of the clears before it list
  // the folder for their trash.
  for (int round = 0; round < 60; ++round) {
    for (int entry = 0; entry < 40; ++entry) {
      // The round is part of the name, so files of different rounds never collide.
      std::ofstream(cache / (std::to_string(round) + "_" + std::to_string(entry))) << "x";
    }
    // There is deliberately no wait here: up to 60 clears of 40 files overlap with emptyings still
    // under way.
    searcher.ClearAll();
  }
  searcher.waitForDiskWork();
  const std::string log = capture.stop();
  EXPECT_EQ(log.find("not moved aside"), std::string::npos) << log;
  EXPECT_EQ(log.find("not emptied"), std::string::npos) << log;
  EXPECT_EQ(entries(cache), 0u);
}

TEST_F(OocSearcherDiskTest, BuildIntoAnExistingFolderFailsCleanlyAndStillSwaps) {
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  // The emptying queued by SetCachePath has to end first, or it could take away the folder planted
  // next.
  searcher.waitForDiskWork();
  fs::create_directory(cache / "tree0");
  std::ofstream(cache / "tree0" / "mine") << "keep";
  StdoutCapture capture;
  buildOneTree();
  EXPECT_NE(capture.stop().find("not built"), std::string::npos);
  EXPECT_EQ(searcher.treeCount(), 0u);
  EXPECT_TRUE(fs::exists(cache / "tree0" / "mine"));
  // The block is swapped out even though its build failed, so at most the one triggering point is
  // left in the current block.
  EXPECT_TRUE(eventually([&] { return searcher.currentBlockSize() <= 1; }));
}

struct SpannedBuildRow {
  // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Runs after the block passed its threshold and before the build starts.
  std::function<void(BlockSearcher&, const fs::path& root)> between;
  // Points the current block holds afterwards: a dropped build swaps nothing.
  std::size_t blockAfter;
};

// The fixture is already a test class, so only the parameter interface is added to it.
class SpannedBuildTest : public OocSearcherDiskTest,
                         public ::testing::WithParamInterface<SpannedBuildRow> {};

TEST_P(SpannedBuildTest, StaleBuildIsDroppedAndWritesOnlyIntoItsOwnFolder) {
  // With an unset cache path, "" + "/tree0" would name a folder at the top of the file system. The
  // test looks there before and after the build.
  const fs::path topLevelTree = fs::path("/") / "tree0";
  ASSERT_FALSE(fs::exists(topLevelTree)) << "a leftover " << topLevelTree << " hides the fault";
  ASSERT_TRUE(searcher.SetCachePath(root.string()));
  searcher.waitForDiskWork();
  // The hook changes the cache after the build was decided on but before it runs, the moment at
  // which its folder becomes stale.
  searcher.beforeBuild = [this](BlockSearcher& s) { GetParam().between(s, root); };
  StdoutCapture capture;
  buildOneTree();
  const std::string log = capture.stop();
  EXPECT_EQ(searcher.treeCount(), 0u) << log;
  EXPECT_FALSE(fs::exists(cache / "tree0")) << log;
  EXPECT_FALSE(fs::exists(topLevelTree)) << log;
  EXPECT_NE(log.find("dropped: the cache was cleared or moved"), std::string::npos) << log;
  // Clearing empties the block itself, hence 0. Losing the cache root leaves the points in memory,
  // and as no swap happens all 20100 are still in the current block.
  EXPECT_EQ(searcher.currentBlockSize(), GetParam().blockAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SpannedBuildTest,
    ::testing::Values(SpannedBuildRow{"clear",
                                      [](BlockSearcher& s, const fs::path&) { s.ClearAll(); }, 0},
                      SpannedBuildRow{"cacheRootGone",
                                      [](BlockSearcher& s, const fs::path& root) {
                                        // The failed call unsets the cache path, and that alone
                                        // must be enough to drop the waiting build.
                                        EXPECT_FALSE(s.SetCachePath((root / "missing").string()));
                                      },
                                      20100}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravlo
