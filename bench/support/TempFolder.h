#pragma once

#include <filesystem>
#include <string>

namespace veyrun::bench {

// A private folder below the system's temporary folder, removed with all it holds at the end.
// Aborts when it cannot be made: a benchmark without its files has nothing to measure.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& root() const { return path; }

 private:
  std::filesystem::path path;
};

}  // namespace veyrun::bench
