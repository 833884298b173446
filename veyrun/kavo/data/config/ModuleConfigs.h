#pragma once

#include <QString>

#include "kavo/data/config/ConfigBase.h"

namespace kavo {

// "config_tts_enabled": announcements are on unless it holds false. Nothing writes it.
class TtsConfig final : public Configuration<TtsConfig> {
 public:
  using Configuration::Configuration;
  [[nodiscard]] bool isOn() const;
};

// "config_first_connect_device": true until the first receiver connection of the installation.
class ConnectionConfig final : public Configuration<ConnectionConfig> {
 public:
  using Configuration::Configuration;
  [[nodiscard]] bool isFirstConnect() const;
  // Only false is ever stored; stores and announces when the stored value was true.
  void setFirstConnect(bool value);
};

// The floating receiver-status window: shown ("config_show_status_window", false when absent)
// and expanded ("config_status_window_expand", true when absent).
class StatusFloatingWindowConfig final : public Configuration<StatusFloatingWindowConfig> {
 public:
  using Configuration::Configuration;
  [[nodiscard]] bool isShow() const;
  void setShow(bool value);
  [[nodiscard]] bool isExpand() const;
  void setExpand(bool value);
};

// "config_device_info.device_height": the antenna height last used, 0.0 when absent.
class DeviceInfoConfig final : public Configuration<DeviceInfoConfig> {
 public:
  using Configuration::Configuration;
  [[nodiscard]] double deviceHeight() const;
  // A value that is not a number always counts as a change.
  void setDeviceHeight(double value);
};

// "config_static_base.last_point_id": the point last used as a static base, empty when absent.
class StaticBaseConfig final : public Configuration<StaticBaseConfig> {
 public:
  using Configuration::Configuration;
  [[nodiscard]] QString lastPointId() const;
  void setLastPointId(const QString& value);
};

}  // namespace kavo
