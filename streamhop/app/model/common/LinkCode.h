#pragma once

#include <QString>

namespace streamhop {

// A link code is masked wherever the relay writes text; a shorter one would blank
// ordinary words and numbers of the output along with it.
inline constexpr qsizetype minLinkCodeLength = 4;

[[nodiscard]] inline bool isLongEnoughLinkCode(const QString& code) {
  return code.size() >= minLinkCodeLength;
}

}  // namespace streamhop
