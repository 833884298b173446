#pragma once

#include <QJsonObject>
#include <QString>

#include "slam/models/JsonReader.h"

namespace veyrun {

// A JSON-RPC notification of a scanner: its method and named parameters.
struct DeviceNotification {
  QString method;
  QJsonObject params;

  // {"method": text, "params": object}; both required.
  [[nodiscard]] static RecordResult<DeviceNotification> fromJson(const QJsonObject& json);
  [[nodiscard]] QJsonObject toJson() const;
  // "DeviceNotification{method: ..., data: ...}"
  [[nodiscard]] QString toString() const;

  bool operator==(const DeviceNotification&) const = default;
};

}  // namespace veyrun
