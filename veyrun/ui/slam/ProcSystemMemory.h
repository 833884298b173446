#pragma once

#include <QString>

#include "ui/slam/SystemMemory.h"

namespace veyrun {

// Linux's figures: "MemTotal" and "MemAvailable" (as free) of meminfo, and the resident set
// of the process's statm as what the app uses.
class ProcSystemMemory final : public SystemMemory {
 public:
  struct Paths {
    QString meminfo = QStringLiteral("/proc/meminfo");
    QString statm = QStringLiteral("/proc/self/statm");
  };

  ProcSystemMemory() : ProcSystemMemory(Paths{}) {}
  explicit ProcSystemMemory(Paths paths) : paths(std::move(paths)) {}
  [[nodiscard]] SystemMemoryReading read() override;

 private:
  Paths paths;
};

}  // namespace veyrun
