#pragma once

#include <ostream>
#include <string>

#include <pcl/PCLPointCloud2.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <Eigen/Geometry>

namespace pcl::ovio {

// Writes point clouds as PCD 0.7 files with a binary_compressed body. A file is replaced in one
// step (a new file beside it renamed over the old name), so a failure leaves the old file as it
// was and a reader never sees a part. Holds nothing between calls.
class PCDWriter {
 public:
  // Writes header lines 1 to 10 (up to POINTS) for cloud. Returns 0, or -1 after an error message
  // when the fields take more bytes than point_step.
  [[nodiscard]] int generateHeaderBinaryCompressed(std::ostream& stream,
                                                   const pcl::PCLPointCloud2& cloud,
                                                   const Eigen::Vector4f& origin,
                                                   const Eigen::Quaternionf& orientation);

  // Writes the whole file to stream. Returns 0; -1 after an error (no fields, a point layout that
  // does not fit the data, LZF output too large, a failing stream); -2 when the uncompressed bytes
  // exceed 2863311530.
  [[nodiscard]] int writeBinaryCompressed(
      std::ostream& stream, const pcl::PCLPointCloud2& cloud,
      const Eigen::Vector4f& origin = Eigen::Vector4f::Zero(),
      const Eigen::Quaternionf& orientation = Eigen::Quaternionf::Identity());

  // Returns 0, or -1 after an error message when the file cannot be written. Throws
  // pcl::IOException when the stream form fails; no file is touched then.
  [[nodiscard]] int writeBinaryCompressed(
      const std::string& fileName, const pcl::PCLPointCloud2& cloud,
      const Eigen::Vector4f& origin = Eigen::Vector4f::Zero(),
      const Eigen::Quaternionf& orientation = Eigen::Quaternionf::Identity());

  // Writes the cloud's points with its sensor origin and orientation. Returns 0; -1 after a warning
  // when LZF cannot compress the points; -2 when they exceed the size limit. Throws
  // pcl::IOException when the file cannot be written.
  [[nodiscard]] int writeBinaryCompressed(const std::string& fileName,
                                          const pcl::PointCloud<pcl::PointXYZRGBA>& cloud);

  // Header lines 1 to 10 for a typed cloud. With the default nrPoints the cloud's width, height and
  // size are written; otherwise WIDTH and POINTS are nrPoints and HEIGHT is 1.
  [[nodiscard]] std::string generateTypedHeader(const pcl::PointCloud<pcl::PointXYZRGBA>& cloud,
                                                int nrPoints = 2147483647);
};

}  // namespace pcl::ovio
