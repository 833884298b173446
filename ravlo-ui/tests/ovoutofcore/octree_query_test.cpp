/*
 * Compares frustum queries and node centres with answers worked out from the files on disk. The
 * fixture builds one tree and walks its files into a list of nodes; a brute-force filter over that
 * list then serves as the reference. Results are compared as ordered lists, so the walk and the
 * tree must visit nodes in the same order. A plane is four numbers a, b, c, d, and its inner side
 * is where ax + by + cz + d is at least 0.
 */
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFolder.h"
#include "TreeOnDisk.h"
#include "ovoutofcore/octree_base.h"

namespace {

namespace fs = std::filesystem;
using Tree = pcl::ovoutofcore::OutofcoreOctreeBase<>;
using Planes = std::array<double, 24>;
using ravlo::test::DiskNode;
using ravlo::test::ScratchFolder;

// Each plane has a zero normal and offset 1, so its value is 1 at any point and no box is
// excluded.
const Planes everywhere{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

// The reference: a box lies outside a plane when all eight corners are on its outer side.
bool outsideAnyPlane(const Eigen::Vector3d& min, const Eigen::Vector3d& max, const Planes& planes) {
  // This test is conservative: a box that misses the frustum but is not wholly outside any single
  // plane still counts as inside.
  for (std::size_t plane = 0; plane < 6; ++plane) {
    bool allOutside = true;
    // The bits of the corner number choose between min and max for x, y and z. Corner 5, binary
    // 101, is max x, min y, max z.
    for (int corner = 0; corner < 8 && allOutside; ++corner) {
      const double x = corner & 1 ? max.x() : min.x();
      const double y = corner & 2 ? max.y() : min.y();
      const double z = corner & 4 ? max.z() : min.z();
      const double* p = &planes[plane * 4];
      // Zero counts as inside, so a box that only touches the plane is kept.
      if (p[0] * x + p[1] * y + p[2] * z + p[3] >= 0) allOutside = false;
    }
    if (allOutside) return true;
  }
  return false;
}

std::vector<std::string> bruteForceFiles(const std::vector<DiskNode>& nodes, const Planes& planes,
                                         std::uint32_t depth) {
  std::vector<std::string> files;
  for (const DiskNode& node : nodes) {
    // Nodes without points are left out, because the query is expected not to list them either.
    if (node.depth != depth || node.pointCount == 0) continue;
    if (outsideAnyPlane(node.record.bb_min_, node.record.bb_max_, planes)) continue;
    files.push_back(node.indexPath.string());
  }
  return files;
}

// One tree of clustered points over [0, 80), so that some cells stay empty and others are full.
class OctreeQueryTest : public testing::Test {
 protected:
  void SetUp() override {
    rootIndex = folder.path() / "tree0" / "tree0.oct_idx";
    tree = std::make_unique<Tree>(3, Eigen::Vector3d::Zero(), Eigen::Vector3d::Constant(80),
                                  rootIndex, "ECEF");
    // The two clusters leave the range from 30 to 50 free on every axis. Leaves are about 10 wide,
    // so whole leaves there stay empty.
    auto cloud = ravlo::test::randomCloud(20000, 0.0f, 30.0f, 2);
    const auto far = ravlo::test::randomCloud(3000, 50.0f, 80.0f, 3);
    cloud->insert(cloud->end(), far->begin(), far->end());
    // A fatal failure in SetUp skips the test body, so no test runs on a half-built tree.
    ASSERT_EQ(tree->addCloudWithLod(cloud), cloud->size());
    nodes = ravlo::test::walkTree(rootIndex);
  }

  // Members are destroyed in reverse order, so the folder, declared first, outlives the tree,
  // whose record is written once more on destruction.
  const ScratchFolder folder;
  fs::path rootIndex;
  std::unique_ptr<Tree> tree;
  std::vector<DiskNode> nodes;
};

TEST_F(OctreeQueryTest, RandomFrustumsListWhatTheFilesOnDiskShow) {
  // The fixed seed repeats the same frustums on each run, so a reported round can be reproduced.
  std::mt19937 engine(1234);
  std::uniform_real_distribution<double> inBox(0.0, 80.0);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::uniform_real_distribution<double> slack(0.0, 40.0);
  int nonEmpty = 0;
  for (int round = 0; round < 60; ++round) {
    // Six planes that keep a random point of the box on their inner side.
    const Eigen::Vector3d keep(inBox(engine), inBox(engine), inBox(engine));
    Planes planes{};
    for (std::size_t plane = 0; plane < 6; ++plane) {
      const Eigen::Vector3d n(normal(engine), normal(engine), normal(engine));
      planes[plane * 4] = n.x();
      planes[plane * 4 + 1] = n.y();
      planes[plane * 4 + 2] = n.z();
      // At the kept point the plane's value is n.keep - n.keep + slack, which is the slack itself
      // and never negative.
      planes[plane * 4 + 3] = -n.dot(keep) + slack(engine);
    }
    for (std::uint32_t depth = 0; depth <= 3; ++depth) {
      std::vector<std::string> files;
      tree->queryFrustumFiles(planes, files, depth);
      const std::vector<std::string> expected = bruteForceFiles(nodes, planes, depth);
      EXPECT_EQ(files, expected) << "round " << round << " depth " << depth;
      if (!expected.empty()) ++nonEmpty;
    }
  }
  // Guards against lists that agree only because both are empty. Depth 0 can add at most 60
  // matches in 60 rounds, so more than 60 requires hits at deeper levels too.
  EXPECT_GT(nonEmpty, 60);
}

TEST_F(OctreeQueryTest, AllContainingPlanesListEveryNodeWithPointsInOrder) {
  for (std::uint32_t depth = 0; depth <= 3; ++depth) {
    std::vector<std::string> files{"kept"};
    tree->queryFrustumFiles(everywhere, files, depth);
    std::vector<std::string> expected{"kept"};  // the list is appended to, not emptied
    for (const std::string& file : bruteForceFiles(nodes, everywhere, depth)) {
      expected.push_back(file);
    }
    EXPECT_EQ(files, expected) << "depth " << depth;
    // The "kept" entry counts as one, so more than one means that the query added something.
    EXPECT_GT(files.size(), 1u);
  }
}

TEST_F(OctreeQueryTest, BoxTouchingAPlaneFromInsideIsListed) {
  // x <= 0 only: the root's box touches the plane x = 0 from the inner side.
  Planes planes = everywhere;
  // The plane now reads -x >= 0. The corners of the root box at x = 0 give exactly 0, which still
  // counts as inside.
  planes[0] = -1;
  planes[3] = 0;
  std::vector<std::string> files;
  tree->queryFrustumFiles(planes, files, 0);
  EXPECT_EQ(files, std::vector<std::string>{rootIndex.string()});

  // At x = 0 the value is now -0.001 and it falls further as x grows, so all eight corners lie
  // outside.
  planes[3] = -0.001;  // just past the box
  files.clear();
  tree->queryFrustumFiles(planes, files, 0);
  EXPECT_TRUE(files.empty());
}

TEST_F(OctreeQueryTest, NodeWithoutItsPointFileIsNeverListed) {
  std::vector<std::string> files;
  tree->queryFrustumFiles(everywhere, files, 2);
  // The second entry is removed below, so there must be two for one to remain.
  ASSERT_GE(files.size(), 2u);
  pcl::ovoutofcore::OutofcoreOctreeNodeMetadata record;
  ASSERT_EQ(record.loadMetadataFromPath(files[1]), 1);
  // The file disappears after the build, while the tree is still open, so the query has to notice
  // the state on disk and not rely on what was inserted.
  fs::remove(record.bin_path_);

  std::vector<std::string> again;
  tree->queryFrustumFiles(everywhere, again, 2);
  files.erase(files.begin() + 1);
  EXPECT_EQ(again, files);
}

TEST_F(OctreeQueryTest, NodeCentresAreTheMidpointsOfTheNodesAtTheDepth) {
  for (const std::uint64_t depth : {0u, 1u, 2u, 3u, 5u}) {
    Tree::AlignedPointTVector centres;
    tree->collectNodeCentres(centres, depth);
    std::vector<Eigen::Vector3f> expected;
    for (const DiskNode& node : nodes) {
      // A depth below the leaves is treated as the leaf level: asking for 5 gives the nodes of
      // depth 3.
      if (node.depth == std::min<std::uint64_t>(depth, 3)) {
        // The midpoint is stored in double and the centre in float. Converting before the
        // comparison makes exact equality fair.
        expected.push_back(node.record.midpoint_.cast<float>());
      }
    }
    ASSERT_EQ(centres.size(), expected.size()) << "depth " << depth;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(centres[i].getVector3fMap(), expected[i]) << "depth " << depth << " node " << i;
      EXPECT_EQ(centres[i].data[3], 1.0f);
      // Black with full alpha, as the top byte holds the alpha value.
      EXPECT_EQ(centres[i].rgba, 0xFF000000u);
    }
  }
}

}  // namespace
