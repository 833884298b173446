#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include <QString>

namespace streamhop::fuzz {

// The input as a file in memory, for readers that take a path: nothing reaches the disk.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* data, std::size_t size)
      : descriptor(::memfd_create("fuzz-input", MFD_CLOEXEC)) {
    std::size_t done = 0;
    while (descriptor >= 0 && done < size) {
      const ssize_t n = ::write(descriptor, data + done, size - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
  }
  ~MemoryFile() {
    if (descriptor >= 0) ::close(descriptor);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  [[nodiscard]] QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(descriptor); }

 private:
  int descriptor;
};

}  // namespace streamhop::fuzz
