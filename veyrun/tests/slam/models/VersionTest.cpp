/*
 * Checks how version texts are parsed and ordered. Two row tables drive the parsing and comparing
 * tests, and two single tests cover the error details and the package comparison. Parsing needs at
 * least three dot-separated integers, comparing tells whether the other version is newer, and a
 * text that does not parse comes back as an error instead of an order.
 */
#include "slam/models/Version.h"

#include <gtest/gtest.h>

#include "app/Global.h"

namespace veyrun {
namespace {

struct ParseRow {
  const char* text;
  bool parses;
  // Read only when parses is true; the failing rows leave it at its default.
  Version expected;
};

class VersionParseTest : public testing::TestWithParam<ParseRow> {};

TEST_P(VersionParseTest, threeIntegerPiecesOrAFailure) {
  const ParseRow& row = GetParam();
  const auto version = Version::parse(row.text);
  // Ends the test on a wrong outcome, so that neither *version nor error() is read from a result
  // that does not hold it.
  ASSERT_EQ(version.has_value(), row.parses) << row.text;
  if (row.parses) {
    EXPECT_EQ(*version, row.expected) << row.text;
  } else {
    EXPECT_EQ(version.error().code, VersionError::unparsable);
  }
}

// A fourth piece is ignored even when it is no number, but the first three must be plain ASCII
// digits that fit an integer: "1.2.3 " fails because its third piece is "3 ".
INSTANTIATE_TEST_SUITE_P(
    Rows, VersionParseTest,
    testing::Values(ParseRow{"1.2.3", true, {1, 2, 3}}, ParseRow{"10.0.25", true, {10, 0, 25}},
                    ParseRow{"1.2.3.4", true, {1, 2, 3}}, ParseRow{"1.2.3.x", true, {1, 2, 3}},
                    ParseRow{"", false, {}}, ParseRow{"1.2", false, {}},
                    ParseRow{"1.x.3", false, {}}, ParseRow{" 1.2.3", false, {}},
                    ParseRow{"1.2.3 ", false, {}}, ParseRow{"1..3", false, {}},
                    ParseRow{"1.2.99999999999999999999", false, {}},
                    ParseRow{"１.2.3", false, {}}));

struct CompareRow {
  const char* other;
  int expected;
};

class VersionCompareTest : public testing::TestWithParam<CompareRow> {};

// Equal versions give -1 just as older ones do. Pieces compare as numbers: "1.10.0" is newer than
// 1.2.3 because 10 > 2, although as text it would sort first.
TEST_P(VersionCompareTest, oneOnlyWhenTheOtherIsNewer) {
  const Version current{1, 2, 3};
  const auto order = current.compareTo(GetParam().other);
  ASSERT_TRUE(order) << GetParam().other;
  EXPECT_EQ(*order, GetParam().expected) << GetParam().other;
}

INSTANTIATE_TEST_SUITE_P(Rows, VersionCompareTest,
                         testing::Values(CompareRow{"1.2.4", 1}, CompareRow{"1.2.3", -1},
                                         CompareRow{"1.3.0", 1}, CompareRow{"0.9.9", -1},
                                         CompareRow{"2.0.0", 1}, CompareRow{"1.2.2", -1},
                                         CompareRow{"1.10.0", 1}));

TEST(VersionTest, comparingWithAnUnparsableTextFailsWithTheParseMessage) {
  const auto order = Version{1, 2, 3}.compareTo("1.2");
  ASSERT_FALSE(order);
  EXPECT_EQ(order.error().detail, QStringLiteral("解析错误"));
}

PackageInfo package(const char* version) {
  return {.appName = "a", .version = version, .buildNumber = "1"};
}

TEST(VersionTest, packageComparisonUsesOnlyTheVersionTexts) {
  const PackageInfo current{.appName = "a", .version = "1.2.3", .buildNumber = "9"};
  EXPECT_EQ(Version::compareVersion(current, package("1.2.4")), true);
  // Build 10 against build 9 does not count when the version texts are equal. An error would not
  // equal false, so this also proves that both texts parsed.
  EXPECT_EQ(
      Version::compareVersion(current, {.appName = "a", .version = "1.2.3", .buildNumber = "10"}),
      false);
  const auto badCandidate = Version::compareVersion(current, package("x"));
  ASSERT_FALSE(badCandidate);
  EXPECT_EQ(badCandidate.error().detail, QStringLiteral("解析错误"));
  const auto badCurrent = Version::compareVersion(package("1.2"), package("1.2.4"));
  ASSERT_FALSE(badCurrent);
  // A bad current version fails with a different detail from a bad candidate, so callers can tell
  // the two apart.
  EXPECT_NE(badCurrent.error().detail, QStringLiteral("解析错误"));
}

}  // namespace
}  // namespace veyrun
