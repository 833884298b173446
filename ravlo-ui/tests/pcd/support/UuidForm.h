#pragma once

#include <string>

namespace ravlo::test {

// The text form of a random (version 4, RFC 4122 variant) UUID: lower-case hexadecimal in groups
// of 8, 4, 4, 4 and 12, "4" as the 15th character and one of "89ab" as the 20th.
inline bool isVersionFourUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

}  // namespace ravlo::test
