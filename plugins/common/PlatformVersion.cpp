/*
 * Builds the platform text from a kernel release string or from a version check, and falls back to
 * the system's name with its trailing blank when no version can be told.
 */
#include "PlatformVersion.h"

#include <sys/utsname.h>

#include <cctype>

namespace veyrun::plugins {
namespace {

// The leading run of digits of `text` from `offset`; empty when there is none.
std::string_view digitsAt(std::string_view text, std::size_t offset) {
  std::size_t end = offset;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  return text.substr(offset, end - offset);
}

}  // namespace

std::string PlatformVersion::current() {
  utsname system{};
  if (uname(&system) != 0) return linuxText({});
  return linuxText(system.release);
}

std::string PlatformVersion::linuxText(std::string_view kernelRelease) {
  std::string text = "Linux ";
  const auto major = digitsAt(kernelRelease, 0);
  // "6" has no dot after the digits and "custom-6.1" has no leading digits, so both end here. The
  // size test keeps the index in range.
  if (major.empty() || major.size() >= kernelRelease.size() || kernelRelease[major.size()] != '.') {
    return text;
  }
  const auto minor = digitsAt(kernelRelease, major.size() + 1);
  if (minor.empty()) return text;
  return text.append(major).append(".").append(minor);
}

std::string PlatformVersion::windowsText(const IsAtLeast& isAtLeast) {
  std::string text = "Windows ";
  // Newest first, because a newer system also passes the lower checks: 6.3 fails 10.0, passes 6.2
  // and gives "8".
  if (isAtLeast(10, 0)) return text + "10+";
  if (isAtLeast(6, 2)) return text + "8";
  if (isAtLeast(6, 1)) return text + "7";
  return text;
}

}  // namespace veyrun::plugins
