/*
 * Checks a throttle that keeps its keys apart, using a timer source moved by hand so that no test
 * waits for real time.
 */
#include "utils/Throttle.h"

#include <gtest/gtest.h>

#include "support/ManualTimerSource.h"

namespace veyrun {
namespace {

using std::chrono::milliseconds;

TEST(ThrottleTest, aKeyTakesOneCallPerDurationAndKeysAreApart) {
  test::ManualTimerSource timers;
  Throttle throttle(timers);
  struct Step {
    milliseconds after;
    const char* key;
    bool taken;
  };
  // Each step first moves the clock, then calls under the key with a 500 ms duration.
  const Step steps[] = {
      {milliseconds(0), "deleteProject", true}, {milliseconds(0), "deleteProject", false},
      {milliseconds(0), "other", true},         {milliseconds(499), "deleteProject", false},
      {milliseconds(1), "deleteProject", true}, {milliseconds(200), "deleteProject", false},
      {milliseconds(300), "other", true},
  };
  int index = 0;
  // The clock adds up over the steps. For deleteProject it stands at 499 ms in step 3, which is
  // refused, and at 500 ms in step 4, which is taken and starts a new period; at 700 ms step 5 is
  // refused again.
  for (const Step& step : steps) {
    timers.advance(step.after);
    EXPECT_EQ(throttle.accept(step.key, milliseconds(500)), step.taken) << "step " << index;
    ++index;
  }
}

TEST(ThrottleTest, aTimerThatFiresAfterTheThrottleWentDoesNothing) {
  test::ManualTimerSource timers;
  {
    Throttle throttle(timers);
    EXPECT_TRUE(throttle.accept("k", milliseconds(100)));
  }
  timers.advance(milliseconds(200));
  EXPECT_EQ(timers.pendingCount(), 0u);
}

}  // namespace
}  // namespace veyrun
