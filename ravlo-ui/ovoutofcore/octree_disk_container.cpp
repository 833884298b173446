/*
 * Stores one node's points as a single compressed PCD file that grows by being rewritten. The
 * constructor settles the file's path and, for an existing file, takes a first count from the
 * header. An insertion reads the old points if there are any, appends the new ones and hands the
 * whole cloud to write, so its cost grows with everything already stored.
 */
#include "ovoutofcore/octree_disk_container.h"

#include <utility>

#include <pcl/point_cloud.h>

#include "ovoutofcore/node_file_id.h"
#include "ovoutofcore/outofcore_error.h"
#include "pcd/ConsoleLog.h"
#include "pcd/PCDReader.h"
#include "pcd/PCDWriter.h"

namespace pcl::ovoutofcore {

namespace {

namespace fs = std::filesystem;

const std::string insertPrefix = "[pcl::ovoutofcore::OutofcoreOctreeDiskContainer::insertPoints] ";

// Reads the header and not the points. A failed read gives 0, which callers cannot tell from an
// empty cloud.
std::uint64_t headerPointCount(const std::string& file) {
  pcl::PCLPointCloud2 cloud;
  Eigen::Vector4f origin;
  Eigen::Quaternionf orientation;
  int version = 0;
  int encoding = 0;
  std::uint64_t dataIndex = 0;
  pcl::ovio::PCDReader reader;
  if (reader.readHeader(file, cloud, origin, orientation, version, encoding, dataIndex) != 0) {
    return 0;
  }
  // Widened before multiplying: 70000 x 70000 is 4900000000, which would wrap in 32 bits.
  return std::uint64_t{cloud.width} * cloud.height;
}

[[noreturn]] void failInsertion(const std::string& message) {
  pcl::ovio::logError(insertPrefix + message + "\n");
  throwOutofcoreException(insertPrefix + message + "\n");
}

}  // namespace

template <typename PointT>
OutofcoreOctreeDiskContainer<PointT>::OutofcoreOctreeDiskContainer(const fs::path& path) {
  const fs::file_status status = fs::status(path);
  if (status.type() == fs::file_type::not_found) {
    point_file_ = path.string();
  } else if (status.type() == fs::file_type::directory) {
    point_file_ = (path / newNodeFileId()).string();
  } else {
    point_file_ = path.string();
    stored_count_ = headerPointCount(point_file_);
  }
}

template <typename PointT>
void OutofcoreOctreeDiskContainer<PointT>::insertPoints(const AlignedPointTVector& points) {
  pcl::PointCloud<PointT> cloud;
  // A file that exists but cannot be read ends the insertion, since writing on would replace its
  // points with the new ones alone.
  if (fs::exists(point_file_)) {
    pcl::ovio::PCDReader reader;
    if (reader.read(point_file_, cloud) != 0) {
      failInsertion("Could not read " + point_file_ +
                    "; its points are kept and the new ones are not stored");
    }
  }
  cloud.insert(cloud.end(), points.begin(), points.end());
  write(cloud);
}

template <typename PointT>
void OutofcoreOctreeDiskContainer<PointT>::insertPoints(AlignedPointTVector&& points) {
  if (fs::exists(point_file_)) {
    insertPoints(std::as_const(points));
    return;
  }
  pcl::PointCloud<PointT> cloud;
  // With no old points to put in front, the caller's vector becomes the cloud's storage and is
  // left moved-from.
  cloud.points = std::move(points);
  write(cloud);
}

template <typename PointT>
void OutofcoreOctreeDiskContainer<PointT>::write(pcl::PointCloud<PointT>& cloud) const {
  // One row: an organized old file would otherwise no longer match its point count.
  cloud.width = static_cast<std::uint32_t>(cloud.size());
  cloud.height = 1;
  pcl::ovio::PCDWriter writer;
  const int written = writer.writeBinaryCompressed(point_file_, cloud);
  if (written != 0) {
    failInsertion("Could not write " + point_file_ + " (result " + std::to_string(written) + ")");
  }
}

template <typename PointT>
std::uint64_t OutofcoreOctreeDiskContainer<PointT>::storedPointCount() const {
  return headerPointCount(point_file_);
}

// The members are defined in this file, so another point type needs its own line here.
template class OutofcoreOctreeDiskContainer<pcl::PointXYZRGBA>;

}  // namespace pcl::ovoutofcore
