/*
 * Serial number and model are copied at construction and outlast the controller, while connection
 * and address are asked of it at each call through a QPointer that turns null once it is
 * destroyed.
 */
#include "slam/src/rtk/SlamRtkDevice.h"

#include "slam/controllers/SlamDevice.h"

namespace veyrun {

SlamRtkDevice::SlamRtkDevice(SlamDevice& device)
    : device(&device), serialNumber(device.sn.value_or(QString())), model(device.deviceType()) {}

std::shared_ptr<RtkLinkDevice> SlamRtkDevice::of(SlamDevice& device) {
  return std::make_shared<SlamRtkDevice>(device);
}

bool SlamRtkDevice::isConnected() const {
  return device && device->isConnected();
}

QString SlamRtkDevice::targetAddress() const {
  return device ? device->ip() : QString();
}

}  // namespace veyrun
