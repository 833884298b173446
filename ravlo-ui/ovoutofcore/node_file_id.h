#pragma once

#include <mutex>
#include <random>
#include <string>

namespace pcl::ovoutofcore {

// The process-wide generator of node file names (and of the disk container's sampling), seeded
// from the clock when the library loads. Hold containerRandomLock around every use.
extern std::mt19937 containerRandomEngine;
extern std::mutex containerRandomLock;

// A random version-4 UUID from containerRandomEngine in its 36-character text form, lower-case
// hexadecimal in groups of 8, 4, 4, 4 and 12. Takes containerRandomLock.
[[nodiscard]] std::string newNodeFileId();

}  // namespace pcl::ovoutofcore
