#pragma once

#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace pcl::ovio {

// Why a file could not be replaced: the failing system call and its errno.
struct FileWriteError {
  std::string operation;
  int error = 0;

  [[nodiscard]] std::string text() const;  // "open: No such file or directory"
};

// Replaces the file at path by content in one step: the bytes go to a new file beside it, which is
// then renamed over the old name. A reader sees the old file or the new one, never a part, and on
// any failure the old file stays as it was and the new one is removed.
[[nodiscard]] tl::expected<void, FileWriteError> replaceFileContent(const std::string& path,
                                                                    std::string_view content);

}  // namespace pcl::ovio
