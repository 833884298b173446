#include "pcd/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pcl::ovio {

namespace {

std::atomic<unsigned> temporaryCounter{0};

// A hidden name in the same folder, so the rename stays on one file system. The ".tmp" extension
// keeps it out of any listing by ".pcd" or ".oct_idx".
std::string temporaryNameFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + "." + std::to_string(::getpid()) + "." +
         std::to_string(temporaryCounter.fetch_add(1)) + ".tmp";
}

tl::unexpected<FileWriteError> failure(const char* operation, int error) {
  return tl::unexpected(FileWriteError{operation, error});
}

bool writeAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string FileWriteError::text() const {
  return operation + ": " + std::strerror(error);
}

tl::expected<void, FileWriteError> replaceFileContent(const std::string& path,
                                                      std::string_view content) {
  std::string temporary;
  int fd = -1;
  do {
    temporary = temporaryNameFor(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EEXIST);
  if (fd < 0) return failure("open", errno);

  // No fsync: these files live in a cache that is emptied at every start, so surviving a power cut
  // buys nothing, while a sync per file (milliseconds each) would add seconds to every tree build.
  // The rename alone keeps readers and crashes from ever seeing a part.
  const char* operation = nullptr;
  if (!writeAll(fd, content)) operation = "write";
  int error = operation ? errno : 0;
  if (::close(fd) != 0 && !operation) {
    operation = "close";
    error = errno;
  }
  if (!operation && std::rename(temporary.c_str(), path.c_str()) != 0) {
    operation = "rename";
    error = errno;
  }
  if (operation) {
    ::unlink(temporary.c_str());
    return failure(operation, error);
  }
  return {};
}

}  // namespace pcl::ovio
