#pragma once

#include <QString>

#include "utils/DataSize.h"

namespace veyrun {

// Byte counts as texts and sizes, in powers of 1024.
class FormatterUtil {
 public:
  // "0 B" below 1 byte; otherwise bytes / 1024^n with `decimals` digits, a blank and the unit
  // of power n (B, KB, ... YB), e.g. "1.50 KB". Beyond YB the value stays in YB.
  [[nodiscard]] static QString formatBytes(double bytes, int decimals = 2);
  // DataSize::zero below 1 byte; otherwise the value in the largest unit not above it
  // (up to EiB).
  [[nodiscard]] static DataSize getSize(double bytes);
};

}  // namespace veyrun
