/*
 * Checks a conversion from double that gives an integer only if the number is whole and the target
 * type can hold it, and nullopt otherwise.
 */
#include "utils/WholeNumber.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

TEST(WholeNumberTest, onlyWholeNumbersTheTypeHoldsBecomeIntegers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double number;
    std::optional<int> asInt;
    std::optional<std::int64_t> asInt64;
  };
  // The limits are where rounding matters: 9223372036854775807 has no double of its own and
  // becomes 2^63, one past the largest int64_t, so it is refused, while -2^63 is exact and
  // accepted.
  const Case cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {2101.0, 2101, 2101},
      {1.5, std::nullopt, std::nullopt},
      {2147483647.0, 2147483647, 2147483647},
      {2147483648.0, std::nullopt, 2147483648},
      {-2147483648.0, std::numeric_limits<int>::min(), -2147483648},
      {-2147483649.0, std::nullopt, -2147483649},
      {3e9, std::nullopt, 3000000000},
      {9223372036854775807.0, std::nullopt, std::nullopt},  // 2^63 as a double
      {-9223372036854775808.0, std::nullopt, std::numeric_limits<std::int64_t>::min()},
      {1e300, std::nullopt, std::nullopt},
      {-1e300, std::nullopt, std::nullopt},
      {19999999999999999999901.0, std::nullopt, std::nullopt},
      {nan, std::nullopt, std::nullopt},
      {inf, std::nullopt, std::nullopt},
      {-inf, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wholeNumber<int>(c.number), c.asInt) << c.number;
    EXPECT_EQ(wholeNumber<std::int64_t>(c.number), c.asInt64) << c.number;
  }
  // The target's own range decides: 65536 and -1 must be refused, not wrapped to 0 and 65535.
  EXPECT_EQ(wholeNumber<std::uint16_t>(65535.0), std::uint16_t{65535});
  EXPECT_EQ(wholeNumber<std::uint16_t>(65536.0), std::nullopt);
  EXPECT_EQ(wholeNumber<std::uint16_t>(-1.0), std::nullopt);
}

}  // namespace
}  // namespace veyrun
