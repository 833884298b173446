/*
 * Maps the client and scanner enumerations to their exact spellings and a scanner model to its
 * publisher kind. The switches have no default, so compiler warnings can point out a newly added
 * member.
 */
#include "slam/helper/MqttClientType.h"

namespace veyrun {

QString mqttClientTypeName(MqttClientType type) {
  switch (type) {
    case MqttClientType::VEYRUN:
      return QStringLiteral("VEYRUN");
    case MqttClientType::PELLAR:
      return QStringLiteral("PELLAR");
    case MqttClientType::QUILLON:
      return QStringLiteral("QUILLON");
    case MqttClientType::TORMUND:
      return QStringLiteral("TORMUND");
    case MqttClientType::SORVIK:
      return QStringLiteral("SORVIK");
  }
  // Reached only by a value outside the enumeration, which gives a null string.
  return {};
}

MqttClientType mqttClientTypeFor(SlamDeviceType model) {
  switch (model) {
    case SlamDeviceType::quillon:
      return MqttClientType::QUILLON;
    case SlamDeviceType::tormund:
      return MqttClientType::TORMUND;
    case SlamDeviceType::sorvik:
      return MqttClientType::SORVIK;
    // Both leave the switch for the shared PELLAR fallback, so an unknown model still gets a
    // usable kind. VEYRUN is never returned here.
    case SlamDeviceType::pellar:
    case SlamDeviceType::unknown:
      break;
  }
  return MqttClientType::PELLAR;
}

QString slamDeviceTypeName(SlamDeviceType model) {
  switch (model) {
    case SlamDeviceType::pellar:
      return QStringLiteral("pellar");
    case SlamDeviceType::quillon:
      return QStringLiteral("quillon");
    case SlamDeviceType::tormund:
      return QStringLiteral("tormund");
    case SlamDeviceType::sorvik:
      return QStringLiteral("sorvik");
    case SlamDeviceType::unknown:
      break;
  }
  return QStringLiteral("unknown");
}

}  // namespace veyrun
