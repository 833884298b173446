#pragma once

#include <QString>

namespace veyrun {

// One network a scanner has saved, under the scanner's own network number.
struct DeviceWiFiHistory {
  int index = 0;
  QString ssid;

  bool operator==(const DeviceWiFiHistory&) const = default;
  // "DeviceWiFiHistory{index: ..., ssid: ...}".
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
