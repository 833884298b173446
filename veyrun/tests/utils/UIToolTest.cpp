/*
 * Checks the sizes and colours chosen for phones and larger screens, comparing whole UITool values
 * with results worked out by hand for the scale factors 2, 3 and 5.
 */
#include "utils/UITool.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Distinct factors, so a width scaled by the height factor shows.
constexpr ScreenUnits units{.w = 2, .h = 3, .sp = 5};

UITool expectedPhone() {
  UITool tool;
  tool.contentWidth = 604;
  tool.isPhone = true;
  tool.titleFontSize = 130;
  // Font sizes follow the sp factor: 65 is 13 times 5, and neither 2 nor 3 divides it.
  tool.bodyFontSize = 65;
  tool.itemSpacing = 30;
  tool.accentColor = QColor(0x0F, 0x15, 0x3E);
  tool.hintFontSize = 65;
  tool.headlineFontSize = 130;
  tool.auxWidth = 56;
  tool.sidePadding = 30;
  tool.topPadding = 60;
  return tool;
}

UITool expectedTablet() {
  UITool tool;
  tool.contentWidth = 1340;
  tool.isPhone = false;
  tool.titleFontSize = 140;
  tool.bodyFontSize = 85;
  tool.itemSpacing = 42;
  tool.accentColor = QColor(0x3F, 0x67, 0xFF);
  tool.hintFontSize = 80;
  tool.headlineFontSize = 180;
  tool.auxWidth = 62;
  tool.sidePadding = 102;
  tool.topPadding = 60;
  return tool;
}

TEST(UIToolTest, phoneValuesAreScaledDesignUnits) {
  EXPECT_EQ(UITool::phone(units), expectedPhone());
}

TEST(UIToolTest, mobileScreenOnlyTakesTheTopInset) {
  UITool tool = UITool::phone(units);
  UITool& same = tool.getDevice(ScreenClass::Mobile, 47, units);
  // The returned reference is the object itself, so the call changes tool in place.
  EXPECT_EQ(&same, &tool);
  UITool expected = expectedPhone();
  // The inset of 47 replaces the phone's 60 as it is, without scaling.
  expected.topPadding = 47;
  EXPECT_EQ(tool, expected);
}

class UIToolLargeScreenTest : public ::testing::TestWithParam<ScreenClass> {};

TEST_P(UIToolLargeScreenTest, everyOtherClassTakesTabletValues) {
  // The same inset is passed here but has no effect: topPadding stays 60. Watch gets the tablet
  // values too.
  EXPECT_EQ(UITool::of(GetParam(), 47, units), expectedTablet());
}

INSTANTIATE_TEST_SUITE_P(Classes, UIToolLargeScreenTest,
                         ::testing::Values(ScreenClass::Tablet, ScreenClass::Desktop,
                                           ScreenClass::Watch));

}  // namespace
}  // namespace veyrun
