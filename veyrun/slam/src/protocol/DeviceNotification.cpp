/*
 * Converts a notification to and from JSON and to a text line; one JsonReader reads both members,
 * and its finish call forms the result.
 */
#include "slam/src/protocol/DeviceNotification.h"

#include <QJsonDocument>

namespace veyrun {

RecordResult<DeviceNotification> DeviceNotification::fromJson(const QJsonObject& json) {
  JsonReader reader(json);
  DeviceNotification notification;
  notification.method = reader.text("method");
  notification.params = reader.object("params").json();
  return reader.finish(notification);
}

QJsonObject DeviceNotification::toJson() const {
  return {{"method", method}, {"params", params}};
}

QString DeviceNotification::toString() const {
  // Both values go into one arg call, so a "%1" inside the method name stays text.
  return QStringLiteral("DeviceNotification{method: %1, data: %2}")
      .arg(method, QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)));
}

}  // namespace veyrun
