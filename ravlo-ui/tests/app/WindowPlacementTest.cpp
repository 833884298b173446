/*
 * Checks the arithmetic that finds room for a viewer window next to others in a screen's work
 * area. WindowPlacement::beside looks for a spot without moving anything and gives nothing when
 * there is none. WindowPlacement::withRoom may also move or narrow the console, and then returns
 * its new rectangle too. Each row is compared with an exact expected result and then against
 * general rules, through the overlaps and inside helpers.
 */
#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ravlo {
namespace {

// An empty expected value means that no place may be found.
struct PlacementRow {
  const char* name;
  ScreenRect work;
  std::vector<ScreenRect> others;
  std::optional<ScreenRect> expected;
};

class WindowPlacementTest : public ::testing::TestWithParam<PlacementRow> {};

// The comparisons are strict, so windows that only share an edge do not overlap: one ending at x =
// 1194 and one starting there are fine.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_P(WindowPlacementTest, AnEightHundredSquareGoesBesideTheOthers) {
  const PlacementRow& row = GetParam();
  const std::optional<ScreenRect> place = WindowPlacement::beside(row.work, row.others, 800, 800);
  ASSERT_EQ(place.has_value(), row.expected.has_value());
  // Both are empty here, as the check above has shown, so there is no rectangle to compare.
  if (!place) return;
  EXPECT_EQ(*place, *row.expected);
  for (const ScreenRect& other : row.others) EXPECT_FALSE(overlaps(*place, other));
}

const ScreenRect wide{0, 0, 2560, 1440};
const ScreenRect small{0, 0, 1600, 1000};

// In the first console row the right edge is 100 + 1194 = 1294, which becomes the viewer's x. With
// the console at 1500 to 2500 only 60 px remain on the right, so the viewer goes to 1500 - 800 =
// 700. On the small screen 1600 - 1194 = 406 px are left and the width shrinks to that. Bands of
// 200, 206, 100 and 66 px are too small to use.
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

// The expected Placement holds the viewer's rectangle and, if the console has to change, its new
// one.
struct RoomRow {
  const char* name;
  ScreenRect work;
  ScreenRect console;
  std::optional<Placement> expected;
};

class WindowRoomTest : public ::testing::TestWithParam<RoomRow> {};

// Edges may coincide, so a viewer that ends exactly at the border of the work area counts as
// inside.
bool inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y &&
         inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

// The console as a window manager centres it (its frame included), an 800 × 825 viewer frame.
TEST_P(WindowRoomTest, TheViewerIsWhollyVisibleAndBesideTheConsole) {
  const RoomRow& row = GetParam();
  const std::optional<Placement> place =
      WindowPlacement::withRoom(row.work, {row.console}, 800, 825);
  ASSERT_TRUE(place.has_value());
  EXPECT_EQ(*place, *row.expected);
  // An empty console means that it stays where it was, so the overlap check falls back to the
  // row's rectangle.
  const ScreenRect console = place->console.value_or(row.console);
  EXPECT_FALSE(overlaps(place->viewer, console));
  // Only the viewer has to fit: in the last row the console is 856 px high on a screen of 768 and
  // stays so.
  EXPECT_TRUE(inside(place->viewer, row.work));
  EXPECT_GE(place->viewer.width, WindowPlacement::minimumSide);
  EXPECT_GE(place->viewer.height, WindowPlacement::minimumSide);
}

// In the last row 1366 - 1196 leaves 170 px, so the console gives up 150 and becomes 1046 wide,
// and the viewer's height is cut from 825 to 768.
INSTANTIATE_TEST_SUITE_P(
    Screens, WindowRoomTest,
    ::testing::Values(
        // Bands of 362 px either side: the free one takes it, nothing moves.
        RoomRow{"bandFreeOnAWideScreen",
                {0, 0, 1920, 1080},
                {362, 112, 1196, 856},
                Placement{{1558, 112, 362, 825}, std::nullopt}},
        // 202 px either side: the console goes to the left edge, the viewer gets 404.
        RoomRow{"consoleToTheEdge",
                {0, 0, 1600, 1000},
                {202, 72, 1196, 856},
                Placement{{1196, 72, 404, 825}, ScreenRect{0, 72, 1196, 856}}},
        // Nearer the right edge: it goes there, the viewer to its left.
        RoomRow{"consoleToTheNearerEdge",
                {0, 0, 1600, 1000},
                {300, 72, 1196, 856},
                Placement{{0, 72, 404, 825}, ScreenRect{404, 72, 1196, 856}}},
        // Taller than the screen and 170 px short of room: narrowed just enough for 320 px.
        RoomRow{"consoleNarrowedOnASmallScreen",
                {0, 0, 1366, 768},
                {85, 0, 1196, 856},
                Placement{{1046, 0, 320, 768}, ScreenRect{0, 0, 1046, 856}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravlo
