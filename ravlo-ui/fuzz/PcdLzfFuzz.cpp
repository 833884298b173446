// The binary_compressed body of a PCD file (compressed size, uncompressed size, LZF bytes) of
// any bytes behind a fixed header of one point: the fuzzer spends every input on the LZF
// decompressor and the plane layout, as the reader does after reading a file's header. The
// reader answers 0 or -1 and never writes or allocates past what the block declares.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <pcl/PCLPointCloud2.h>

#include "QuietConsole.h"
#include "pcd/PCDReader.h"

namespace {

// One x, y, z, rgba point, so any uncompressed size of 16 bytes or more is decompressed.
const std::string header =
    "# .PCD v0.7 - Point Cloud Data file format\n"
    "VERSION 0.7\n"
    "FIELDS x y z rgba\n"
    "SIZE 4 4 4 4\n"
    "TYPE F F F U\n"
    "COUNT 1 1 1 1\n"
    "WIDTH 1\n"
    "HEIGHT 1\n"
    "VIEWPOINT 0 0 0 1 0 0 0\n"
    "POINTS 1\n"
    "DATA binary_compressed\n";

struct HeaderCloud {
  pcl::PCLPointCloud2 cloud;
  int pcdVersion = 0;
  std::uint64_t dataIndex = 0;
};

HeaderCloud readFixedHeader() {
  HeaderCloud read;
  Eigen::Vector4f origin;
  Eigen::Quaternionf orientation;
  int encoding = 0;
  std::istringstream stream(header);
  pcl::ovio::PCDReader reader;
  if (reader.readHeader(stream, read.cloud, origin, orientation, read.pcdVersion, encoding,
                        read.dataIndex) != 0 ||
      encoding != pcl::ovio::PCDReader::compressedEncoding || read.dataIndex != header.size()) {
    std::abort();
  }
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ravlo::fuzz::quietConsole();
  static const HeaderCloud fixed = readFixedHeader();

  std::vector<std::uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), data, data + size);
  pcl::PCLPointCloud2 cloud = fixed.cloud;
  pcl::ovio::PCDReader reader;
  const int result = reader.readBodyMapped(std::span<const std::uint8_t>(file), cloud,
                                           fixed.pcdVersion, true, fixed.dataIndex);
  if (result != 0 && result != -1) std::abort();
  if (result == 0 && cloud.data.size() < cloud.point_step) std::abort();
  return 0;
}
