#pragma once

#include <memory>

#include <QPointer>

#include "slam/src/rtk/RtkLinkDevice.h"

namespace veyrun {

class SlamDevice;

// A scanner controller as the datagram link sees it. A controller that is gone reads as a
// disconnected scanner, so the link never touches a deleted object.
class SlamRtkDevice final : public RtkLinkDevice {
 public:
  explicit SlamRtkDevice(SlamDevice& device);
  [[nodiscard]] static std::shared_ptr<RtkLinkDevice> of(SlamDevice& device);

  [[nodiscard]] QString serial() const override { return serialNumber; }
  [[nodiscard]] SlamDeviceType deviceType() const override { return model; }
  [[nodiscard]] bool isConnected() const override;
  [[nodiscard]] QString targetAddress() const override;

 private:
  QPointer<SlamDevice> device;
  QString serialNumber;
  SlamDeviceType model;
};

}  // namespace veyrun
