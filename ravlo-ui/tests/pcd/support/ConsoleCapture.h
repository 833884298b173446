#pragma once

#include <string>

#include <gtest/gtest.h>

namespace ravlo::test {

// Collects what PCL's console printer writes to standard error (its error and warning levels)
// while it lives; colour escapes are dropped.
class ConsoleCapture {
 public:
  ConsoleCapture() { testing::internal::CaptureStderr(); }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  ~ConsoleCapture() {
    if (!taken) static_cast<void>(testing::internal::GetCapturedStderr());
  }

  // Ends the capture and gives the text.
  [[nodiscard]] std::string text() {
    if (!taken) {
      captured = withoutEscapes(testing::internal::GetCapturedStderr());
      taken = true;
    }
    return captured;
  }

 private:
  static std::string withoutEscapes(const std::string& raw) {
    std::string plain;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '\x1b') {
        while (i < raw.size() && raw[i] != 'm') ++i;
        continue;
      }
      plain += raw[i];
    }
    return plain;
  }

  bool taken = false;
  std::string captured;
};

}  // namespace ravlo::test
