#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace ravlo::fuzz {

// One anonymous in-memory file, refilled for each input and opened by the readers under its
// /proc name like any file on disk, so no input ever touches the disk.
class MemoryFile {
 public:
  MemoryFile() : fd(::memfd_create("ravlo-fuzz", MFD_CLOEXEC)) {
    if (fd < 0) std::abort();
    filePath = "/proc/self/fd/" + std::to_string(fd);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { ::close(fd); }

  // Makes the file hold exactly these bytes.
  void fill(const std::uint8_t* data, std::size_t size) const {
    if (::ftruncate(fd, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      const ssize_t written = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      if (written <= 0) std::abort();
      done += static_cast<std::size_t>(written);
    }
  }

  [[nodiscard]] const std::string& path() const { return filePath; }

 private:
  int fd;
  std::string filePath;
};

}  // namespace ravlo::fuzz
