#include "ovoutofcore/octree_base_node.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <pcl/console/print.h>
#include <pcl/exceptions.h>

#include "BuildPath.h"
#include "ChildProcess.h"
#include "ConsoleCapture.h"
#include "ScratchFolder.h"
#include "TreeOnDisk.h"
#include "UuidForm.h"
#include "ovoutofcore/node_sampling.h"
#include "ovoutofcore/octree_base.h"

namespace {

namespace fs = std::filesystem;
using Tree = pcl::ovoutofcore::OutofcoreOctreeBase<>;
using Node = Tree::Node;
using ravlo::test::Cloud;
using ravlo::test::ConsoleCapture;
using ravlo::test::DiskNode;
using ravlo::test::pointAt;
using ravlo::test::ScratchFolder;

class OctreeBaseNodeTest : public testing::Test {
 protected:
  // A tree whose root box is [0, 8] on every axis (the root's upper margin aside).
  std::unique_ptr<Tree> makeTree(const std::string& name = "t") {
    return std::make_unique<Tree>(3, Eigen::Vector3d(0, 0, 0), Eigen::Vector3d(8, 8, 8),
                                  folder.path() / name / (name + ".oct_idx"), "ECEF");
  }

  static std::vector<fs::path> entriesOf(const fs::path& path) {
    std::vector<fs::path> entries{fs::directory_iterator(path), fs::directory_iterator()};
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  const ScratchFolder folder;
};

TEST_F(OctreeBaseNodeTest, ChildBoxesAreTheOctantsOfTheParent) {
  const auto tree = makeTree();
  Node& root = *tree->rootNode();
  Eigen::Vector3d rootMin;
  Eigen::Vector3d rootMax;
  root.boundingBox(rootMin, rootMax);
  const Eigen::Vector3d mid = (rootMin + rootMax) / 2;
  for (std::size_t octant = 0; octant < 8; ++octant) {
    root.createChild(octant);
    const Node* child = root.getChildPtr(octant);
    ASSERT_NE(child, nullptr) << octant;
    Eigen::Vector3d min;
    Eigen::Vector3d max;
    child->boundingBox(min, max);
    for (int axis = 0; axis < 3; ++axis) {
      const bool upper = (octant >> axis) & 1u;
      EXPECT_DOUBLE_EQ(min[axis], upper ? mid[axis] : rootMin[axis]) << octant << " axis " << axis;
      EXPECT_DOUBLE_EQ(max[axis], upper ? rootMax[axis] : mid[axis]) << octant << " axis " << axis;
    }
    EXPECT_EQ(child->depth(), 1u);
    EXPECT_EQ(child->metadata().getDirectory(),
              tree->rootNode()->metadata().getDirectory() / std::to_string(octant));
  }
  EXPECT_EQ(root.childCount(), 8u);
  EXPECT_EQ(root.loadedChildCount(), 8u);

  // Octant 5 of [0, 8] (the root's tiny upper margin aside) is x [4, 8], y [0, 4], z [4, 8].
  Eigen::Vector3d min;
  Eigen::Vector3d max;
  root.getChildPtr(5)->boundingBox(min, max);
  EXPECT_NEAR(min.x(), 4, 1e-7);
  EXPECT_NEAR(min.y(), 0, 1e-7);
  EXPECT_NEAR(max.y(), 4, 1e-7);
  EXPECT_NEAR(max.z(), 8, 1e-7);
}

TEST_F(OctreeBaseNodeTest, NewChildFolderHoldsOnlyItsIndexFile) {
  const auto tree = makeTree();
  tree->rootNode()->createChild(3);
  const std::vector<fs::path> entries = entriesOf(folder.path() / "t" / "3");
  ASSERT_EQ(entries.size(), 1u);
  const std::string name = entries[0].filename().string();
  EXPECT_TRUE(ravlo::test::isVersionFourUuid(name.substr(0, 36))) << name;
  EXPECT_EQ(name.substr(36), "_node.oct_idx");
  EXPECT_EQ(tree->rootNode()->getChildPtr(3)->metadata().index_path_, entries[0]);

  // Index and point file get two different ids.
  const std::string pointName =
      tree->rootNode()->getChildPtr(3)->metadata().bin_path_.filename().string();
  EXPECT_NE(pointName.substr(0, 36), name.substr(0, 36));
  EXPECT_EQ(pointName.substr(36), "_node.pcd");
}

TEST_F(OctreeBaseNodeTest, SecondChildInTheSameOctantIsRefused) {
  const auto tree = makeTree();
  Node& root = *tree->rootNode();
  root.createChild(3);
  const Node* first = root.getChildPtr(3);
  ConsoleCapture console;
  root.createChild(3);
  EXPECT_NE(console.text().find("[pcl::outofcore::OutofcoreOctreeBaseNode::createChild] Not "
                                "allowed to create a 9th child of " +
                                root.metadata().index_path_.string()),
            std::string::npos);
  EXPECT_EQ(root.getChildPtr(3), first);
  EXPECT_EQ(entriesOf(folder.path() / "t" / "3").size(), 1u);
}

TEST_F(OctreeBaseNodeTest, ChildWithoutParentIsRefused) {
  ConsoleCapture console;
  try {
    Node orphan(Eigen::Vector3d::Zero(), Eigen::Vector3d::Ones(), (folder.path() / "x").string(),
                nullptr);
    FAIL() << "no exception";
  } catch (const pcl::PCLException& error) {
    EXPECT_NE(
        std::string(error.what())
            .find("[pcl::outofcore::OutofcoreOctreeBaseNode] Outofcore Exception: Bad parent"),
        std::string::npos);
  }
  EXPECT_NE(console.text().find("[pc::outofcore::OutofcoreOctreeBaseNode] Super is null - don't "
                                "make a root node this way!"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(folder.path() / "x"));
}

TEST_F(OctreeBaseNodeTest, DeepCopyIsNotImplemented) {
  const auto tree = makeTree();
  EXPECT_THROW(static_cast<void>(tree->rootNode()->deepCopy()), pcl::PCLException);
}

TEST_F(OctreeBaseNodeTest, NodeTypeFollowsTheChildFoldersOnDisk) {
  const auto tree = makeTree();
  Node& root = *tree->rootNode();
  EXPECT_EQ(root.nodeType(), pcl::octree::LEAF_NODE);
  root.createChild(1);
  root.createChild(6);
  EXPECT_EQ(root.nodeType(), pcl::octree::BRANCH_NODE);
  EXPECT_EQ(root.getNodeType(), pcl::octree::BRANCH_NODE);
  fs::remove_all(folder.path() / "t" / "1");
  fs::remove_all(folder.path() / "t" / "6");
  EXPECT_EQ(root.nodeType(), pcl::octree::LEAF_NODE);
  EXPECT_EQ(root.loadedChildCount(), 2u);
}

TEST_F(OctreeBaseNodeTest, ChildFolderThatCannotBeExaminedRaisesTheExistsError) {
  const auto tree = makeTree();
  const fs::path base = folder.path() / "t";
  fs::create_symlink("4", base / "3");
  fs::create_symlink("3", base / "4");
  try {
    static_cast<void>(tree->rootNode()->childCount());
    FAIL() << "no exception";
  } catch (const fs::filesystem_error& error) {
    EXPECT_NE(std::string(error.what()).find("exists"), std::string::npos) << error.what();
  }
}

struct BoxCase {
  std::string name;
  Eigen::Vector3f point;
  bool contains;
};

class NodeBoxTest : public testing::TestWithParam<BoxCase> {};

// A node of [0, 4) on every axis: the lower corner inside, the upper corner outside.
TEST_P(NodeBoxTest, ContainsPointIsHalfOpen) {
  const pcl::PointXYZRGBA point =
      pointAt(GetParam().point.x(), GetParam().point.y(), GetParam().point.z());
  EXPECT_EQ(Node::pointInBox(Eigen::Vector3d::Zero(), Eigen::Vector3d::Constant(4), point),
            GetParam().contains);
}

INSTANTIATE_TEST_SUITE_P(Points, NodeBoxTest,
                         testing::Values(BoxCase{"lowerCorner", {0, 0, 0}, true},
                                         BoxCase{"inside", {1, 3.9f, 2}, true},
                                         BoxCase{"upperX", {4, 1, 1}, false},
                                         BoxCase{"upperZ", {1, 1, 4}, false},
                                         BoxCase{"belowY", {1, -0.001f, 1}, false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(OctreeBaseNodeTest, BoxQueriesAreClosed) {
  const auto tree = makeTree();
  const Node child(Eigen::Vector3d::Zero(), Eigen::Vector3d::Constant(4),
                   (folder.path() / "t" / "0").string(), tree->rootNode());
  const Eigen::Vector3d four = Eigen::Vector3d::Constant(4);
  // A query box that only touches the child's upper corner still meets it.
  EXPECT_TRUE(child.intersectsBox(four, Eigen::Vector3d::Constant(6)));
  EXPECT_FALSE(child.intersectsBox(Eigen::Vector3d::Constant(4.001), Eigen::Vector3d::Constant(6)));
  EXPECT_TRUE(child.intersectsBox(Eigen::Vector3d::Constant(-1), Eigen::Vector3d::Constant(9)));
  EXPECT_TRUE(child.insideBox(Eigen::Vector3d::Zero(), four));
  EXPECT_FALSE(child.insideBox(Eigen::Vector3d::Zero(), Eigen::Vector3d::Constant(3.999)));
  EXPECT_FALSE(child.containsPoint(pointAt(4, 4, 4)));
}

TEST_F(OctreeBaseNodeTest, EmptyInsertionWritesNothing) {
  const auto tree = makeTree();
  const fs::path index = tree->rootNode()->metadata().index_path_;
  fs::remove(index);
  EXPECT_EQ(tree->addCloudWithLod(std::make_shared<Cloud>()), 0u);
  EXPECT_FALSE(fs::exists(index));
  EXPECT_EQ(entriesOf(folder.path() / "t").size(), 1u);  // the tree file alone
}

TEST_F(OctreeBaseNodeTest, PointOnTheMidPlanesGoesToTheUpperOctants) {
  const auto tree = makeTree();
  // A box whose midpoint (4, 4, 4) a float holds exactly.
  Node node(Eigen::Vector3d::Zero(), Eigen::Vector3d::Constant(8),
            (folder.path() / "t" / "0").string(), tree->rootNode());
  std::vector<Tree::AlignedPointTVector> lists;
  node.splitIntoOctants({pointAt(4, 1, 4), pointAt(3.999f, 4, 0), pointAt(8, 8, 8)}, lists, false);
  ASSERT_EQ(lists.size(), 8u);
  ASSERT_EQ(lists[5].size(), 1u);  // upper x and z, lower y
  ASSERT_EQ(lists[2].size(), 1u);  // upper y only
  EXPECT_EQ(lists[7].size(), 0u);  // (8, 8, 8) lies outside the half-open box
  node.splitIntoOctants({pointAt(8, 8, 8)}, lists, true);
  EXPECT_EQ(lists[7].size(), 1u);  // unless the check is skipped
}

// Every inner node keeps floor(m * 0.125^(3 - depth)) of the m points inside it, drawn from those
// points; every leaf keeps all of its points.
TEST_F(OctreeBaseNodeTest, SamplesAreTheLevelFractionOfWhatPassedThrough) {
  const auto tree = makeTree();
  const auto cloud = ravlo::test::randomCloud(30000, 0.0f, 8.0f, 21);
  ASSERT_EQ(tree->addCloudWithLod(cloud), cloud->size());

  for (const DiskNode& node : ravlo::test::walkTree(tree->rootNode()->metadata().index_path_)) {
    std::set<std::tuple<float, float, float>> inside;
    std::uint64_t m = 0;
    for (const auto& p : cloud->points) {
      if (Node::pointInBox(node.record.bb_min_, node.record.bb_max_, p)) {
        inside.emplace(p.x, p.y, p.z);
        ++m;
      }
    }
    const double fraction = std::pow(0.125, 3.0 - static_cast<double>(node.depth));
    const auto expected = static_cast<std::uint64_t>(static_cast<double>(m) * fraction);
    const Cloud stored = ravlo::test::loadPoints(node.record.bin_path_);
    if (expected > 0) {
      EXPECT_EQ(stored.size(), expected) << node.folder;
    }
    EXPECT_EQ(node.record.cloud_size_, stored.size()) << node.folder;
    for (const auto& p : stored.points) {
      EXPECT_TRUE(inside.count({p.x, p.y, p.z})) << node.folder << " holds a foreign point";
    }
  }
}

TEST_F(OctreeBaseNodeTest, SmallInputStillLeavesAFewCoarsePoints) {
  // 100 points: at the root 100/512 rounds to none, so each is kept with probability 1/512, and
  // a depth-2 node with m >= 8 points keeps floor(m/8) drawn with replacement.
  const auto tree = makeTree();
  const auto cloud = ravlo::test::randomCloud(100, 0.0f, 8.0f, 5);
  ASSERT_EQ(tree->addCloudWithLod(cloud), 100u);
  EXPECT_LE(tree->treeMetadata().getLodPointCount(0), 5u);
  EXPECT_EQ(tree->treeMetadata().getLodPointCount(3), 100u);
}

TEST_F(OctreeBaseNodeTest, DeepestIndexCountsTheLatestInsertionOnly) {
  const auto tree = makeTree();
  auto first = std::make_shared<Cloud>();
  auto second = std::make_shared<Cloud>();
  for (int i = 0; i < 3; ++i) first->push_back(pointAt(0.1f * i, 0.1f, 0.1f));
  for (int i = 0; i < 2; ++i) second->push_back(pointAt(0.1f * i, 0.2f, 0.1f));
  ASSERT_EQ(tree->addCloudWithLod(first), 3u);
  ASSERT_EQ(tree->addCloudWithLod(second), 2u);
  const std::vector<DiskNode> nodes =
      ravlo::test::walkTree(tree->rootNode()->metadata().index_path_);
  const DiskNode& leaf = nodes.back();
  ASSERT_EQ(leaf.depth, 3u);
  EXPECT_EQ(leaf.folder, fs::path("0/0/0"));
  EXPECT_EQ(leaf.record.cloud_size_, 2u);
  EXPECT_EQ(leaf.pointCount, 5u);
}

TEST_F(OctreeBaseNodeTest, ReleasedChildrenLoadBackFromDisk) {
  const auto tree = makeTree();
  ASSERT_EQ(tree->addCloudWithLod(ravlo::test::randomCloud(3000, 0.0f, 8.0f, 9)), 3000u);
  Node& root = *tree->rootNode();
  const std::array<double, 24> everywhere{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1,
                                          0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  std::vector<std::string> before;
  tree->queryFrustumFiles(everywhere, before, 3);
  ASSERT_FALSE(before.empty());

  root.releaseChildren();
  EXPECT_EQ(root.loadedChildCount(), 0u);
  EXPECT_TRUE(root.hasPendingChildren());
  root.loadChildNodes(true);
  EXPECT_FALSE(root.hasPendingChildren());
  EXPECT_EQ(root.getChildPtr(7)->getChildPtr(7)->loadedChildCount(), 8u);

  std::vector<std::string> after;
  tree->queryFrustumFiles(everywhere, after, 3);
  EXPECT_EQ(after, before);
  // A loaded node knows its own files again.
  EXPECT_EQ(root.getChildPtr(2)->payloadSize(),
            ravlo::test::pclPointCount(root.getChildPtr(2)->metadata().bin_path_));
}

TEST_F(OctreeBaseNodeTest, ChildFolderWithoutAReadableIndexIsRefused) {
  for (const std::string& content : {std::string(), std::string("{ not json")}) {
    const auto tree = makeTree(content.empty() ? "a" : "b");
    const fs::path child = tree->rootNode()->metadata().getDirectory() / "2";
    fs::create_directory(child);
    if (!content.empty()) ravlo::test::writeBytes(child / "x_node.oct_idx", content);
    ConsoleCapture console;
    try {
      tree->rootNode()->loadChildNodes(false);
      FAIL() << "no exception";
    } catch (const pcl::PCLException& error) {
      EXPECT_NE(std::string(error.what())
                    .find("[pcl::outofcore::OutofcoreOctreeBaseNode] Outofcore: Could not find "
                          "node index"),
                std::string::npos);
    }
    EXPECT_NE(console.text().find("[pcl::outofcore::OutofcoreOctreeBaseNode] Could not find index"),
              std::string::npos);
    EXPECT_EQ(tree->rootNode()->getChildPtr(2), nullptr);
  }
}

TEST_F(OctreeBaseNodeTest, RecursiveIndexSaveRewritesTheWholeSubtree) {
  const auto tree = makeTree();
  ASSERT_EQ(tree->addCloudWithLod(ravlo::test::randomCloud(500, 0.0f, 8.0f, 4)), 500u);
  const std::vector<DiskNode> nodes =
      ravlo::test::walkTree(tree->rootNode()->metadata().index_path_);
  for (const DiskNode& node : nodes) fs::remove(node.indexPath);
  tree->rootNode()->getChildPtr(0)->saveNodeIndex(false);
  EXPECT_EQ(ravlo::test::walkTree(tree->rootNode()->metadata().index_path_).size(), 0u);
  tree->rootNode()->saveNodeIndex(true);
  const std::vector<DiskNode> again =
      ravlo::test::walkTree(tree->rootNode()->metadata().index_path_);
  ASSERT_EQ(again.size(), nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(again[i].record.cloud_size_, nodes[i].record.cloud_size_) << nodes[i].folder;
  }
}

// Two fresh processes sample alike (fixed seed); a second tree in the same process does not.
TEST_F(OctreeBaseNodeTest, FreshProcessesDrawTheSameSamples) {
  const fs::path a = folder.path() / "a";
  const fs::path b = folder.path() / "b";
  const fs::path c = folder.path() / "c";
  ASSERT_EQ(ravlo::test::runProgram({RAVLO_OCTREE_BUILD_CHILD, a.string()}), 0);
  ASSERT_EQ(ravlo::test::runProgram({RAVLO_OCTREE_BUILD_CHILD, b.string(), c.string()}), 0);

  const auto samplesOf = [](const fs::path& tree) {
    std::vector<std::pair<fs::path, std::vector<std::tuple<float, float, float>>>> samples;
    for (const DiskNode& node : ravlo::test::walkTree(tree / "tree.oct_idx")) {
      std::vector<std::tuple<float, float, float>> points;
      for (const auto& p : ravlo::test::loadPoints(node.record.bin_path_).points)
        points.emplace_back(p.x, p.y, p.z);
      samples.emplace_back(node.folder, points);
    }
    return samples;
  };
  const auto first = samplesOf(a);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(samplesOf(b), first);
  EXPECT_NE(samplesOf(c), first);
}

}  // namespace

namespace {

// Every node's folder with its points in file order, and the tree's points per depth.
struct BuiltTree {
  std::vector<std::pair<fs::path, std::vector<std::tuple<float, float, float, std::uint32_t>>>>
      nodes;
  std::vector<std::uint64_t> perDepth;
  bool operator==(const BuiltTree&) const = default;
};

BuiltTree builtTree(Tree& tree, const fs::path& rootIndex) {
  BuiltTree built;
  for (const DiskNode& node : ravlo::test::walkTree(rootIndex)) {
    std::vector<std::tuple<float, float, float, std::uint32_t>> points;
    for (const auto& p : ravlo::test::loadPoints(node.record.bin_path_).points)
      points.emplace_back(p.x, p.y, p.z, p.rgba);
    built.nodes.emplace_back(node.folder, points);
  }
  for (std::uint64_t depth = 0; depth <= 3; ++depth)
    built.perDepth.push_back(tree.treeMetadata().getLodPointCount(depth));
  return built;
}

// The point files of an insertion are written on other threads while it samples and splits: the
// tree must hold what an insertion writing each file in turn leaves, sample for sample, also when
// a second insertion adds to the files of the first.
TEST_F(OctreeBaseNodeTest, WritingNodeFilesMeanwhileLeavesTheTreeOfWritingThemInTurn) {
  const auto first = ravlo::test::randomCloud(30000, 0.0f, 8.0f, 21);
  const auto second = ravlo::test::randomCloud(5000, 0.0f, 8.0f, 22);

  pcl::ovoutofcore::nodeSamplingEngine.seed(std::mt19937::default_seed);
  const auto queued = makeTree("queued");
  queued->addCloudWithLod(first);
  queued->addCloudWithLod(second);
  const std::uint32_t queuedNext = pcl::ovoutofcore::nodeSamplingEngine();

  pcl::ovoutofcore::nodeSamplingEngine.seed(std::mt19937::default_seed);
  const auto inTurn = makeTree("inTurn");
  // The root's own insertion, outside addCloudWithLod: no write queue, each file written at once.
  inTurn->rootNode()->addDataToLeaf_and_genLOD(first->points, false);
  inTurn->rootNode()->addDataToLeaf_and_genLOD(second->points, false);
  const std::uint32_t inTurnNext = pcl::ovoutofcore::nodeSamplingEngine();

  const BuiltTree expected = builtTree(*inTurn, folder.path() / "inTurn" / "inTurn.oct_idx");
  ASSERT_GT(expected.nodes.size(), 73u);
  EXPECT_TRUE(builtTree(*queued, folder.path() / "queued" / "queued.oct_idx") == expected);
  EXPECT_EQ(queuedNext, inTurnNext);
}

}  // namespace

namespace {

// A cloud in [0, 8 scale] that reaches every branch of the insertion: a dense part, an octant so
// sparse that its nodes keep each point by chance instead of drawing, points on the planes and
// bounds of the cells below the root, points outside the root's box and points with NaN
// coordinates.
Cloud::Ptr awkwardCloud(std::size_t count, float low, unsigned seed, float scale) {
  auto cloud = std::make_shared<Cloud>();
  std::size_t sparse = 0;
  const Cloud::Ptr spread = ravlo::test::randomCloud(count, low, 8.0f, seed);
  for (const auto& point : spread->points) {
    const bool inOctantSeven = point.x >= 4 && point.y >= 4 && point.z >= 4;
    if (inOctantSeven && ++sparse > 40) continue;
    cloud->push_back(point);
  }
  for (int x = 0; x <= 8; ++x) {
    for (int y = 0; y <= 8; ++y) {
      for (int z = 0; z <= 8; z += 2) cloud->push_back(pointAt(x, y, z));
    }
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& point : {pointAt(-1, 2, 2), pointAt(9, 1, 1), pointAt(2, 8.5f, 3),
                            pointAt(nan, 1, 1), pointAt(1, nan, nan), pointAt(3, 3, 3)}) {
    cloud->push_back(point);
  }
  for (std::size_t i = 0; i < cloud->size(); ++i) {
    cloud->points[i].getVector3fMap() *= scale;
    cloud->points[i].rgba = 0xFF000000u | i;
  }
  cloud->width = static_cast<std::uint32_t>(cloud->size());
  cloud->height = 1;
  return cloud;
}

// What an insertion printed, at every level, with the names that differ between two trees
// (folders, node file ids) and the read times taken out, line by line in sorted order: the point
// files are written on several threads, so their lines interleave.
std::vector<std::string> comparableLines(std::string text, const std::string& treeName) {
  for (std::size_t at = text.find(treeName); at != std::string::npos;
       at = text.find(treeName, at)) {
    text.replace(at, treeName.size(), "TREE");
  }
  static const std::regex id("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  static const std::regex time(" in [0-9.e+-]+ ms");
  text = std::regex_replace(std::regex_replace(text, id, "ID"), time, " in T ms");
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

struct BuildCase {
  std::string name;
  // Children freed between the insertions, so the second one has to load them from disk first.
  bool releaseBeforeSecond;
  // Far enough out (2^24) the root's upper margin vanishes in the bound: the planes of the cells
  // are then floats, so points lie exactly on them and on the root's upper bound.
  float scale;
};

class AllCoresBuildTest : public OctreeBaseNodeTest, public testing::WithParamInterface<BuildCase> {
 protected:
  struct Outcome {
    BuiltTree built;
    std::vector<std::pair<fs::path, std::uint64_t>> cloudSizes;
    std::vector<std::string> lines;
    std::uint64_t stored = 0;
    std::uint32_t nextDraw = 0;
  };

  // Three insertions into a fresh tree, with the sampling engine at its fresh-process state.
  template <class Insert>
  Outcome build(const std::string& name, const Insert& insert) {
    pcl::ovoutofcore::nodeSamplingEngine.seed(std::mt19937::default_seed);
    const double edge = 8.0 * GetParam().scale;
    const auto tree =
        std::make_unique<Tree>(3, Eigen::Vector3d::Zero(), Eigen::Vector3d::Constant(edge),
                               folder.path() / name / (name + ".oct_idx"), "ECEF");
    const pcl::console::VERBOSITY_LEVEL verbosity = pcl::console::getVerbosityLevel();
    pcl::console::setVerbosityLevel(pcl::console::L_DEBUG);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome outcome;
    outcome.stored = insert(*tree, first);
    if (GetParam().releaseBeforeSecond) tree->rootNode()->releaseChildren();
    outcome.stored += insert(*tree, second);
    // Where the children were freed, the second insertion has loaded them back from disk.
    outcome.stored += insert(*tree, third);
    const std::string printed =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    pcl::console::setVerbosityLevel(verbosity);
    outcome.nextDraw = pcl::ovoutofcore::nodeSamplingEngine();
    const fs::path rootIndex = folder.path() / name / (name + ".oct_idx");
    outcome.built = builtTree(*tree, rootIndex);
    for (const DiskNode& node : ravlo::test::walkTree(rootIndex)) {
      outcome.cloudSizes.emplace_back(node.folder, node.record.cloud_size_);
    }
    outcome.lines = comparableLines(printed, (folder.path() / name).string());
    return outcome;
  }

  const Cloud::Ptr first = awkwardCloud(30000, 0.0f, 31, GetParam().scale);
  const Cloud::Ptr second = awkwardCloud(6000, 2.0f, 32, GetParam().scale);
  const Cloud::Ptr third = awkwardCloud(4000, 1.0f, 33, GetParam().scale);
};

// The build as the tree runs it (spread over the cores) against the root's own node-by-node
// insertion: every node file point for point, every counter, every index file's count, the log
// and the sampling engine's state afterwards.
TEST_P(AllCoresBuildTest, LeavesTheTreeOfTheNodeByNodeInsertion) {
  const Outcome expected = build("inTurn", [](Tree& tree, const Cloud::Ptr& cloud) {
    return tree.rootNode()->addDataToLeaf_and_genLOD(cloud->points, false);
  });
  const Outcome actual = build(
      "allCores", [](Tree& tree, const Cloud::Ptr& cloud) { return tree.addCloudWithLod(cloud); });

  ASSERT_GT(expected.built.nodes.size(), 300u);
  ASSERT_TRUE(std::any_of(expected.lines.begin(), expected.lines.end(), [](const auto& line) {
    return line.find("Adding data to the leaves") != std::string::npos;
  }));
  EXPECT_EQ(actual.stored, expected.stored);
  EXPECT_TRUE(actual.built == expected.built);
  for (std::size_t i = 0; i < std::min(actual.built.nodes.size(), expected.built.nodes.size());
       ++i) {
    ASSERT_EQ(actual.built.nodes[i], expected.built.nodes[i]) << expected.built.nodes[i].first;
  }
  EXPECT_EQ(actual.built.perDepth, expected.built.perDepth);
  EXPECT_EQ(actual.cloudSizes, expected.cloudSizes);
  EXPECT_EQ(actual.lines, expected.lines);
  EXPECT_EQ(actual.nextDraw, expected.nextDraw);
}

INSTANTIATE_TEST_SUITE_P(Insertions, AllCoresBuildTest,
                         testing::Values(BuildCase{"intoTheTreeInMemory", false, 1.0f},
                                         BuildCase{"onTheCellPlanes", false, 16777216.0f},
                                         BuildCase{"afterChildrenWereFreed", true, 1.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
