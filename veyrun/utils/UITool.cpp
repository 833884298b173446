/*
 * Fills layout metrics from design-unit constants scaled by the screen's factors. phone() sets a
 * complete set, which of() hands to getDevice() to adjust for the screen class.
 */
#include "utils/UITool.h"

namespace veyrun {

UITool UITool::phone(const ScreenUnits& units) {
  UITool tool;
  tool.contentWidth = 302 * units.w;
  tool.isPhone = true;
  tool.titleFontSize = 26 * units.sp;
  tool.bodyFontSize = 13 * units.sp;
  tool.itemSpacing = 10 * units.h;
  tool.accentColor = QColor::fromRgba(0xFF0F153E);
  tool.hintFontSize = 13 * units.sp;
  tool.headlineFontSize = 26 * units.sp;
  tool.auxWidth = 28 * units.w;
  tool.sidePadding = 15 * units.w;
  tool.topPadding = 20 * units.h;
  return tool;
}

UITool UITool::of(ScreenClass screenClass, double topInset, const ScreenUnits& units) {
  UITool tool = phone(units);
  tool.getDevice(screenClass, topInset, units);
  return tool;
}

UITool& UITool::getDevice(ScreenClass screenClass, double topInset, const ScreenUnits& units) {
  // The inset is already in logical pixels, so it is not scaled. The other metrics stay as they
  // are, so a tool that already took the larger set does not return to phone values; of() starts
  // from phone() each time.
  if (screenClass == ScreenClass::Mobile) {
    topPadding = topInset;
    return *this;
  }
  contentWidth = 670 * units.w;
  isPhone = false;
  titleFontSize = 28 * units.sp;
  bodyFontSize = 17 * units.sp;
  itemSpacing = 14 * units.h;
  accentColor = QColor::fromRgba(0xFF3F67FF);
  hintFontSize = 16 * units.sp;
  headlineFontSize = 36 * units.sp;
  auxWidth = 31 * units.w;
  sidePadding = 51 * units.w;
  topPadding = 20 * units.h;
  return *this;
}

}  // namespace veyrun
