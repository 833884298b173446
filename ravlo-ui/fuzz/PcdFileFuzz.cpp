// A PCD file of any bytes, read as the out-of-core display set and the node containers read
// node files: header, then the ascii, binary or binary_compressed body, into typed points.
// The reader answers 0 or -1 and never crashes, throws, or hands back fewer bytes than its
// header promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include "MemoryFile.h"
#include "QuietConsole.h"
#include "pcd/PCDReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ravlo::fuzz::quietConsole();
  static const ravlo::fuzz::MemoryFile file;
  file.fill(data, size);

  pcl::ovio::PCDReader reader;
  // The fuzzer's memory limit is 2 GiB; a few kilobytes may declare gigabytes of points.
  reader.setMaxCloudBytes(std::uint64_t{256} << 20);
  pcl::PointCloud<pcl::PointXYZRGBA> cloud;
  const int result = reader.read(file.path(), cloud);
  if (result != 0 && result != -1) std::abort();
  if (result == 0 && cloud.size() != std::size_t{cloud.width} * cloud.height) std::abort();
  return 0;
}
