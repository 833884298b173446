#pragma once

#include <cstdint>
#include <string>

#include <pcl/PCLPointCloud2.h>
#include <Eigen/Geometry>

namespace pcl::ovio {

// A point-file reader into PCL's generic cloud. Readers hold nothing between calls.
class FileReader {
 public:
  FileReader() = default;
  FileReader(const FileReader&) = default;
  FileReader& operator=(const FileReader&) = default;
  virtual ~FileReader() = default;

  // Reads only the header of fileName into cloud (fields, point size, width, height) and the values
  // beside it; no body bytes are allocated. pcdVersion is 1 when a VIEWPOINT line was read;
  // encoding is 0 ascii, 1 binary, 2 binary_compressed; dataIndex is the body's byte position from
  // the start of the file; offset is where the PCD data begins in the file. Returns 0, or -1 after
  // an error message.
  [[nodiscard]] virtual int readHeader(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                                       Eigen::Vector4f& origin, Eigen::Quaternionf& orientation,
                                       int& pcdVersion, int& encoding, std::uint64_t& dataIndex,
                                       int offset = 0) = 0;

  // Reads the whole file into cloud. Returns 0, or a negative result after an error message; the
  // cloud is then not to be used.
  [[nodiscard]] virtual int read(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                                 Eigen::Vector4f& origin, Eigen::Quaternionf& orientation,
                                 int& pcdVersion, int offset = 0) = 0;
};

}  // namespace pcl::ovio
