#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace veyrun::plugins {

// The text "getPlatformVersion" answers with.
class PlatformVersion {
 public:
  // Whether the running system is at least major.minor.
  using IsAtLeast = std::function<bool(unsigned major, unsigned minor)>;

  // This system's text: "Linux " and the kernel's major.minor version.
  [[nodiscard]] static std::string current();
  // "Linux " and major.minor from a kernel release such as "6.1.0-18-amd64";
  // nothing after the blank when the release does not start with them.
  [[nodiscard]] static std::string linuxText(std::string_view kernelRelease);
  // "Windows " and the class of the running version: "10+", "8", "7" or nothing.
  [[nodiscard]] static std::string windowsText(const IsAtLeast& isAtLeast);
};

}  // namespace veyrun::plugins
