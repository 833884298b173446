/*
 * Gives a scanner model its text, the enum name and the value's name joined by a point.
 */
#include "slam/models/SlamDeviceType.h"

namespace veyrun {

QString slamDeviceTypeText(SlamDeviceType type) {
  switch (type) {
    case SlamDeviceType::pellar:
      return QStringLiteral("SlamDeviceType.pellar");
    case SlamDeviceType::quillon:
      return QStringLiteral("SlamDeviceType.quillon");
    case SlamDeviceType::tormund:
      return QStringLiteral("SlamDeviceType.tormund");
    case SlamDeviceType::sorvik:
      return QStringLiteral("SlamDeviceType.sorvik");
    case SlamDeviceType::unknown:
      return QStringLiteral("SlamDeviceType.unknown");
  }
  // Reached only by a value cast from outside the enumerators, which gives a null string.
  return {};
}

}  // namespace veyrun
