// The floating pill's snapping after a drop, as a table of drops on one screen, and what
// show and remove leave behind.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "ui/status/SlamFloatingStatus.h"

namespace veyrun {
namespace {

// A 400 by 800 screen and a 100 by 48 pill; the margin is 10.
constexpr FloatingFrame screen{.w = 100, .h = 48, .width = 400, .height = 800, .margin = 10};
// The lowest top a pill may rest at: H - 56 - h.
constexpr double lowest = 800 - 56 - 48;

struct DropCase {
  const char* name;
  double dx;
  double dy;
  FloatingPlacement expected;
};

TEST(SlamFloatingStatus, dropSnapsToTheNearerSideWithinTheMargins) {
  const DropCase cases[] = {
      {"centre exactly on the middle anchors right",
       150,
       300,
       {.isLeft = false, .x = 150, .y = 300}},
      {"centre just left of the middle anchors left",
       149,
       300,
       {.isLeft = true, .x = 149, .y = 300}},
      {"partly beyond the left edge", -30, 300, {.isLeft = true, .x = 10, .y = 300}},
      {"inside the left margin", 4, 300, {.isLeft = true, .x = 10, .y = 300}},
      {"partly beyond the right edge", 350, 300, {.isLeft = false, .x = 10, .y = 300}},
      {"inside the right margin", 295, 300, {.isLeft = false, .x = 10, .y = 300}},
      {"left of the middle, off the right bound",
       160 - 100,
       300,
       {.isLeft = true, .x = 60, .y = 300}},
      {"top above 56", 20, 10, {.isLeft = true, .x = 20, .y = 56}},
      {"top exactly at 56 stays", 20, 56, {.isLeft = true, .x = 20, .y = 56}},
      {"below the lower limit rests a margin above it",
       20,
       lowest + 1,
       {.isLeft = true, .x = 20, .y = lowest - 10}},
      {"far below the screen", 20, 2000, {.isLeft = true, .x = 20, .y = lowest - 10}},
      {"exactly at the lower limit stays", 20, lowest, {.isLeft = true, .x = 20, .y = lowest}},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(SlamFloatingStatus::checkOffset(row.dx, row.dy, screen), row.expected) << row.name;
  }
}

TEST(SlamFloatingStatus, marginIsTenScreenUnits) {
  SlamFloatingStatus status;
  status.show();
  status.drop(-30, 2000, 100, 48, 400, 800, 1.3);
  EXPECT_TRUE(status.isLeft());
  EXPECT_DOUBLE_EQ(status.offsetX(), 13);
  EXPECT_DOUBLE_EQ(status.offsetY(), lowest - 13);
}

TEST(SlamFloatingStatus, showStartsOnePillAtItsInitialPlaceAndRemoveEndsIt) {
  SlamFloatingStatus status;
  QSignalSpy shown(&status, &SlamFloatingStatus::shownChanged);
  status.remove();
  EXPECT_EQ(shown.count(), 0) << "remove without a pill does nothing";
  EXPECT_FALSE(status.shown());

  status.show();
  status.layout(800, 1);
  EXPECT_TRUE(status.shown());
  EXPECT_EQ(status.tooltipText(), "Photos to save");
  EXPECT_FALSE(status.isLeft());
  EXPECT_DOUBLE_EQ(status.offsetX(), 10);
  EXPECT_DOUBLE_EQ(status.offsetY(), 800 * 0.8 + 55);
  status.drop(20, 100, 100, 48, 400, 800, 1);
  ASSERT_TRUE(status.isLeft());

  // A second show replaces the pill: one pill, back at the start once laid out again.
  const int first = status.generation();
  status.show();
  EXPECT_TRUE(status.shown());
  EXPECT_EQ(status.generation(), first + 1);
  status.layout(800, 1);
  EXPECT_FALSE(status.isLeft());
  EXPECT_DOUBLE_EQ(status.offsetX(), 10);

  // The screen size is read once per pill.
  status.layout(400, 1);
  EXPECT_DOUBLE_EQ(status.offsetY(), 800 * 0.8 + 55);

  status.remove();
  EXPECT_FALSE(status.shown());
  const int removals = shown.count();
  status.remove();
  EXPECT_EQ(shown.count(), removals);
}

}  // namespace
}  // namespace veyrun
