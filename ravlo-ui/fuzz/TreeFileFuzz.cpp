// A tree file ("<tree>.octree") of any bytes: the record is loaded (1) with one count per depth,
// or refused with PCLException ("Parse Failure"); anything else escaping or a crash is a fault.
// The record writes itself back when it goes, which fails harmlessly beside an in-memory file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <pcl/exceptions.h>

#include "MemoryFile.h"
#include "QuietConsole.h"
#include "ovoutofcore/outofcore_base_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ravlo::fuzz::quietConsole();
  static const ravlo::fuzz::MemoryFile file;
  file.fill(data, size);

  pcl::ovoutofcore::OutofcoreOctreeBaseMetadata record;
  try {
    const int loaded = record.loadMetadataFromPath(file.path());
    if (loaded != 1) std::abort();
    // Every depth up to the tree's has its count.
    static_cast<void>(record.getLodPointCount(record.getTreeDepth()));
  } catch (const pcl::PCLException&) {
  }
  return 0;
}
