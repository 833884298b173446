#pragma once

#include "slam/models/BatteryStage.h"

namespace veyrun {

// The work page values a repository writes; the work page controller implements it.
class SlamPageRepoSink {
 public:
  virtual ~SlamPageRepoSink() = default;
  virtual void setDeviceTemperature(int degrees) = 0;
  virtual void setBatteryStage(BatteryStage stage) = 0;
  virtual void setBatteryPercent(int percent) = 0;
  [[nodiscard]] virtual BatteryStage batteryStage() const = 0;
};

}  // namespace veyrun
