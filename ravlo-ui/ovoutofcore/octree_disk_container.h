#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <Eigen/StdVector>

namespace pcl::ovoutofcore {

// The point file of one out-of-core node: a PCD file (x, y, z, rgba; binary_compressed) that this
// object reads and rewrites whole, keeping no points in memory between calls. No lock of its own:
// writes happen under the exclusive side of the tree's lock, counts under its shared side.
template <typename PointT = pcl::PointXYZRGBA>
class OutofcoreOctreeDiskContainer {
 public:
  using AlignedPointTVector = std::vector<PointT, Eigen::aligned_allocator<PointT>>;

  // path names the node's point file, which need not exist yet; for an existing folder the file is
  // a fresh node file id inside it. An existing file's points are counted from its header. Raises
  // the file system's "status" error when the path cannot be examined.
  explicit OutofcoreOctreeDiskContainer(const std::filesystem::path& path);

  // The points the file held when this object was made.
  [[nodiscard]] bool isEmpty() const { return stored_count_ == 0; }
  [[nodiscard]] std::uint64_t pointCount() const { return stored_count_; }

  // Rewrites the file as its old points followed by points, replacing it in one step. Raises
  // PCLException after an error line when the existing file cannot be read or the new one cannot
  // be written (pcl::IOException from the writer); the old file then stays as it was.
  void insertPoints(const AlignedPointTVector& points);
  // The same; points that start a new file are written from where they are, without a copy.
  void insertPoints(AlignedPointTVector&& points);

  // width x height from the file's header, read afresh; 0 when the file is missing (the reader logs
  // it) or its header is unreadable.
  [[nodiscard]] std::uint64_t storedPointCount() const;

 private:
  void write(pcl::PointCloud<PointT>& cloud) const;

  std::string point_file_;
  std::uint64_t stored_count_ = 0;
};

extern template class OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>;

}  // namespace pcl::ovoutofcore
