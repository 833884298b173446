#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <pcl/io/pcd_io.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include "ovoutofcore/outofcore_node_data.h"

namespace ravlo::test {

namespace fs = std::filesystem;

using Cloud = pcl::PointCloud<pcl::PointXYZRGBA>;

// A node as the files on disk show it, read without the tree's code: the index file found by its
// extension, the point count from PCL's own header reader.
struct DiskNode {
  fs::path folder;  // relative to the tree folder: "", "3", "3/5", ...
  fs::path indexPath;
  std::size_t depth = 0;
  pcl::ovoutofcore::OutofcoreOctreeNodeMetadata record;
  std::uint64_t pointCount = 0;  // 0 when the point file is missing
};

inline std::uint64_t pclPointCount(const fs::path& file) {
  if (!fs::exists(file)) return 0;
  pcl::PCLPointCloud2 header;
  pcl::PCDReader reader;
  Eigen::Vector4f origin;
  Eigen::Quaternionf orientation;
  int version = 0;
  int type = 0;
  unsigned int offset = 0;
  if (reader.readHeader(file.string(), header, origin, orientation, version, type, offset) != 0)
    return 0;
  return std::uint64_t{header.width} * header.height;
}

namespace detail {

inline void walk(const fs::path& treeFolder, const fs::path& relative, std::size_t depth,
                 const fs::path& indexPath, std::vector<DiskNode>& out) {
  DiskNode node;
  node.folder = relative;
  node.indexPath = indexPath;
  node.depth = depth;
  if (node.record.loadMetadataFromPath(indexPath) != 1) return;
  node.pointCount = pclPointCount(node.record.bin_path_);
  out.push_back(node);
  for (int octant = 0; octant < 8; ++octant) {
    const fs::path childRelative = relative / std::to_string(octant);
    const fs::path childFolder = treeFolder / childRelative;
    if (!fs::is_directory(childFolder)) continue;
    for (const auto& entry : fs::directory_iterator(childFolder)) {
      if (entry.path().extension() == ".oct_idx") {
        walk(treeFolder, childRelative, depth + 1, entry.path(), out);
        break;
      }
    }
  }
}

}  // namespace detail

// Every node below the root index file, depth first with octants in ascending order.
inline std::vector<DiskNode> walkTree(const fs::path& rootIndex) {
  std::vector<DiskNode> nodes;
  detail::walk(rootIndex.parent_path(), fs::path(), 0, rootIndex, nodes);
  return nodes;
}

// Points spread over [low, high) on every axis from a fixed seed, so runs repeat.
inline Cloud::Ptr randomCloud(std::size_t count, float low, float high, unsigned seed) {
  auto cloud = std::make_shared<Cloud>();
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> coordinate(low, high);
  for (std::size_t i = 0; i < count; ++i) {
    pcl::PointXYZRGBA point;
    point.x = coordinate(engine);
    point.y = coordinate(engine);
    point.z = coordinate(engine);
    point.rgba = 0xFF000000u | static_cast<std::uint32_t>(i & 0xFFFFFF);
    cloud->push_back(point);
  }
  return cloud;
}

inline pcl::PointXYZRGBA pointAt(float x, float y, float z) {
  pcl::PointXYZRGBA point;
  point.x = x;
  point.y = y;
  point.z = z;
  point.rgba = 0xFF000000u;
  return point;
}

// The points of a PCD file as PCL reads them; empty when the file is missing.
inline Cloud loadPoints(const fs::path& file) {
  Cloud cloud;
  if (fs::exists(file)) pcl::io::loadPCDFile(file.string(), cloud);
  return cloud;
}

}  // namespace ravlo::test
