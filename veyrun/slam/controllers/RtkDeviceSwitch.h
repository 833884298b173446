#pragma once

#include "slam/controllers/SlamDeviceStore.h"

namespace veyrun {

// The RTK integration as the scanner checks see it: it follows the scanner the user opened.
// UI thread only.
class RtkDeviceSwitch {
 public:
  virtual ~RtkDeviceSwitch() = default;
  // The device is now the RTK integration's scanner.
  virtual void switchDevice(const SlamDevicePtr& device) = 0;

 protected:
  RtkDeviceSwitch() = default;
  RtkDeviceSwitch(const RtkDeviceSwitch&) = default;
  RtkDeviceSwitch& operator=(const RtkDeviceSwitch&) = default;
};

}  // namespace veyrun
