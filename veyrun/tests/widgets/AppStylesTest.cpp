/*
 * Checks the style values that the controls draw with. Some come from static functions of a value
 * or a set of units. The input decoration instead follows the UiDimens given to the AppStyles
 * object: a new window size there makes it emit changed, and the caller has to fetch the map again
 * because it holds a copy.
 */
#include "widgets/AppStyles.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "widgets/UiDimens.h"

namespace veyrun {
namespace {

struct ValueCase {
  const char* name;
  QVariant value;
  QString shown;
};

class LabelValueTextTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(LabelValueTextTest, missingValueReadsDash) {
  EXPECT_EQ(AppStyles::labelValueText(GetParam().value), GetParam().shown);
}

// Only an invalid, null or empty value turns into a dash. The number 0 and a single space are real
// values and are shown as they are.
INSTANTIATE_TEST_SUITE_P(Values, LabelValueTextTest,
                         ::testing::Values(ValueCase{"none", QVariant(), "-"},
                                           ValueCase{"null", QVariant::fromValue(nullptr), "-"},
                                           ValueCase{"empty", QString(), "-"},
                                           ValueCase{"text", QString("V1.2"), "V1.2"},
                                           ValueCase{"zero", 0, "0"},
                                           ValueCase{"blank", QString(" "), " "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AppStylesTest, fieldDecorationFollowsTheScreenClass) {
  UiDimens dimens;
  AppStyles styles(dimens);
  QSignalSpy changes(&styles, &AppStyles::changed);

  // Read before a window size is set, so these are the values of the starting screen class.
  QVariantMap decoration = styles.inputDecoration();
  EXPECT_TRUE(decoration["outlined"].toBool());
  EXPECT_TRUE(decoration["filled"].toBool());
  EXPECT_EQ(decoration["fill"].value<QColor>(), QColor::fromRgba(0xFFF5F5F5));
  EXPECT_DOUBLE_EQ(decoration["radius"].toDouble(), 35);
  EXPECT_DOUBLE_EQ(decoration["hintSize"].toDouble(), 17);

  // This size moves to another screen class, which drops outline and fill and takes the hint from
  // 17 to 13. One resize may give only one signal.
  dimens.setWindowSize(375, 667);
  EXPECT_EQ(changes.count(), 1);
  decoration = styles.inputDecoration();
  EXPECT_FALSE(decoration["outlined"].toBool());
  EXPECT_FALSE(decoration["filled"].toBool());
  EXPECT_DOUBLE_EQ(decoration["borderWidth"].toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(decoration["disabledBorderWidth"].toDouble(), 0);
  EXPECT_DOUBLE_EQ(decoration["hintSize"].toDouble(), 13);
  // fromRgba takes alpha from the top byte: grey 0x99 at alpha 153 of 255, which is 60 percent.
  EXPECT_EQ(decoration["hint"].value<QColor>(), QColor::fromRgba(0x99999999));
}

TEST(AppStylesTest, designUnitSizesScaleWithTheWindow) {
  // With a factor of 2, the width 250 stands for 125 design units, the height 70 for 35, the
  // radius 36 for 18 and the font size 26 for 13.
  const ScreenUnits doubled{.w = 2, .h = 2, .sp = 2};
  const ButtonStyle active = AppStyles::activeButtonStyle(doubled);
  EXPECT_DOUBLE_EQ(active.minWidth, 250);
  EXPECT_DOUBLE_EQ(active.minHeight, 70);
  EXPECT_DOUBLE_EQ(active.radius, 36);
  EXPECT_EQ(active.background, QColor::fromRgba(0xFF3F67FF));
  EXPECT_EQ(AppStyles::commonLabelStyle(doubled).fontSize, 26);
  EXPECT_EQ(AppStyles::titleStyle(doubled).weight, 600);
  // The desktop pages' button is sized in plain pixels.
  EXPECT_DOUBLE_EQ(AppStyles::desktopButtonStyle().fontSize, 17);
}

}  // namespace
}  // namespace veyrun
