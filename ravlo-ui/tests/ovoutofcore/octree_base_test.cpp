/*
 * Checks the on-disk octree from its creation to a finished build, using scratch folders in place
 * of real data. The trees come from one helper, which fixes the depth at 3, so counts and layouts
 * are stated for levels 0 to 3. Results are read by several routes: the live tree, metadata
 * records that load the files again, and Python's JSON parser as an outside reader. Block scopes
 * matter here, because destroying a tree is what separates checks on the live object from checks
 * on the files it leaves behind. The last tests cover a build that fails halfway and a build that
 * competes with a reader for the tree's lock.
 */
#include "ovoutofcore/octree_base.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <pcl/exceptions.h>

#include "ChildProcess.h"
#include "ConsoleCapture.h"
#include "ScratchFolder.h"
#include "TreeOnDisk.h"
#include "UuidForm.h"
#include "ovoutofcore/outofcore_base_data.h"

namespace {

namespace fs = std::filesystem;
using Tree = pcl::ovoutofcore::OutofcoreOctreeBase<>;
using ravlo::test::ConsoleCapture;
using ravlo::test::ScratchFolder;

// The depth of 3 gives four levels, so the count lists in these tests have four entries. The
// folder that holds rootIndex must not exist yet, because the constructor creates it and throws
// when it finds one.
std::unique_ptr<Tree> makeTree(const fs::path& rootIndex, const Eigen::Vector3d& bbMin,
                               const Eigen::Vector3d& bbMax) {
  return std::make_unique<Tree>(3, bbMin, bbMax, rootIndex, "ECEF");
}

// The description PCLException carries after its place of origin ("... : description").
std::string messageOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const pcl::PCLException& error) {
    const std::string text = error.what();
    // Only the first separator counts, and its three characters are skipped: "place : Overflow
    // error" gives "Overflow error". Text without a separator comes back whole, so a comparison
    // that fails still shows it.
    const std::size_t at = text.find(" : ");
    return at == std::string::npos ? text : text.substr(at + 3);
  }
  // An ordinary string stands for the missing exception, so a body that wrongly succeeds fails the
  // caller's comparison. Exceptions of other types are not caught here and end the test.
  return "no exception";
}

// json.tool exits with 0 only after it has parsed the whole file, so the exit status is the
// verdict.
bool pythonAccepts(const fs::path& file) {
  return ravlo::test::runProgram({"python3", "-m", "json.tool", file.string()}) == 0;
}

// One interpreter for many files: starting Python once per node file would dominate the test.
bool pythonAcceptsAll(const std::vector<fs::path>& files) {
  // With -c, sys.argv[0] is "-c" itself, so the file names start at index 1. The first file that
  // does not parse raises an exception, and the nonzero exit status then fails the whole batch.
  std::vector<std::string> command{"python3", "-c",
                                   "import json, sys\n"
                                   "for name in sys.argv[1:]:\n"
                                   "    with open(name) as f: json.load(f)\n"};
  for (const fs::path& file : files) command.push_back(file.string());
  return ravlo::test::runProgram(command) == 0;
}

TEST(OctreeBaseTest, NewTreeWritesItsRootIndexAndTreeFile) {
  const ScratchFolder folder;
  const fs::path rootIndex = folder.path() / "tree0" / "tree0.oct_idx";
  {
    const auto tree = makeTree(rootIndex, {0, 0, 0}, {10, 10, 10});
    pcl::ovoutofcore::OutofcoreOctreeBaseMetadata record;
    // Reading while the tree is still alive proves that the constructor wrote the file, not the
    // cleanup at the end of the block.
    ASSERT_EQ(record.loadMetadataFromPath(folder.path() / "tree0" / "tree0.octree"), 1);
    EXPECT_EQ(record.getTreeDepth(), 3u);
    EXPECT_EQ(record.getCoordSystem(), "ECEF");
    for (std::uint64_t depth = 0; depth <= 3; ++depth)
      EXPECT_EQ(record.getLodPointCount(depth), 0u);
    // The tab after the colon belongs to the written layout, so this search is sensitive to
    // whitespace.
    EXPECT_NE(
        ravlo::test::readBytes(folder.path() / "tree0" / "tree0.octree").find("\"version\":\t3"),
        std::string::npos);
  }
  // Only the two files: the root's point file comes with its first points.
  std::vector<fs::path> entries(fs::directory_iterator(folder.path() / "tree0"),
                                fs::directory_iterator());
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_TRUE(pythonAccepts(rootIndex));
  EXPECT_TRUE(pythonAccepts(folder.path() / "tree0" / "tree0.octree"));

  pcl::ovoutofcore::OutofcoreOctreeNodeMetadata root;
  ASSERT_EQ(root.loadMetadataFromPath(rootIndex), 1);
  const std::string pointFile = root.bin_path_.filename().string();
  // A UUID takes 36 characters and the suffix 9, so the name must have 45. This has to be fatal,
  // since substr(36) below throws on a shorter name.
  ASSERT_EQ(pointFile.size(), 36u + std::string("_node.pcd").size()) << pointFile;
  EXPECT_TRUE(ravlo::test::isVersionFourUuid(pointFile.substr(0, 36))) << pointFile;
  EXPECT_EQ(pointFile.substr(36), "_node.pcd");
}

TEST(OctreeBaseTest, TreeRecordServesItsWholeInterfaceAndItsFileCarriesTheCounts) {
  const ScratchFolder folder;
  const fs::path treeFile = folder.path() / "tree0" / "tree0.octree";
  {
    const auto tree = makeTree(folder.path() / "tree0" / "tree0.oct_idx", {0, 0, 0}, {8, 8, 8});
    pcl::ovoutofcore::OutofcoreOctreeBaseMetadata& record = tree->treeMetadata();
    // The same object seen through its base class, so that the calls below go through the abstract
    // interface.
    pcl::ovoutofcore::OutofcoreAbstractMetadata& asRecord = record;
    EXPECT_EQ(record.getTreeName(), "");
    EXPECT_EQ(record.getPointTypeName(), "urp");
    EXPECT_EQ(record.copyLodPointCounts(), (std::vector<std::uint64_t>{0, 0, 0, 0}));

    // Only the entry for depth 2 changes, which gives {0, 0, 7, 0}.
    tree->incrementPointsInLOD(2, 7);
    const std::vector<std::uint64_t> copy = record.copyLodPointCounts();
    EXPECT_EQ(copy, (std::vector<std::uint64_t>{0, 0, 7, 0}));
    // lodPointCounts() hands out the record's own list, so writing through it changes the record,
    // while the copy taken earlier keeps its 0.
    record.lodPointCounts()[0] = 3;
    EXPECT_EQ(record.getLodPointCount(0), 3u);
    EXPECT_EQ(copy[0], 0u) << "a copy does not follow the record";

    std::vector<char> buffer;
    // This operation always ends in an exception here, and the buffer must come back untouched.
    EXPECT_EQ(messageOf([&] { asRecord.writeMetadataString(buffer); }), "Not implemented\n");
    EXPECT_TRUE(buffer.empty());

    record.setTreeName("hall");
    record.setPointTypeName("xyzrgba");
    // Four counts suit depth 3, and the load further down depends on that, because the reader
    // refuses a file whose list does not have depth + 1 entries.
    record.assignLodPointCounts({1, 8, 64, 512});
    asRecord.saveMetadataToDisk();
    const std::string text = ravlo::test::readBytes(treeFile);
    EXPECT_NE(text.find("\t\"name\":\t\"hall\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\"pointtype\":\t\"xyzrgba\",\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t\"numpts\":\t[1, 8, 64, 512],\n"), std::string::npos) << text;
  }
  pcl::ovoutofcore::OutofcoreOctreeBaseMetadata loaded;
  pcl::ovoutofcore::OutofcoreAbstractMetadata& asLoaded = loaded;
  ASSERT_EQ(asLoaded.loadMetadataFromPath(treeFile), 1);
  // The tree is gone by now, so these counts can only come from the file.
  EXPECT_EQ(loaded.copyLodPointCounts(), (std::vector<std::uint64_t>{1, 8, 64, 512}));
  // The reader keeps the record's own name and point type.
  EXPECT_EQ(loaded.getTreeName(), "");
  EXPECT_EQ(loaded.getPointTypeName(), "urp");
}

TEST(OctreeBaseTest, RootIndexExtensionMustBeExact) {
  // The match is on the exact extension: other capitals, an extra character, no extension and a
  // different extension are all refused.
  for (const std::string name : {"tree0.OCT_IDX", "tree0.oct_idx2", "tree0", "tree0.idx"}) {
    const ScratchFolder folder;
    const fs::path rootIndex = folder.path() / "tree0" / name;
    ConsoleCapture console;
    EXPECT_EQ(messageOf([&] {
                makeTree(rootIndex, {0, 0, 0}, {1, 1, 1});
              }),
              "[pcl::outofcore::OutofcoreOctreeBase] Bad extension. Outofcore Octrees must have a "
              "root node ending in .oct_idx\n")
        << name;
    // For "tree0" the extension is empty, so the expected text has nothing between the colon and
    // the full stop.
    EXPECT_NE(
        console.text().find("Wrong root node file extension: " + rootIndex.extension().string() +
                            ". The tree must have a root node ending in .oct_idx"),
        std::string::npos)
        << name;
    // The extension is checked before anything is created, so a refused name leaves no folder
    // behind.
    EXPECT_FALSE(fs::exists(folder.path() / "tree0")) << name;
  }
}

TEST(OctreeBaseTest, ExistingTreeFolderIsRefusedAndLeftAlone) {
  const ScratchFolder folder;
  const fs::path treeFolder = folder.path() / "tree0";
  // Being empty does not help a folder: its mere existence is enough for the refusal.
  for (const bool empty : {true, false}) {
    fs::create_directory(treeFolder);
    if (!empty) ravlo::test::writeBytes(treeFolder / "keep.txt", "old");
    ConsoleCapture console;
    EXPECT_EQ(messageOf([&] {
                makeTree(treeFolder / "tree0.oct_idx", {0, 0, 0}, {1, 1, 1});
              }),
              "[pcl::outofcore::OutofcoreOctreeBase] Directory exists; Overwriting an existing "
              "tree is not supported\n");
    EXPECT_NE(console.text().find("A dir named " + treeFolder.string() +
                                  " already exists. Overwriting an existing tree is not "
                                  "supported."),
              std::string::npos);
    std::vector<fs::path> entries{fs::directory_iterator(treeFolder), fs::directory_iterator()};
    // Nothing was added and nothing deleted: no entries in the first round, keep.txt alone in the
    // second.
    EXPECT_EQ(entries.size(), empty ? 0u : 1u);
    // The second round creates the folder anew and must not meet the one from the first.
    fs::remove_all(treeFolder);
  }
}

// The existence check does not ask what kind of entry it found, so a plain file gives the same
// refusal and keeps its contents.
TEST(OctreeBaseTest, FileWhereTheTreeFolderShouldBeIsRefusedToo) {
  const ScratchFolder folder;
  ravlo::test::writeBytes(folder.path() / "tree0", "not a folder");
  ConsoleCapture console;
  EXPECT_NE(messageOf([&] {
              makeTree(folder.path() / "tree0" / "tree0.oct_idx", {0, 0, 0}, {1, 1, 1});
            }).find("Directory exists"),
            std::string::npos);
  EXPECT_EQ(ravlo::test::readBytes(folder.path() / "tree0"), "not a folder");
}

TEST(OctreeBaseTest, MissingParentFolderRaisesTheCreateDirectoryError) {
  const ScratchFolder folder;
  // A file where a folder is expected: the folder below it cannot be made (ENOTDIR).
  ravlo::test::writeBytes(folder.path() / "cache", "file");
  try {
    makeTree(folder.path() / "cache" / "tree0" / "tree0.oct_idx", {0, 0, 0}, {1, 1, 1});
    FAIL() << "no exception";
  } catch (const fs::filesystem_error& error) {
    EXPECT_NE(std::string(error.what()).find("create_directory"), std::string::npos)
        << error.what();
  }
}

// An input box with the cube expected from it. The name becomes part of the test's name, so it may
// hold only letters, digits and underscores.
struct CubeCase {
  std::string name;
  Eigen::Vector3d min, max, cubeMin, cubeMax;
};

class CubicBoundsTest : public testing::TestWithParam<CubeCase> {};

TEST_P(CubicBoundsTest, SmallestCubeAroundTheSameCentre) {
  Eigen::Vector3d min = GetParam().min;
  Eigen::Vector3d max = GetParam().max;
  // Both corners are changed in place, which is why the parameters were copied first.
  Tree::makeCubicBounds(min, max);
  // isApprox measures the error relative to the length of the vectors, so for a corner at the
  // origin only an exact result passes.
  EXPECT_TRUE(min.isApprox(GetParam().cubeMin, 1e-12) || min == GetParam().cubeMin)
      << min.transpose();
  EXPECT_TRUE(max.isApprox(GetParam().cubeMax, 1e-12) || max == GetParam().cubeMax)
      << max.transpose();
}

// The longest side sets the size and the centre stays put. For tallZ the sides are 2, 2 and 20 and
// the centre is (2, 3, 10), so half a side is 10 and the cube runs from (-8, -7, 0) to (12, 13,
// 20). A single point has no longest side to grow to and stays a point.
INSTANTIATE_TEST_SUITE_P(
    Boxes, CubicBoundsTest,
    testing::Values(CubeCase{"cube", {0, 0, 0}, {8, 8, 8}, {0, 0, 0}, {8, 8, 8}},
                    CubeCase{"flat", {-5, -1, -2}, {5, 1, 2}, {-5, -5, -5}, {5, 5, 5}},
                    CubeCase{"tallZ", {1, 2, 0}, {3, 4, 20}, {-8, -7, 0}, {12, 13, 20}},
                    CubeCase{"point", {7, -3, 2}, {7, -3, 2}, {7, -3, 2}, {7, -3, 2}}),
    [](const auto& info) { return info.param.name; });

TEST(OctreeBaseTest, RootBoxGetsItsUpperMarginSoTheHighestPointIsInside) {
  const ScratchFolder folder;
  const auto tree = makeTree(folder.path() / "t" / "t.oct_idx", {-5, -1, -2}, {5, 1, 2});
  Eigen::Vector3d min;
  Eigen::Vector3d max;
  tree->rootNode()->boundingBox(min, max);
  EXPECT_EQ(min, Eigen::Vector3d(-5, -5, -5));
  // The box first becomes the cube from -5 to 5, and then only the upper corner moves, by
  // 0.00000001. Without that margin a point lying exactly on the upper faces would depend on how
  // the upper bound is compared.
  EXPECT_EQ(max, Eigen::Vector3d::Constant(5.00000001));
  EXPECT_TRUE(tree->rootNode()->containsPoint(ravlo::test::pointAt(5, 5, 5)));
}

// When both corners are equal the cube has no extent, and the margin on the upper corner is the
// only room the root box has. The one point must still be accepted and counted at the deepest
// level.
TEST(OctreeBaseTest, ZeroExtentTreeStillHoldsItsPoint) {
  const ScratchFolder folder;
  const fs::path rootIndex = folder.path() / "t" / "t.oct_idx";
  auto cloud = std::make_shared<ravlo::test::Cloud>();
  cloud->push_back(ravlo::test::pointAt(2, 3, 4));
  auto tree = makeTree(rootIndex, {2, 3, 4}, {2, 3, 4});
  EXPECT_EQ(tree->addCloudWithLod(cloud), 1u);
  EXPECT_EQ(tree->treeMetadata().getLodPointCount(3), 1u);
}

TEST(OctreeBaseTest, LeafCellSizeIsTheRootExtentOverTwoToTheDepth) {
  const ScratchFolder folder;
  const auto tree = makeTree(folder.path() / "t" / "t.oct_idx", {0, 0, 0}, {80, 20, 40});
  double x = 0;
  double y = 0;
  ASSERT_TRUE(tree->leafCellSize(x, y));
  // The box is made cubic first, so its longest side of 80 counts on both axes: 80 / 2^3 = 10,
  // even for y, where the given box spans only 20. The tolerance absorbs the upper margin.
  EXPECT_NEAR(x, 10.0, 1e-6);
  EXPECT_NEAR(y, 10.0, 1e-6);
}

TEST(OctreeBaseTest, LodCounterRefusesToOverflow) {
  const ScratchFolder folder;
  const auto tree = makeTree(folder.path() / "t" / "t.oct_idx", {0, 0, 0}, {1, 1, 1});
  constexpr std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
  // Passing false replaces the count instead of adding to it, which puts the counter five below
  // its limit.
  tree->treeMetadata().setLodPointCount(2, top - 5, false);

  ConsoleCapture console;
  // Adding 6 to top - 5 would wrap round to 0. The check has to come before the addition, because
  // the old count must survive the refusal.
  EXPECT_EQ(messageOf([&] { tree->incrementPointsInLOD(2, 6); }), "Overflow error");
  EXPECT_NE(console.text().find("[pcl::outofcore::OutofcoreOctreeBase::incrementPointsInLOD] "
                                "Overflow error. Too many points in depth 2 of outofcore octree "
                                "with root at " +
                                (folder.path() / "t" / "t.octree").string()),
            std::string::npos);
  EXPECT_EQ(tree->treeMetadata().getLodPointCount(2), top - 5);

  // Adding 5 lands exactly on the largest value, which is still allowed.
  tree->incrementPointsInLOD(2, 5);
  EXPECT_EQ(tree->treeMetadata().getLodPointCount(2), top);
}

// The build the searcher makes of one memory block, with every file checked by other readers.
TEST(OctreeBaseTest, BuildLeavesALayoutThatOtherReadersAccept) {
  const ScratchFolder folder;
  const fs::path rootIndex = folder.path() / "tree0" / "tree0.oct_idx";
  const auto cloud = ravlo::test::randomCloud(100000, -40.0f, 40.0f, 7);
  std::uint64_t added = 0;
  {
    const auto tree = makeTree(rootIndex, {-40, -40, -40}, {40, 40, 40});
    // The tree is destroyed at the end of this block, so everything below judges what it left on
    // disk.
    added = tree->addCloudWithLod(cloud);
  }
  EXPECT_EQ(added, cloud->size());

  pcl::ovoutofcore::OutofcoreOctreeBaseMetadata treeFile;
  ASSERT_EQ(treeFile.loadMetadataFromPath(folder.path() / "tree0" / "tree0.octree"), 1);
  EXPECT_EQ(treeFile.getTreeDepth(), 3u);
  // The deepest level keeps every point, while the levels above hold samples only.
  EXPECT_EQ(treeFile.getLodPointCount(3), added);

  const std::vector<ravlo::test::DiskNode> nodes = ravlo::test::walkTree(rootIndex);
  // 585 nodes means that every possible cell exists. With 100000 points over 512 leaves, about 195
  // fall into each, so an empty leaf is not to be expected.
  EXPECT_EQ(nodes.size(), 1u + 8u + 64u + 512u);
  std::vector<std::uint64_t> perDepth(4, 0);
  std::vector<fs::path> indexFiles{folder.path() / "tree0" / "tree0.octree"};
  for (const auto& node : nodes) {
    indexFiles.push_back(node.indexPath);
    const ravlo::test::Cloud points = ravlo::test::loadPoints(node.record.bin_path_);
    // The points are loaded and counted again, so a header that disagrees with its data shows up
    // here.
    EXPECT_EQ(points.size(), node.pointCount) << node.record.bin_path_;
    perDepth[node.depth] += points.size();
    // The index holds the size of the node's latest (here only) insertion.
    EXPECT_EQ(node.record.cloud_size_, node.pointCount) << node.indexPath;
    // The root's index keeps the name the caller chose; only the nodes below it get generated
    // names.
    if (node.depth > 0) {
      const std::string name = node.indexPath.filename().string();
      EXPECT_TRUE(ravlo::test::isVersionFourUuid(name.substr(0, 36))) << name;
      EXPECT_EQ(name.substr(36), "_node.oct_idx");
    }
  }
  EXPECT_TRUE(pythonAcceptsAll(indexFiles));
  for (std::uint64_t depth = 0; depth <= 3; ++depth) {
    // Three sources must agree at each depth: the points in the node files, the counts of the walk
    // and the counts in the tree file.
    EXPECT_EQ(perDepth[depth], treeFile.getLodPointCount(depth)) << "depth " << depth;
  }
  // Samples of 1/512, 1/64 and 1/8 of what passed through each level.
  EXPECT_NEAR(static_cast<double>(perDepth[0]), 100000.0 / 512, 2);
  EXPECT_NEAR(static_cast<double>(perDepth[1]), 100000.0 / 64, 16);
  EXPECT_NEAR(static_cast<double>(perDepth[2]), 100000.0 / 8, 128);
}

TEST(OctreeBaseTest, FailedWriteEndsTheBuildWithAnExceptionAndFreesTheLock) {
  const ScratchFolder folder;
  const fs::path rootIndex = folder.path() / "t" / "t.oct_idx";
  // The callback's result tells the failures apart: 0 is success, 1 means that the build did not
  // throw, and 2 means that the query was not finished after ten seconds.
  const int result = ravlo::test::runWithFileSizeLimit(4096, [&] {
    // A leaf of this tree is 10 / 8 = 1.25 wide, so points between 0 and 1 on each axis share one
    // leaf.
    auto tree = makeTree(rootIndex, {0, 0, 0}, {10, 10, 10});
    try {
      // All in one deepest cell, whose point file outgrows the limit.
      tree->addCloudWithLod(ravlo::test::randomCloud(20000, 0.0f, 1.0f, 3));
      return 1;
    } catch (const pcl::PCLException&) {
    }
    // A query after the failed build gets the lock at once.
    auto query = std::async(std::launch::async, [&] {
      std::vector<std::string> files;
      // Six planes with a zero normal and offset 1 exclude nothing, so the query has to visit the
      // root instead of returning early.
      tree->queryFrustumFiles(
          {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, files, 0);
    });
    return query.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? 0 : 2;
  });
  EXPECT_EQ(result, 0);
}

TEST(OctreeBaseTest, BuildWaitsForRunningQueries) {
  const ScratchFolder folder;
  auto tree = makeTree(folder.path() / "t" / "t.oct_idx", {0, 0, 0}, {10, 10, 10});
  // Holds the lock in shared mode, as a running query does. The build needs it exclusively and
  // must wait.
  std::shared_lock reader(tree->treeLock());
  auto build = std::async(std::launch::async, [&] {
    return tree->addCloudWithLod(ravlo::test::randomCloud(100, 0.0f, 10.0f, 1));
  });
  // A timeout is the wanted outcome: the build has not finished while the reader holds the lock.
  EXPECT_EQ(build.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  // The build can only go on after this, so the unlock has to come before the long wait.
  reader.unlock();
  // The bounded wait turns a stuck build into a reported failure before get() is reached, which
  // would block without limit.
  ASSERT_EQ(build.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(build.get(), 100u);
}

}  // namespace
