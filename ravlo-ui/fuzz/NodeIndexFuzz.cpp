// A node index file ("<id>_node.oct_idx") of any bytes, loaded as a tree loads its nodes: the
// record is loaded (1) or refused with PCLException, the error the tree catches; anything else
// escaping, a crash or a point file outside the node's folder is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <pcl/exceptions.h>

#include "MemoryFile.h"
#include "QuietConsole.h"
#include "ovoutofcore/outofcore_node_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ravlo::fuzz::quietConsole();
  static const ravlo::fuzz::MemoryFile file;
  file.fill(data, size);

  pcl::ovoutofcore::OutofcoreOctreeNodeMetadata record;
  try {
    const int loaded = record.loadMetadataFromPath(file.path());
    if (loaded != 1) std::abort();
    if (record.bin_path_.parent_path() != record.getDirectory()) std::abort();
  } catch (const pcl::PCLException&) {
  }
  return 0;
}
