/*
 * Wraps a newly current scanner for the datagram link; null leaves the link's device as it was.
 */
#include "slam/src/rtk/RtkLinkSwitch.h"

#include "slam/controllers/SlamDevice.h"
#include "slam/src/rtk/RtkManager.h"
#include "slam/src/rtk/SlamRtkDevice.h"

namespace veyrun {

void RtkLinkSwitch::switchDevice(const SlamDevicePtr& device) {
  if (device) link.switchDevice(SlamRtkDevice::of(*device));
}

}  // namespace veyrun
