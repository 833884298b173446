#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

namespace veyrun {

// The identifier this computer presents as the app's device.
class DeviceInfoTool {
 public:
  // MD5 of the UTF-8 host name as 32 lower-case hex digits; computed on the first call and
  // kept for the life of the process.
  [[nodiscard]] static QString getDeviceId();
  // No device information is stored on this platform: always nullopt.
  [[nodiscard]] static std::optional<QJsonObject> read();
};

}  // namespace veyrun
