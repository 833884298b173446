/*
 * Creates a uniquely named folder and deletes it again with the object.
 */
#include "TempFolder.h"

#include <stdlib.h>

#include <cstdlib>
#include <system_error>

namespace veyrun::bench {

TempFolder::TempFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  path = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

}  // namespace veyrun::bench
