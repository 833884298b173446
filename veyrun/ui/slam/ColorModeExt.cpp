/*
 * Fixes the colour modes' order and titles; RenderModeButtonController uses positions in this list
 * as its indexes, so reordering it changes which mode an index chooses.
 */
#include "ui/slam/ColorModeExt.h"

#include "app/Messages.h"

namespace veyrun {

QList<ColorMode> ColorModeExt::all() {
  return {ColorMode::TrueColor, ColorMode::Elevation, ColorMode::Intensity};
}

QString ColorModeExt::title(ColorMode mode) {
  switch (mode) {
    case ColorMode::TrueColor:
      return Messages::text(QStringLiteral("settingsPreviewColorModeTrue"),
                            QStringLiteral("True Color"));
    case ColorMode::Elevation:
      return Messages::text(QStringLiteral("settingsPreviewColorModeElevation"),
                            QStringLiteral("Elevation"));
    case ColorMode::Intensity:
      return Messages::text(QStringLiteral("settingsPreviewColorModeIntensity"),
                            QStringLiteral("Intensity"));
  }
  // Reached only by a value outside the three cases.
  return {};
}

}  // namespace veyrun
