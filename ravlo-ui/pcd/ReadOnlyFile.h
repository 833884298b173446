#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pcl::ovio {

// A file opened read-only, with its length and, once asked for, a read-only mapping of the whole
// file. Closes and unmaps on destruction. Not shared between threads.
class ReadOnlyFile {
 public:
  // The open file, or nothing with errno telling why.
  [[nodiscard]] static std::optional<ReadOnlyFile> open(const std::string& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&&) = delete;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  [[nodiscard]] std::uint64_t length() const { return size; }

  // Reads up to count bytes at offset; the number read, or -1 with errno set.
  [[nodiscard]] std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t count) const;

  // Maps the whole file; false with errno set when the system refuses.
  [[nodiscard]] bool map();
  [[nodiscard]] std::span<const std::uint8_t> bytes() const;

 private:
  ReadOnlyFile(int fd, std::uint64_t size) : fd(fd), size(size) {}

  int fd = -1;
  std::uint64_t size = 0;
  void* mapping = nullptr;
};

}  // namespace pcl::ovio
