#include "ViewerLog.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

namespace ravlo {

void logLine(std::string_view message) {
  static std::mutex mutex;
  std::string line(message);
  line.push_back('\n');
  const std::lock_guard lock(mutex);
  // Unbuffered so that lines from several threads never interleave within a line.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace ravlo
