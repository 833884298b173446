/*
 * Translates between firmware families, scanner models and the texts used for them. One table
 * supplies the store key, the cloud category and the printed name of a family, while two switches
 * map models to families and back. An unknown model is handled as pellar for firmware but gets a
 * neutral display name.
 */
#include "slam/firmware/SlamFirmwareType.h"

#include "slam/controllers/SlamDevice.h"
#include "slam/models/FlavorSlam.h"

namespace veyrun {

namespace {

struct FamilyNames {
  SlamFirmwareType type;
  // Names both the store entry and the cloud category, so changing it orphans stored releases and
  // alters the request. The name field only feeds firmwareTypeText().
  const char* key;
  const char* name;
};

// The key texts double as the cloud's category stems.
constexpr std::array<FamilyNames, 4> familyNames{{
    {SlamFirmwareType::pellar, "pellar", "pellar"},
    {SlamFirmwareType::quillon, "quillon", "quillon"},
    {SlamFirmwareType::tormund, "tormund", "tormund"},
    {SlamFirmwareType::sorvik, "sorvik", "sorvik"},
}};

const FamilyNames& namesOf(SlamFirmwareType type) {
  // The enum's value is the index, so the table's rows must follow the enum's order. at() throws
  // for a value beyond the four rows.
  return familyNames.at(static_cast<std::size_t>(type));
}

}  // namespace

QString firmwareKey(SlamFirmwareType type) {
  return QString::fromLatin1(namesOf(type).key);
}

std::optional<SlamFirmwareType> firmwareTypeOfKey(const QString& key) {
  for (const auto& names : familyNames) {
    // The match is exact and case-sensitive: "pellar" is found, "Pellar" and "pellar_firmware" are
    // not.
    if (key == QLatin1String(names.key)) return names.type;
  }
  return std::nullopt;
}

QString firmwareTypeText(SlamFirmwareType type) {
  return QStringLiteral("SlamFirmwareType.") + QString::fromLatin1(namesOf(type).name);
}

QString firmwareCategory(SlamFirmwareType type) {
  // For quillon this gives "quillon_firmware".
  return firmwareKey(type) + QStringLiteral("_firmware");
}

SlamFirmwareType firmwareTypeOf(SlamDeviceType model) {
  switch (model) {
    case SlamDeviceType::quillon:
      return SlamFirmwareType::quillon;
    case SlamDeviceType::tormund:
      return SlamFirmwareType::tormund;
    case SlamDeviceType::sorvik:
      return SlamFirmwareType::sorvik;
    case SlamDeviceType::pellar:
    case SlamDeviceType::unknown:
      // Unknown shares pellar's result, so callers always get a family.
      break;
  }
  return SlamFirmwareType::pellar;
}

// Undoes firmwareTypeOf() except for unknown, which comes back as pellar.
SlamDeviceType deviceTypeOf(SlamFirmwareType type) {
  switch (type) {
    case SlamFirmwareType::quillon:
      return SlamDeviceType::quillon;
    case SlamFirmwareType::tormund:
      return SlamDeviceType::tormund;
    case SlamFirmwareType::sorvik:
      return SlamDeviceType::sorvik;
    case SlamFirmwareType::pellar:
      break;
  }
  return SlamDeviceType::pellar;
}

SlamFirmwareType getSlamFirmwareType(const SlamDevice& device) {
  return firmwareTypeOf(device.deviceType());
}

bool isWdn47p(const std::optional<QString>& sn) {
  // Both sides are upper-cased, so case does not matter, and the id may stand anywhere in the
  // serial number. No serial number means false.
  return sn && sn->toUpper().contains(FlavorSlam::wdn47p().id.toUpper());
}

QString getSlamDeviceName(SlamDeviceType model, const std::optional<QString>& sn) {
  // Tested before the model, so a matching serial number decides the name whatever the model says.
  if (isWdn47p(sn)) return FlavorSlam::wdn47p().name;
  switch (model) {
    case SlamDeviceType::pellar:
      return FlavorSlam::pellar().name;
    case SlamDeviceType::quillon:
      return FlavorSlam::quillon().name;
    case SlamDeviceType::tormund:
      return FlavorSlam::tormund().name;
    case SlamDeviceType::sorvik:
      return FlavorSlam::sorvik().name;
    case SlamDeviceType::unknown:
      break;
  }
  return QStringLiteral("SLAM");
}

QString getSlamDeviceName(const SlamDevice& device) {
  return getSlamDeviceName(device.deviceType(), device.sn);
}

}  // namespace veyrun
