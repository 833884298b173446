#pragma once

#include <QColor>

#include "utils/ScreenClass.h"
#include "utils/ScreenUnits.h"

namespace veyrun {

// Layout metrics of one screen class, in logical pixels.
struct UITool {
  double contentWidth = 0;
  bool isPhone = true;
  double titleFontSize = 0;
  double bodyFontSize = 0;
  double itemSpacing = 0;
  QColor accentColor;
  double hintFontSize = 0;
  double headlineFontSize = 0;
  double auxWidth = 0;
  double sidePadding = 0;
  double topPadding = 0;

  // The phone metrics; topPadding stays at its stand-in until getDevice() knows the inset.
  [[nodiscard]] static UITool phone(const ScreenUnits& units);
  // phone(units), then getDevice().
  [[nodiscard]] static UITool of(ScreenClass screenClass, double topInset,
                                 const ScreenUnits& units);

  // On the mobile class only topPadding changes, to `topInset` (logical pixels); every other
  // class takes the tablet-and-desktop metrics. Returns this object.
  UITool& getDevice(ScreenClass screenClass, double topInset, const ScreenUnits& units);

  bool operator==(const UITool&) const = default;
};

}  // namespace veyrun
