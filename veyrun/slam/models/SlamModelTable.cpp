/*
 * Picks the model table of the running flavour and finds a scanner's model in it from a serial
 * number or access-point name.
 */
#include "slam/models/SlamModelTable.h"

#include <QRegularExpression>

#include "flavors/Flavor.h"
#include "slam/models/FlavorSlam.h"

namespace veyrun {

const SlamSettingRepo& slamConfigs() {
  switch (F::flavorIndex()) {
    case 0:
      return FlavorSlam::orvel();
    case 1:
      return FlavorSlam::halvern();
    default:
      return FlavorSlam::factory();
  }
}

SlamWifi& slamWifiConfig() {
  static SlamWifi wifi = SlamWifi::fromTable(slamConfigs());
  return wifi;
}

SlamDeviceType getSlamDeviceType(const SlamIdentity& identity) {
  return getSlamDeviceType(slamConfigs(), identity);
}

SlamDeviceType getSlamDeviceType(const SlamSettingRepo& table, const SlamIdentity& identity) {
  if (!identity.sn && !identity.ssid) return SlamDeviceType::unknown;
  const QString serial = identity.sn.value_or(QString()).toLower();
  const QString ssid = identity.ssid.value_or(QString()).toLower();
  // Each row is tried with both names before the next, so an access-point match in an early row
  // beats a serial match in a later one. Ids are not lowered here, so they must be lower case to
  // match.
  for (const SlamSettings& settings : table.all()) {
    const QString id = QRegularExpression::escape(settings.id);
    // With an id "ab", serial "AB12" matches but "AB012" does not, since a digit from 1 to 9 must
    // follow the id directly.
    if (QRegularExpression(id + QStringLiteral("[1-9]+")).match(serial).hasMatch()) {
      return settings.type;
    }
    if (QRegularExpression(id + QStringLiteral("_")).match(ssid).hasMatch()) return settings.type;
  }
  return SlamDeviceType::unknown;
}

}  // namespace veyrun
