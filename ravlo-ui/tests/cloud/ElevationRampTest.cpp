/*
 * Compares the colour given for a height with fixed expectations, for stops of the ramp, for
 * blends between them and for heights outside its range, NaN and infinities included.
 */
#include "cloud/ElevationRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ravlo {
namespace {

struct RampRow {
  const char* name;
  float z;
  Rgb expected;
};

class ElevationRampTest : public ::testing::TestWithParam<RampRow> {};

TEST_P(ElevationRampTest, GivesTheStopOrTheBlendOfTheTwoAround) {
  const Rgb rgb = elevationColor(GetParam().z);
  EXPECT_EQ(rgb.r, GetParam().expected.r);
  EXPECT_EQ(rgb.g, GetParam().expected.g);
  EXPECT_EQ(rgb.b, GetParam().expected.b);
}

constexpr float inf = std::numeric_limits<float>::infinity();

// Blends are cut down, not rounded: height 0 lies 2 / 4.4 of the way from -2 to 2.4, which makes
// green 115.9 and gives 115. Heights outside -2 to 20 take the colour of the nearer end, and NaN
// takes the lowest one.
INSTANTIATE_TEST_SUITE_P(Heights, ElevationRampTest,
                         ::testing::Values(RampRow{"belowRange", -5.0f, {0, 0, 255}},
                                           RampRow{"lowest", -2.0f, {0, 0, 255}},
                                           RampRow{"zero", 0.0f, {0, 115, 255}},
                                           RampRow{"cyanStop", 2.4f, {0, 255, 255}},
                                           RampRow{"betweenGreenAndYellow", 9.0f, {127, 255, 0}},
                                           RampRow{"highest", 20.0f, {255, 0, 0}},
                                           RampRow{"aboveRange", 35.0f, {255, 0, 0}},
                                           RampRow{"nan", std::nanf(""), {0, 0, 255}},
                                           RampRow{"plusInfinity", inf, {255, 0, 0}},
                                           RampRow{"minusInfinity", -inf, {0, 0, 255}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravlo
