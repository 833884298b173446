#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "utils/Result.h"

namespace orvel_aiot {

// One device report: the receiver's serial number and its attribute text.
struct DeviceInfo {
  QString serialNo{};
  QString deviceTypeName = QStringLiteral("KAVO100");
  QString deviceAttributeData{};

  // {"serial_no", "device_type_name", "device_attribute_data"} in that order.
  [[nodiscard]] QByteArray toJsonText() const;
};

enum class ResultError { notAnObject, badStatus };

// The device cloud's reply envelope; "status" 0 means accepted.
struct ResultData {
  int status = 0;
  std::optional<QString> message;
  QJsonValue data;

  // "status" must be an integer; "message" a text or null.
  [[nodiscard]] static veyrun::Result<ResultData, ResultError> fromJson(const QJsonValue& json);
  // A reply body: UTF-8 JSON text of such an object.
  [[nodiscard]] static veyrun::Result<ResultData, ResultError> fromBody(const QByteArray& body);
  // {"status", "message", "data"} in that order.
  [[nodiscard]] QByteArray toJsonText() const;
};

}  // namespace orvel_aiot
