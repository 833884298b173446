/*
 * Reads the scanner's mode words and writes display names; the two do not mirror each other, as
 * "WpaMode.ap" reads back as unknown.
 */
#include "slam/service/WpaMode.h"

namespace veyrun {

WpaMode wpaModeFromText(const QString& text) {
  if (text == QStringLiteral("station")) return WpaMode::station;
  if (text == QStringLiteral("ap")) return WpaMode::ap;
  return WpaMode::unknown;
}

QString wpaModeText(WpaMode mode) {
  switch (mode) {
    case WpaMode::station:
      return QStringLiteral("WpaMode.station");
    case WpaMode::ap:
      return QStringLiteral("WpaMode.ap");
    case WpaMode::unknown:
      return QStringLiteral("WpaMode.unknown");
  }
  // Reached only by a value outside the enumeration.
  return {};
}

}  // namespace veyrun
