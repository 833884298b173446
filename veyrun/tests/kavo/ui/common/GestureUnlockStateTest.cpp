// The slide control's knob arithmetic, on a control 300 wide with a knob of 50.
#include <gtest/gtest.h>
#include <QSignalSpy>

#include "kavo/ui/common/GestureUnlock.h"

namespace kavo {
namespace {

struct KnobCase {
  double width;
  double dragOffset;
  double knobPosition;
};

TEST(GestureUnlockState, theKnobFollowsTheDragFromHalfABlockAndStopsAtTheEnd) {
  const KnobCase cases[] = {
      {0, 120, 0},      // no size yet
      {300, 24.9, 0},   // less than half a block
      {300, 25, 0},     // exactly half: the knob starts to move
      {300, 125, 100},  // in the middle
      {300, 274, 249},  // one short of the end
      {300, 275, 250},  // the end
      {300, 400, 250},  // beyond it
  };
  for (const auto& c : cases) {
    GestureUnlockState state;
    state.press(10, c.width);
    state.setDragOffset(c.dragOffset);
    EXPECT_DOUBLE_EQ(state.knobPosition(), c.knobPosition)
        << "width " << c.width << " offset " << c.dragOffset;
  }
}

TEST(GestureUnlockState, aDragIsMeasuredFromTheTouchDownAndNeverGoesBelowZero) {
  GestureUnlockState state;
  state.press(20, 300);
  state.drag(150);
  EXPECT_DOUBLE_EQ(state.dragOffset(), 130);
  state.drag(5);
  EXPECT_DOUBLE_EQ(state.dragOffset(), 0);
}

TEST(GestureUnlockState, aDragFromBeyondTheKnobsRestingPlaceIsIgnored) {
  GestureUnlockState state;
  QSignalSpy unlocked(&state, &GestureUnlockState::unlocked);
  state.press(51, 300);
  state.drag(400);
  EXPECT_DOUBLE_EQ(state.dragOffset(), 0);
  EXPECT_EQ(state.release(), GestureUnlockState::Release::Ignored);
  // Exactly one block from the edge still counts as the knob.
  state.press(50, 300);
  state.drag(200);
  EXPECT_DOUBLE_EQ(state.dragOffset(), 150);
  EXPECT_EQ(unlocked.count(), 0);
}

TEST(GestureUnlockState, onlyAKnobAtTheEndUnlocksAndTheRestSpringsBack) {
  GestureUnlockState state;
  QSignalSpy unlocked(&state, &GestureUnlockState::unlocked);
  state.press(0, 300);
  state.drag(274);
  EXPECT_EQ(state.release(), GestureUnlockState::Release::SpringBack);
  EXPECT_EQ(unlocked.count(), 0);
  state.press(0, 300);
  state.drag(275);
  EXPECT_EQ(state.release(), GestureUnlockState::Release::Unlocked);
  EXPECT_EQ(unlocked.count(), 1);
  // A control without a size never unlocks.
  state.press(0, 0);
  state.drag(275);
  EXPECT_EQ(state.release(), GestureUnlockState::Release::SpringBack);
  EXPECT_EQ(unlocked.count(), 1);
}

}  // namespace
}  // namespace kavo
