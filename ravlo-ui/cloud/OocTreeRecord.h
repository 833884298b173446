#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>

#include "ovoutofcore/octree_base.h"

namespace ravlo {

using OocTree = pcl::ovoutofcore::OutofcoreOctreeBase<
    pcl::ovoutofcore::OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>, pcl::PointXYZRGBA>;

// One built out-of-core tree of the searcher, with the bounds of the points it was built from.
struct OocTreeRecord {
  std::atomic<bool> bBuilding{false};
  std::atomic<bool> bQuerying{false};
  std::shared_ptr<OocTree> tree;
  std::array<double, 3> bbMin{};
  std::array<double, 3> bbMax{};
  // The tree's own folder: every point file a query lists must lie inside it.
  std::filesystem::path folder;
};

}  // namespace ravlo
