#pragma once

#include <QJsonObject>
#include <QString>

namespace veyrun {

// What the device-information uploader needs of a locally kept scanner record, whatever
// its generation.
class DeviceLocalInfoBase {
 public:
  virtual ~DeviceLocalInfoBase() = default;

  [[nodiscard]] virtual QString id() const = 0;
  [[nodiscard]] virtual QString sn() const = 0;
  [[nodiscard]] virtual QString deviceType() const = 0;
  // The record's attributes without id, sn and type; absent values are left out.
  [[nodiscard]] virtual QJsonObject toMap() const = 0;

 protected:
  DeviceLocalInfoBase() = default;
  DeviceLocalInfoBase(const DeviceLocalInfoBase&) = default;
  DeviceLocalInfoBase& operator=(const DeviceLocalInfoBase&) = default;
};

}  // namespace veyrun
