/*
 * Gives a test a directory of its own for the life of one object, plus two helpers that move whole
 * files between disk and strings byte for byte.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ravlo::test {

// A private folder of one test under the system's temporary folder, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ravlo-files-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so it needs a writable buffer and root is taken from
    // pattern afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    // The error_code overload reports file-system errors without throwing, since an exception
    // leaving a destructor would end the program.
    std::filesystem::remove_all(root, ignored);
  }

  [[nodiscard]] const std::filesystem::path& path() const { return root; }
  [[nodiscard]] std::string file(std::string_view name) const { return (root / name).string(); }

 private:
  std::filesystem::path root;
};

// A file that cannot be opened reads as an empty string.
inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream stream(path, std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace ravlo::test
