/*
 * Turns the locally kept record into a JSON object, adding a key only when its optional holds a
 * value.
 */
#include "slam/models/DeviceLocalInfo.h"

#include <QJsonArray>

namespace veyrun {

QString DeviceLocalInfo::deviceType() const {
  // The word comes from the record itself, so one class can serve several models.
  return values.deviceType;
}

QJsonObject DeviceLocalInfo::toMap() const {
  QJsonObject map;
  if (values.pellarCurrentX8) {
    map.insert(QStringLiteral("pellar_current_x8"),
               QJsonArray::fromStringList(*values.pellarCurrentX8));
  }
  if (values.pellarCurrent1126) {
    map.insert(QStringLiteral("pellar_current_1126"), *values.pellarCurrent1126);
  }
  if (values.pellarCurrentMcu) {
    map.insert(QStringLiteral("pellar_current_mcu"),
               QJsonArray::fromStringList(*values.pellarCurrentMcu));
  }
  // The test is for presence, not for a non-zero number: a stored 0 is still written, while an
  // absent value leaves no key.
  if (values.workTime) map.insert(QStringLiteral("work_time"), *values.workTime);
  if (values.workTurn) map.insert(QStringLiteral("work_turn"), *values.workTurn);
  if (values.pellarFirmwareVersion) {
    map.insert(QStringLiteral("pellar_firmware_version"), *values.pellarFirmwareVersion);
  }
  if (values.latitude) map.insert(QStringLiteral("latitude"), *values.latitude);
  if (values.longitude) map.insert(QStringLiteral("longitude"), *values.longitude);
  return map;
}

}  // namespace veyrun
