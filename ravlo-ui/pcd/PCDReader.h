#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include "pcd/FileReader.h"

namespace pcl::ovio {

namespace detail {
// Typed points that a typed read fills straight from a body laid out like them.
struct DirectPoints;
}  // namespace detail

// Reads PCD 0.7 files in the ascii, binary and binary_compressed encodings into PCL's generic cloud
// or a typed cloud of PointXYZRGBA. Every failure is one error message through PCL's console and a
// negative result; the needed bytes are checked against the file, and against the reader's limit,
// before any body is allocated. Holds only its limit between calls, so any number of threads may
// read different files at once.
class PCDReader : public FileReader {
 public:
  static constexpr int asciiEncoding = 0;
  static constexpr int binaryEncoding = 1;
  static constexpr int compressedEncoding = 2;

  // What one read may allocate for each of the decoded body and, in a typed read, the typed
  // points. A compressed body may stand for 88 times its bytes and a typed point takes 32 bytes
  // whatever the file holds, so a small file can ask for far more than its size. The default lies
  // well above the largest node file the viewer writes (about 2.7 GiB of body).
  static constexpr std::uint64_t defaultMaxCloudBytes = std::uint64_t{16} << 30;
  void setMaxCloudBytes(std::uint64_t bytes) { maxCloudBytes = bytes; }

  // Reads header lines from stream, starting where it stands, into cloud; dataIndex is the stream
  // position of the body. Returns 0, or -1 after an error message.
  [[nodiscard]] int readHeader(std::istream& stream, pcl::PCLPointCloud2& cloud,
                               Eigen::Vector4f& origin, Eigen::Quaternionf& orientation,
                               int& pcdVersion, int& encoding, std::uint64_t& dataIndex);

  [[nodiscard]] int readHeader(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                               Eigen::Vector4f& origin, Eigen::Quaternionf& orientation,
                               int& pcdVersion, int& encoding, std::uint64_t& dataIndex,
                               int offset = 0) override;

  // Reads width x height point lines from stream into cloud, whose header is already read.
  // Returns 0, or -1 after an error message.
  [[nodiscard]] int readBodyASCII(std::istream& stream, pcl::PCLPointCloud2& cloud, int pcdVersion);

  // Copies or decompresses the body at dataIndex of file (the whole file's bytes) into cloud, whose
  // header is already read. Returns 0, or -1 after an error message.
  [[nodiscard]] int readBodyMapped(std::span<const std::uint8_t> file, pcl::PCLPointCloud2& cloud,
                                   int pcdVersion, bool compressed, std::uint64_t dataIndex);

  // The body is read at the data index that readHeader gives, which already counts offset.
  [[nodiscard]] int read(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                         Eigen::Vector4f& origin, Eigen::Quaternionf& orientation, int& pcdVersion,
                         int offset = 0) override;

  // Reads into a typed cloud, fields matched by name; the cloud's sensor origin and orientation
  // receive the VIEWPOINT. Returns what the generic read returns.
  [[nodiscard]] int read(const std::string& fileName, pcl::PointCloud<pcl::PointXYZRGBA>& cloud);

 private:
  using DirectPoints = detail::DirectPoints;

  [[nodiscard]] int readFile(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                             Eigen::Vector4f& origin, Eigen::Quaternionf& orientation,
                             int& pcdVersion, int offset, DirectPoints* direct);
  [[nodiscard]] int readBodyMapped(std::span<const std::uint8_t> file, pcl::PCLPointCloud2& cloud,
                                   int pcdVersion, bool compressed, std::uint64_t dataIndex,
                                   DirectPoints* direct);
  [[nodiscard]] int readAsciiFile(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                                  int pcdVersion, std::uint64_t dataIndex);
  [[nodiscard]] int readBinaryFile(const std::string& fileName, pcl::PCLPointCloud2& cloud,
                                   int pcdVersion, bool compressed, std::uint64_t dataIndex,
                                   DirectPoints* direct);
  [[nodiscard]] bool withinLimit(const pcl::PCLPointCloud2& cloud, bool typed) const;

  std::uint64_t maxCloudBytes = defaultMaxCloudBytes;
};

// Reads fileName into cloud, dropping the viewpoint. Returns 0, or read's negative result.
[[nodiscard]] int loadCloudFile(const std::string& fileName, pcl::PCLPointCloud2& cloud);

}  // namespace pcl::ovio
