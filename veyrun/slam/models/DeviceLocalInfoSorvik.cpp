/*
 * Turns the locally kept record into a JSON object under its own sorvik keys, plus the work and
 * position keys that DeviceLocalInfo also uses.
 */
#include "slam/models/DeviceLocalInfoSorvik.h"

#include <QJsonArray>

namespace veyrun {

// Fixed, since the fields hold no type word.
QString DeviceLocalInfoSorvik::deviceType() const {
  return QStringLiteral("SORVIK");
}

QJsonObject DeviceLocalInfoSorvik::toMap() const {
  QJsonObject map;
  if (values.sorvikCurrentRk) {
    map.insert(QStringLiteral("sorvik_current_rk"),
               QJsonArray::fromStringList(*values.sorvikCurrentRk));
  }
  // An optional holding an empty list still writes its key, with an empty array; only an unset
  // optional leaves the key out.
  if (values.sorvikCurrentFpga) {
    map.insert(QStringLiteral("sorvik_current_fpga"),
               QJsonArray::fromStringList(*values.sorvikCurrentFpga));
  }
  if (values.sorvikCurrentMcu) {
    map.insert(QStringLiteral("sorvik_current_mcu"),
               QJsonArray::fromStringList(*values.sorvikCurrentMcu));
  }
  if (values.workTime) map.insert(QStringLiteral("work_time"), *values.workTime);
  if (values.workTurn) map.insert(QStringLiteral("work_turn"), *values.workTurn);
  if (values.sorvikFirmwareVersion) {
    map.insert(QStringLiteral("sorvik_firmware_version"), *values.sorvikFirmwareVersion);
  }
  if (values.latitude) map.insert(QStringLiteral("latitude"), *values.latitude);
  if (values.longitude) map.insert(QStringLiteral("longitude"), *values.longitude);
  return map;
}

}  // namespace veyrun
