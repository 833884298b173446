#pragma once

#include <filesystem>

namespace pcl::ovoutofcore {

// File-system steps of the tree layout whose errors name the operation the way the out-of-core
// code reports them ("exists", "create_directory"), with the path attached.

// True when anything lies at path (links followed). Raises std::filesystem_error
// naming "exists" when the path cannot be examined for any reason other than "not found".
[[nodiscard]] bool entryExists(const std::filesystem::path& path);

// Creates path as one level. False when a folder already stands there; raises
// std::filesystem_error naming "create_directory" on any other failure.
bool createDirectoryLevel(const std::filesystem::path& path);

}  // namespace pcl::ovoutofcore
