/*
 * Checks rounding that follows the decimal a person would write, not the binary value stored for
 * it. The general function takes a number of places, and the two converters use two places, one of
 * them after dividing by a thousand. Results are compared exactly, so each must be the very double
 * that the expected literal gives.
 */
#include "slam/models/DecimalRounding.h"

#include <gtest/gtest.h>

#include "slam/models/Battery.h"

namespace veyrun {
namespace {

struct RoundingRow {
  double value;
  int places;
  double expected;
};

class DecimalRoundingTest : public testing::TestWithParam<RoundingRow> {};

TEST_P(DecimalRoundingTest, halvesOfTheWrittenDecimalGoAwayFromZero) {
  const RoundingRow& row = GetParam();
  EXPECT_EQ(roundHalfAwayFromZero(row.value, row.places), row.expected)
      << row.value << " to " << row.places;
}

// 1.005 is stored slightly below its written value, so rounding the stored value would give 1.0,
// yet 1.01 is expected. Negative halves move away from zero too: -0.145 gives -0.15. 1e20 is
// beyond the 64-bit integer range and must come back unchanged.
INSTANTIATE_TEST_SUITE_P(Rows, DecimalRoundingTest,
                         testing::Values(RoundingRow{37.26, 1, 37.3}, RoundingRow{37.24, 1, 37.2},
                                         RoundingRow{37.25, 1, 37.3},  // an exact binary tie
                                         RoundingRow{-37.25, 1, -37.3}, RoundingRow{40, 1, 40.0},
                                         RoundingRow{0.15, 1, 0.2}, RoundingRow{9.96, 1, 10.0},
                                         RoundingRow{0.145, 2, 0.15}, RoundingRow{1.005, 2, 1.01},
                                         RoundingRow{2.675, 2, 2.68}, RoundingRow{3.14159, 2, 3.14},
                                         RoundingRow{-0.145, 2, -0.15},
                                         RoundingRow{99.995, 2, 100.0}, RoundingRow{7, 2, 7.0},
                                         RoundingRow{0, 2, 0.0}, RoundingRow{1e20, 2, 1e20}));

struct VoltageRow {
  double thousandths;
  double expected;
};

class ConvertVoltageTest : public testing::TestWithParam<VoltageRow> {};

TEST_P(ConvertVoltageTest, thousandthsBecomeUnitsToTwoPlaces) {
  EXPECT_EQ(convertVoltage(GetParam().thousandths), GetParam().expected) << GetParam().thousandths;
}

INSTANTIATE_TEST_SUITE_P(Rows, ConvertVoltageTest,
                         testing::Values(VoltageRow{145, 0.15}, VoltageRow{1025, 1.03},
                                         VoltageRow{2500, 2.5}, VoltageRow{12345, 12.35},
                                         VoltageRow{12000, 12.0}, VoltageRow{0, 0.0},
                                         VoltageRow{-145, -0.15}, VoltageRow{-12345, -12.35},
                                         VoltageRow{4, 0.0}, VoltageRow{5, 0.01}));

// No division takes place here, so 12 stays 12.0.
TEST(ConvertCommonTest, keepsUnitsAndRoundsToTwoPlaces) {
  EXPECT_EQ(convertCommon(3.14159), 3.14);
  EXPECT_EQ(convertCommon(7), 7.0);
  EXPECT_EQ(convertCommon(12), 12.0);
  EXPECT_EQ(convertCommon(-2.345), -2.35);
}

}  // namespace
}  // namespace veyrun
