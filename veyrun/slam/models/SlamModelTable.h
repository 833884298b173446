#pragma once

#include <optional>

#include <QString>

#include "slam/models/SlamSettingRepo.h"
#include "slam/models/SlamWifi.h"

namespace veyrun {

// What a scanner is known by when its model is asked for.
struct SlamIdentity {
  std::optional<QString> sn = {};
  std::optional<QString> ssid = {};
};

// The model table of the running flavour: index 0 the maker's, 1 the
// partner's, any higher the factory table.
[[nodiscard]] const SlamSettingRepo& slamConfigs();

// The shared Wi-Fi prefix lists, built from `slamConfigs` at first use. UI thread only.
[[nodiscard]] SlamWifi& slamWifiConfig();

// The model from a serial number or access-point name, on the running table.
[[nodiscard]] SlamDeviceType getSlamDeviceType(const SlamIdentity& identity);
// The same on a given table: per descriptor in table order, the serial
// pattern id + "[1-9]+" first, then the access-point pattern id + "_",
// both matched anywhere in the lower-cased text.
[[nodiscard]] SlamDeviceType getSlamDeviceType(const SlamSettingRepo& table,
                                               const SlamIdentity& identity);

}  // namespace veyrun
