/*
 * Window sizes are mapped to a design size, a device type and scale factors, and these tests pin
 * that mapping. Each table row goes through the free function getDesignScreenSize() and through a
 * UiDimens object, and both must agree. Separate tests cover orientation, the changed signal and
 * an empty window.
 */
#include "widgets/DesignSize.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "widgets/UiDimens.h"

namespace veyrun {
namespace {

struct SizeCase {
  const char* name;
  QSizeF window;
  QSizeF design;
  bool phone;
};

class DesignSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DesignSizeTest, windowPicksItsDesignSizeAndDeviceType) {
  const SizeCase& row = GetParam();
  EXPECT_EQ(getDesignScreenSize(row.window), row.design);
  UiDimens dimens;
  dimens.setWindowSize(row.window.width(), row.window.height());
  EXPECT_EQ(dimens.designSize(), row.design);
  EXPECT_EQ(dimens.isPhone(), row.phone);
  EXPECT_EQ(dimens.isTablet(), !row.phone);
  EXPECT_DOUBLE_EQ(dimens.currentScale(), row.phone ? 1.0 : 1.3);
  // Width and height scale independently and sp takes the smaller. For 1920 x 1080, w is 1920 /
  // 1194, about 1.61, and h is 1080 / 834, about 1.29, so sp is about 1.29.
  EXPECT_DOUBLE_EQ(dimens.w(), row.window.width() / row.design.width());
  EXPECT_DOUBLE_EQ(dimens.h(), row.window.height() / row.design.height());
  EXPECT_DOUBLE_EQ(dimens.sp(), std::min(dimens.w(), dimens.h()));
}

// The rows sit on the edges: 550 wide is a tablet and 549 a phone. A tablet gets the 1194 x 834
// design even when the window is upright, while a phone's design turns with its orientation.
INSTANTIATE_TEST_SUITE_P(
    Windows, DesignSizeTest,
    ::testing::Values(SizeCase{"desktop", {1194, 834}, {1194, 834}, false},
                      SizeCase{"wideDesktop", {1920, 1080}, {1194, 834}, false},
                      SizeCase{"tabletFrom550", {550, 900}, {1194, 834}, false},
                      SizeCase{"phonePortrait", {375, 667}, {375, 667}, true},
                      SizeCase{"narrowLandscape", {549, 300}, {667, 375}, true},
                      SizeCase{"squarePhoneIsPortrait", {400, 400}, {375, 667}, true},
                      // Below the mobile class the window is a watch: a tablet layout.
                      SizeCase{"watch", {180, 180}, {1194, 834}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenOrientationTest, landscapeOnlyWhenWiderThanHigh) {
  EXPECT_EQ(getScreenOrientation({667, 375}), ScreenOrientation::landscape);
  EXPECT_EQ(getScreenOrientation({375, 375}), ScreenOrientation::portrait);
  EXPECT_EQ(getScreenOrientation({375, 667}), ScreenOrientation::portrait);
}

TEST(UiDimensTest, resizeAcrossTheMobileClassChangesTheDesignSizeOnce) {
  UiDimens dimens;
  QSignalSpy changes(&dimens, &UiDimens::changed);
  dimens.setWindowSize(1194, 834);
  // The window equals the design size, so w is 1.0 and nothing is reported.
  EXPECT_EQ(changes.count(), 0);
  EXPECT_DOUBLE_EQ(dimens.w(), 1.0);
  dimens.setWindowSize(500, 800);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(dimens.designSize(), QSizeF(375, 667));
  // Setting the same size again is no change and sends no second signal.
  dimens.setWindowSize(500, 800);
  EXPECT_EQ(changes.count(), 1);
}

TEST(UiDimensTest, emptyWindowKeepsUnitScale) {
  UiDimens dimens;
  // Dividing a zero width by the design width would give a scale of 0; the scale stays 1.0
  // instead.
  dimens.setWindowSize(0, 0);
  EXPECT_DOUBLE_EQ(dimens.w(), 1.0);
  EXPECT_DOUBLE_EQ(dimens.sp(), 1.0);
}

}  // namespace
}  // namespace veyrun
