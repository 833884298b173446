/*
 * Wraps two std::filesystem calls in their error_code form, so that failures leave here under a
 * fixed operation name.
 */
#include "ovoutofcore/filesystem_checks.h"

#include <system_error>

namespace pcl::ovoutofcore {

namespace fs = std::filesystem;

bool entryExists(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // This test must precede the error test: a missing path may set error as well, and would
  // otherwise raise.
  if (status.type() == fs::file_type::not_found) return false;
  if (error) throw fs::filesystem_error("exists", path, error);
  return true;
}

bool createDirectoryLevel(const fs::path& path) {
  std::error_code error;
  const bool created = fs::create_directory(path, error);
  if (error) throw fs::filesystem_error("create_directory", path, error);
  return created;
}

}  // namespace pcl::ovoutofcore
