#pragma once

#include <optional>

namespace veyrun {

// The platform's memory figures in megabytes, each none when it cannot be read.
struct SystemMemoryReading {
  std::optional<double> usedByApp;
  std::optional<double> free;
  std::optional<double> total;
};

// Where the statistics dashboard reads memory. UI thread only.
class SystemMemory {
 public:
  virtual ~SystemMemory() = default;
  [[nodiscard]] virtual SystemMemoryReading read() = 0;
};

}  // namespace veyrun
