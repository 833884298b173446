#pragma once

#include <utility>
#include <vector>

#include <QString>

namespace veyrun {

// Flag names with their values, in the order a status table lists them.
using FlagMap = std::vector<std::pair<QString, bool>>;

// A scanner's reported health, of either generation: PellarErrorStatus for the first,
// SlamGen2Status for the second. A device's status stream carries it.
class SlamDeviceStatus {
 public:
  virtual ~SlamDeviceStatus() = default;

 protected:
  SlamDeviceStatus() = default;
  SlamDeviceStatus(const SlamDeviceStatus&) = default;
  SlamDeviceStatus& operator=(const SlamDeviceStatus&) = default;
};

}  // namespace veyrun
