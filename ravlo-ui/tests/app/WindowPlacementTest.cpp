#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ravlo {
namespace {

struct PlacementRow {
  const char* name;
  ScreenRect work;
  std::vector<ScreenRect> others;
  std::optional<ScreenRect> expected;
};

class WindowPlacementTest : public ::testing::TestWithParam<PlacementRow> {};

bool overlaps(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_P(WindowPlacementTest, AnEightHundredSquareGoesBesideTheOthers) {
  const PlacementRow& row = GetParam();
  const std::optional<ScreenRect> place = WindowPlacement::beside(row.work, row.others, 800, 800);
  ASSERT_EQ(place.has_value(), row.expected.has_value());
  if (!place) return;
  EXPECT_EQ(*place, *row.expected);
  for (const ScreenRect& other : row.others) EXPECT_FALSE(overlaps(*place, other));
}

const ScreenRect wide{0, 0, 2560, 1440};
const ScreenRect small{0, 0, 1600, 1000};

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowPlacementTest,
    ::testing::Values(
        PlacementRow{"nothingToAvoid", wide, {}, std::nullopt},
        PlacementRow{
            "rightOfTheConsole", wide, {{100, 50, 1194, 834}}, ScreenRect{1294, 50, 800, 800}},
        PlacementRow{"leftWhenTheRightIsFull",
                     wide,
                     {{1500, 600, 1000, 834}},
                     ScreenRect{700, 600, 800, 800}},
        PlacementRow{
            "shrunkIntoTheRightBand", small, {{0, 0, 1194, 834}}, ScreenRect{1194, 0, 406, 800}},
        PlacementRow{"belowAWideBar",
                     ScreenRect{0, 0, 1600, 1000},
                     {{0, 0, 1600, 150}},
                     ScreenRect{0, 150, 800, 800}},
        PlacementRow{"noBandLargeEnough", small, {{200, 100, 1194, 834}}, std::nullopt},
        PlacementRow{"keptInsideAnOffsetWorkArea",
                     ScreenRect{0, 40, 2560, 1400},
                     {{0, 0, 1194, 834}},
                     ScreenRect{1194, 40, 800, 800}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravlo
