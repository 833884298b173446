/*
 * Checks how a point name is advanced to the next one and how an entered name is validated. Both
 * tests work on plain values, so they need no fixture, stored project or event loop.
 */
#include "kavo/ui/measure/PointName.h"

#include <gtest/gtest.h>

namespace kavo::test {
namespace {

TEST(PointName, theNextNameAdvancesTheTrailingDecimalRun) {
  // The run keeps its width until it overflows: P09 gives P10, P99 grows to P100. Without a
  // trailing digit 01 is appended, so B2C ignores its inner 2. The two long cases end beyond 64
  // bits.
  const std::pair<const char*, const char*> cases[] = {
      {"P1", "P2"},
      {"P09", "P10"},
      {"P99", "P100"},
      {"A", "A01"},
      {"7-8", "7-9"},
      {"007", "008"},
      {"9", "10"},
      {"0", "1"},
      {"B2C", "B2C01"},
      {"P9999999999999999999999999", "P10000000000000000000000000"},
      {"P18446744073709551615", "P18446744073709551616"},
      {"", "01"},
  };
  for (const auto& [name, next] : cases) {
    EXPECT_EQ(nextPointName(QString::fromUtf8(name)), QString::fromUtf8(next)) << name;
  }
  // Only ASCII digits form the run: an Arabic-Indic digit is a letter here.
  EXPECT_EQ(nextPointName(QString::fromUtf8("P\u0663")), QString::fromUtf8("P\u066301"));
}

TEST(PointName, anEmptyNameIsInvalidAndTheFirstOneIsPure) {
  const PointName first = PointName::pure();
  EXPECT_TRUE(first.isPure());
  EXPECT_EQ(first.error(), PointNameValidationError::empty);
  const PointName typed = PointName::dirty("P09");
  EXPECT_FALSE(typed.isPure());
  EXPECT_TRUE(typed.isValid());
  EXPECT_FALSE(PointName::dirty("").isValid());
  // Equality covers the pure flag as well as the text.
  EXPECT_FALSE(PointName::pure("P09") == typed);
  EXPECT_TRUE(PointName::dirty("P09") == typed);
}

}  // namespace
}  // namespace kavo::test
