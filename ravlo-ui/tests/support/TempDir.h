#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace ravlo::testing {

// A private temporary folder of the test, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ravlo-ui-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      root = pattern;
    }
  }
  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return root; }

 private:
  std::filesystem::path root;
};

}  // namespace ravlo::testing
