/*
 * Checks the countdown of a static point on manual timers, so its 80 seconds pass without real
 * waiting. Each controller gets onInit and then onReady before time is moved on, and a counter in
 * the exit callback shows how often it fired.
 */
#include "ui/slam/StaticPointCountDownController.h"

#include <chrono>

#include <gtest/gtest.h>

#include "support/ManualTimerSource.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

TEST(StaticPointCountDownTest, leftAloneItExitsOnceAfterEightyTicksAndStops) {
  test::ManualTimerSource timers;
  int exits = 0;
  StaticPointCountDownController countDown(timers, [&] { ++exits; });
  countDown.onInit();
  countDown.onReady();
  EXPECT_EQ(countDown.remainSeconds(), 80);
  timers.advance(79s);
  EXPECT_EQ(countDown.remainSeconds(), 1);
  EXPECT_EQ(exits, 0);
  timers.advance(1s);
  EXPECT_EQ(countDown.remainSeconds(), 0);
  EXPECT_EQ(exits, 1);
  // With no timer pending, the further 30 s cannot bring a second exit.
  EXPECT_EQ(timers.pendingCount(), 0u);
  timers.advance(30s);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(countDown.remainText(), "0");
}

TEST(StaticPointCountDownTest, aClosedCountDownNeitherCountsNorExitsAndANewOneStartsAt80) {
  test::ManualTimerSource timers;
  int exits = 0;
  auto first = std::make_unique<StaticPointCountDownController>(timers, [&] { ++exits; });
  first->onInit();
  first->onReady();
  timers.advance(50s);
  EXPECT_EQ(first->remainSeconds(), 30);
  first->onClose();
  // Longer than the 30 s left, so a timer that survived onClose would reach zero and exit.
  timers.advance(60s);
  EXPECT_EQ(first->remainSeconds(), 30);
  EXPECT_EQ(exits, 0);
  first.reset();

  StaticPointCountDownController second(timers, [&] { ++exits; });
  second.onInit();
  second.onReady();
  EXPECT_EQ(second.remainSeconds(), 80);
  timers.advance(79s);
  EXPECT_EQ(exits, 0) << "the new panel stays its full 80 s";
  timers.advance(1s);
  EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace veyrun
