/*
 * Checks that a logical width maps to a screen class, with each limit belonging to the wider
 * class.
 */
#include "utils/ScreenClass.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

struct WidthCase {
  double width;
  ScreenClass expected;
};

class ScreenClassTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ScreenClassTest, classifiesByLogicalWidth) {
  EXPECT_EQ(screenClassFor(GetParam().width), GetParam().expected) << GetParam().width;
}

// The rows sit on both sides of each limit: 199.9 is Watch and 200 Mobile, 549.9 is Mobile and 550
// Tablet, 799.9 is Tablet and 800 Desktop.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScreenClassTest,
    ::testing::Values(WidthCase{0, ScreenClass::Watch}, WidthCase{199.9, ScreenClass::Watch},
                      WidthCase{200, ScreenClass::Mobile}, WidthCase{390, ScreenClass::Mobile},
                      WidthCase{549.9, ScreenClass::Mobile}, WidthCase{550, ScreenClass::Tablet},
                      WidthCase{799.9, ScreenClass::Tablet}, WidthCase{800, ScreenClass::Desktop},
                      WidthCase{1920, ScreenClass::Desktop}));

}  // namespace
}  // namespace veyrun
