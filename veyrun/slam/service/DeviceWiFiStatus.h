#pragma once

#include <optional>

#include <QString>

#include "slam/service/WpaMode.h"
#include "slam/service/WpaState.h"

namespace veyrun {

// A scanner's Wi-Fi status as its provisioning service reports it; absent fields were not
// reported.
struct DeviceWiFiStatus {
  std::optional<QString> ssid;
  std::optional<QString> bssid;
  std::optional<QString> ip;
  std::optional<QString> address;
  WpaMode mode = WpaMode::unknown;
  WpaState state = WpaState::UNKNOWN;

  bool operator==(const DeviceWiFiStatus&) const = default;
  // "DeviceWiFiStatus{ssid: ..., bssid: ..., ip: ..., address: ..., mode: ..., state: ...}",
  // "null" for an absent field.
  [[nodiscard]] QString toString() const;
};

}  // namespace veyrun
