/*
 * Fixes the mapping from text to mode as exact and case sensitive, with the other words tried
 * giving `unknown`, and one mode's printed form.
 */
#include "slam/service/WpaMode.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(WpaModeTest, onlyTheTwoReportedWordsGiveAMode) {
  EXPECT_EQ(wpaModeFromText("station"), WpaMode::station);
  EXPECT_EQ(wpaModeFromText("ap"), WpaMode::ap);
  for (const char* other : {"AP", "Station", "", "sta"}) {
    EXPECT_EQ(wpaModeFromText(other), WpaMode::unknown) << other;
  }
  EXPECT_EQ(wpaModeText(WpaMode::ap), "WpaMode.ap");
}

}  // namespace
}  // namespace veyrun
