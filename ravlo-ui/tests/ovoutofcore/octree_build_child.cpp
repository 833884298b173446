// Builds one depth-3 tree from the same fixed points into each folder given, one after the other
// in this process; the node tests compare the level-of-detail samples of separate runs.
#include <exception>
#include <filesystem>
#include <iostream>

#include "TreeOnDisk.h"
#include "ovoutofcore/octree_base.h"

int main(int argc, char** argv) {
  try {
    for (int i = 1; i < argc; ++i) {
      const std::filesystem::path folder(argv[i]);
      pcl::ovoutofcore::OutofcoreOctreeBase<> tree(3, Eigen::Vector3d::Zero(),
                                                   Eigen::Vector3d::Constant(80),
                                                   folder / "tree.oct_idx", "ECEF");
      tree.addCloudWithLod(ravlo::test::randomCloud(20000, 0.0f, 80.0f, 11));
    }
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
