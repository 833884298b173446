/*
 * Gives each coordinate type its text and reads a type back by comparing with those same texts, so
 * the spelling stands in one place.
 */
#include "slam/src/gcp/CoordinateSystemType.h"

#include <array>

namespace veyrun {

QString coordinateSystemTypeText(CoordinateSystemType type) {
  switch (type) {
    case CoordinateSystemType::BLH:
      return QStringLiteral("BLH");
    case CoordinateSystemType::XYZ:
      return QStringLiteral("XYZ");
    case CoordinateSystemType::ENU:
      return QStringLiteral("ENU");
    case CoordinateSystemType::NEU:
      return QStringLiteral("NEU");
  }
  return {};
}

std::optional<CoordinateSystemType> coordinateSystemTypeFromString(const QString& text) {
  // A new type must be added here too, or its text will not be read back.
  constexpr std::array all{CoordinateSystemType::BLH, CoordinateSystemType::XYZ,
                           CoordinateSystemType::ENU, CoordinateSystemType::NEU};
  for (const CoordinateSystemType type : all) {
    // The comparison is case-sensitive: "blh" gives none.
    if (coordinateSystemTypeText(type) == text) return type;
  }
  return std::nullopt;
}

}  // namespace veyrun
