#pragma once

#include <QString>

#include "slam/models/SlamDeviceType.h"

namespace veyrun {

// What the scanner datagram link needs of a scanner: read anew on each use, since the
// connection state and the API address change while the link runs.
class RtkLinkDevice {
 public:
  virtual ~RtkLinkDevice() = default;
  [[nodiscard]] virtual QString serial() const = 0;
  [[nodiscard]] virtual SlamDeviceType deviceType() const = 0;
  [[nodiscard]] virtual bool isConnected() const = 0;
  // The address of the scanner's API service, or its generation's default.
  [[nodiscard]] virtual QString targetAddress() const = 0;
};

}  // namespace veyrun
