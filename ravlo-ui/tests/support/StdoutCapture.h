#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace ravlo::testing {

// Captures file descriptor 1 (where the library logs) into a string while alive. A reader
// thread drains the pipe so that a chatty library never blocks on a full pipe.
class StdoutCapture {
 public:
  StdoutCapture() {
    std::fflush(stdout);
    saved = ::dup(STDOUT_FILENO);
    int fds[2] = {-1, -1};
    if (::pipe(fds) != 0) {
      return;
    }
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[1]);
    readEnd = fds[0];
    reader = std::thread([this] {
      std::array<char, 4096> chunk{};
      for (;;) {
        const ssize_t n = ::read(readEnd, chunk.data(), chunk.size());
        if (n <= 0) {
          return;
        }
        const std::lock_guard lock(mutex);
        captured.append(chunk.data(), static_cast<std::size_t>(n));
      }
    });
  }

  ~StdoutCapture() { stop(); }
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores stdout and returns everything written since construction.
  std::string stop() {
    if (saved >= 0) {
      std::fflush(stdout);
      ::dup2(saved, STDOUT_FILENO);
      ::close(saved);
      saved = -1;
      if (reader.joinable()) {
        reader.join();
      }
      ::close(readEnd);
    }
    return text();
  }

  // What has been captured so far.
  std::string text() {
    const std::lock_guard lock(mutex);
    return captured;
  }

 private:
  int saved = -1;
  int readEnd = -1;
  std::thread reader;
  std::mutex mutex;
  std::string captured;
};

}  // namespace ravlo::testing
