/*
 * Decodes a battery's safety word into flags and lists them for display or for logs. One constant
 * table ties each flag's bit to its field and its texts; decoding and both listings loop over it,
 * so its order is also the order shown.
 */
#include "slam/models/BatterySafeStatus.h"

#include <array>

#include <QStringList>

#include "app/Messages.h"
#include "slam/models/RecordText.h"

namespace veyrun {
namespace {

// One table row. The name goes into the log text, while key and english go to the message lookup.
// The member pointer lets the loops read and write the flag without naming it.
struct SafeFlag {
  const char* name;
  quint64 mask;
  bool BatterySafeStatus::*field;
  const char* key;
  const char* english;
};

// clang-format off
constexpr std::array<SafeFlag, 10> safeFlags{{
    {"suv", 0x1, &BatterySafeStatus::suv, "sorvikBatterySafeStateSuv", "Battery failure"},
    {"uv", 0x2, &BatterySafeStatus::uv, "sorvikBatterySafeStateUv", "Under-voltage"},
    {"ocd", 0x4, &BatterySafeStatus::ocd, "sorvikBatterySafeStateOcd", "Discharge over-current"},
    {"otd", 0x8, &BatterySafeStatus::otd, "sorvikBatterySafeStateOtd", "Discharge over-temperature"},
    {"utd", 0x10, &BatterySafeStatus::utd, "sorvikBatterySafeStateUtd", "Discharge low-temperature"},
    {"scd", 0x20, &BatterySafeStatus::scd, "sorvikBatterySafeStateScd", "Discharge short circuit"},
    {"ov", 0x100, &BatterySafeStatus::ov, "sorvikBatterySafeStateOv", "Over voltage"},
    {"occ", 0x400, &BatterySafeStatus::occ, "sorvikBatterySafeStateOcc", "Charging over-current"},
    {"otc", 0x800, &BatterySafeStatus::otc, "sorvikBatterySafeStateOtc", "Charging over-temperature"},
    {"utc", 0x1000, &BatterySafeStatus::utc, "sorvikBatterySafeStateUtc", "Charging low-temperature"},
}};
// clang-format on

}  // namespace

BatterySafeStatus BatterySafeStatus::fromInt(qint64 value) {
  BatterySafeStatus status;
  // The whole word is kept, so bits without a flag still show up in toString.
  status.safetyStatus = value;
  for (const SafeFlag& flag : safeFlags) {
    // 0x405 sets suv (0x1), ocd (0x4) and occ (0x400). The unsigned cast makes a negative value
    // count as its bit pattern, so -1 sets all ten.
    status.*flag.field = (static_cast<quint64>(value) & flag.mask) != 0;
  }
  return status;
}

std::vector<BatterySafeLine> BatterySafeStatus::lines() const {
  std::vector<BatterySafeLine> shown;
  shown.reserve(safeFlags.size());
  for (const SafeFlag& flag : safeFlags) {
    // Clear flags get a line too, so the result has the same length for every status.
    shown.push_back({Messages::text(QString::fromLatin1(flag.key), QString::fromUtf8(flag.english)),
                     this->*flag.field});
  }
  return shown;
}

QString BatterySafeStatus::toString() const {
  QStringList pairs{QStringLiteral("safetyStatus: %1").arg(safetyStatus)};
  for (const SafeFlag& flag : safeFlags) {
    pairs << QStringLiteral("%1: %2").arg(QLatin1String(flag.name),
                                          recordText::boolean(this->*flag.field));
  }
  return QStringLiteral("BatterySafeStatus{%1}").arg(pairs.join(QStringLiteral(", ")));
}

}  // namespace veyrun
