/*
 * Owns a POSIX descriptor and takes the file's length once, at opening. Bytes are reached by
 * positioned reads or, after map succeeds, through a span over the whole file.
 */
#include "pcd/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pcl::ovio {

std::optional<ReadOnlyFile> ReadOnlyFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    // close may overwrite errno, so the fstat error is kept for the caller.
    const int error = errno;
    ::close(fd);
    errno = error;
    return std::nullopt;
  }
  return ReadOnlyFile(fd, static_cast<std::uint64_t>(status.st_size));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd(other.fd), size(other.size), mapping(other.mapping) {
  // The emptied source then neither closes nor unmaps what the new object owns.
  other.fd = -1;
  other.mapping = nullptr;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (mapping) ::munmap(mapping, size);
  if (fd >= 0) ::close(fd);
}

std::int64_t ReadOnlyFile::readAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, static_cast<char*>(buffer) + done, count - done,
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // End of file gives a short count, not an error: asking for 100 bytes 30 before the end
    // returns 30.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::int64_t>(done);
}

bool ReadOnlyFile::map() {
  // mmap rejects a zero length, so an empty file succeeds unmapped and bytes() stays empty.
  if (mapping || size == 0) return true;
  void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (address == MAP_FAILED) return false;
  mapping = address;
  return true;
}

std::span<const std::uint8_t> ReadOnlyFile::bytes() const {
  if (!mapping) return {};
  return {static_cast<const std::uint8_t*>(mapping), static_cast<std::size_t>(size)};
}

}  // namespace pcl::ovio
