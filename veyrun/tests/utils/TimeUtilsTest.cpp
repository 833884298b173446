/*
 * Checks the parsing, shifting and comparing of time texts. Each of the three suites feeds a table
 * of rows through one test body, decoding the row's text as UTF-8 first. Parsing and shifting work
 * on the clock digits as written and give whole seconds, whereas comparing takes zones and
 * fractions into account. Text that does not parse gives no value, an empty string or an answer
 * that depends on which side it stands, according to the function called.
 */
#include "utils/TimeUtils.h"

#include <optional>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

struct ParseCase {
  // Becomes the suffix of the test's name, so GoogleTest needs it to be unique within the suite
  // and made of letters, digits or underscores.
  const char* name;
  const char* text;
  // Holds nullopt where the text must be refused.
  std::optional<const char*> expected;
};

class GetTimeFromStringTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GetTimeFromStringTest, acceptsIsoDatesOnlyAndReformats) {
  const auto& row = GetParam();
  const std::optional<QString> result = TimeUtils::getTimeFromString(QString::fromUtf8(row.text));
  if (row.expected) {
    // Has to be an ASSERT, because the next line dereferences the result and must not be reached
    // when it is empty.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QLatin1String(*row.expected));
  } else {
    // The message is evaluated only if the check fails, which is when result holds a value, so an
    // empty result is not dereferenced here.
    EXPECT_FALSE(result.has_value()) << result->toStdString();
  }
}

// Zones are accepted but not applied: with +05:30 the time stays 14:07:09. A fraction is cut and
// not rounded, so 09.987654 gives 09, and missing parts of the time become zero. The refused rows
// show that the right shape is not enough: 2023-02-29 has the form of a date but names no real
// day, and a blank at either end is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, GetTimeFromStringTest,
    ::testing::Values(ParseCase{"blankSeparator", "2024-03-05 14:07:09", "2024-03-05 14:07:09"},
                      ParseCase{"tSeparator", "2024-03-05T14:07:09", "2024-03-05 14:07:09"},
                      ParseCase{"dateOnly", "2024-03-05", "2024-03-05 00:00:00"},
                      ParseCase{"withoutSeconds", "2024-03-05T14:07", "2024-03-05 14:07:00"},
                      ParseCase{"fraction", "2024-03-05T14:07:09.987654", "2024-03-05 14:07:09"},
                      ParseCase{"commaFraction", "2024-03-05T14:07:09,5Z", "2024-03-05 14:07:09"},
                      ParseCase{"utcZone", "2024-03-05T14:07:09Z", "2024-03-05 14:07:09"},
                      ParseCase{"offsetNotApplied", "2024-03-05T14:07:09+05:30",
                                "2024-03-05 14:07:09"},
                      ParseCase{"compactOffset", "2024-03-05T14:07:09-0800", "2024-03-05 14:07:09"},
                      ParseCase{"hourOffset", "2024-03-05 14:07:09+08", "2024-03-05 14:07:09"},
                      ParseCase{"leapDay", "2024-02-29 00:00:00", "2024-02-29 00:00:00"},
                      ParseCase{"empty", "", std::nullopt},
                      ParseCase{"word", "yesterday", std::nullopt},
                      ParseCase{"singleDigitFields", "2024-3-5", std::nullopt},
                      ParseCase{"slashes", "2024/03/05", std::nullopt},
                      ParseCase{"noLeapDay", "2023-02-29", std::nullopt},
                      ParseCase{"dayOutOfMonth", "2024-04-31", std::nullopt},
                      ParseCase{"month13", "2024-13-01", std::nullopt},
                      ParseCase{"yearZero", "0000-01-01", std::nullopt},
                      ParseCase{"hour24", "2024-03-05 24:00:00", std::nullopt},
                      ParseCase{"minute60", "2024-03-05 14:60:00", std::nullopt},
                      ParseCase{"second60", "2024-03-05 14:07:60", std::nullopt},
                      ParseCase{"separatorWithoutTime", "2024-03-05T", std::nullopt},
                      ParseCase{"otherSeparator", "2024-03-05X14:07:09", std::nullopt},
                      ParseCase{"zoneWithoutTime", "2024-03-05Z", std::nullopt},
                      ParseCase{"pointWithoutDigits", "2024-03-05 14:07:09.", std::nullopt},
                      ParseCase{"zoneHourOutOfRange", "2024-03-05 14:07:09+25:00", std::nullopt},
                      ParseCase{"trailingBlank", "2024-03-05 14:07:09 ", std::nullopt},
                      ParseCase{"leadingBlank", " 2024-03-05 14:07:09", std::nullopt},
                      ParseCase{"trailingText", "2024-03-05 14:07:09abc", std::nullopt},
                      ParseCase{"nonAsciiDigits", "٢٠٢٤-03-05", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShiftCase {
  const char* name;
  const char* text;
  // Expected text after taking eight hours off, while toUtc8 is the text after adding them. Both
  // are empty strings when the input does not parse.
  const char* toUtc;
  const char* toUtc8;
};

class TimeShiftTest : public ::testing::TestWithParam<ShiftCase> {};

TEST_P(TimeShiftTest, shiftsByEightHours) {
  const auto& row = GetParam();
  const QString text = QString::fromUtf8(row.text);
  // Both conversions start from the same text and are not chained, so an error in one direction
  // cannot cancel out the same error in the other.
  EXPECT_EQ(TimeUtils::convertUtc8StrToUtcStr(text), QLatin1String(row.toUtc));
  EXPECT_EQ(TimeUtils::convertUtcStrToUtc8Str(text), QLatin1String(row.toUtc8));
}

// The shift has to carry into the date. In acrossYear 03:00 on 1 January less eight hours is 19:00
// on 31 December 2023, and in intoLeapDay 20:00 on 28 February plus eight hours is 04:00 on the
// 29th. A zone in the text changes nothing: 20:00 at +02:00 still gives 12:00 and 04:00.
INSTANTIATE_TEST_SUITE_P(Rows, TimeShiftTest,
                         ::testing::Values(ShiftCase{"sameDay", "2024-03-05 12:00:00",
                                                     "2024-03-05 04:00:00", "2024-03-05 20:00:00"},
                                           ShiftCase{"intoNextDay", "2024-03-05 20:00:00",
                                                     "2024-03-05 12:00:00", "2024-03-06 04:00:00"},
                                           ShiftCase{"acrossYear", "2024-01-01 03:00:00",
                                                     "2023-12-31 19:00:00", "2024-01-01 11:00:00"},
                                           ShiftCase{"intoLeapDay", "2024-02-28T20:00:00Z",
                                                     "2024-02-28 12:00:00", "2024-02-29 04:00:00"},
                                           ShiftCase{"zoneIgnored", "2024-03-05T20:00:00+02:00",
                                                     "2024-03-05 12:00:00", "2024-03-06 04:00:00"},
                                           ShiftCase{"fractionDropped", "2024-03-05 20:00:00.999",
                                                     "2024-03-05 12:00:00", "2024-03-06 04:00:00"},
                                           ShiftCase{"empty", "", "", ""},
                                           ShiftCase{"garbage", "2024-03-05 25:00:00", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CompareCase {
  const char* name;
  const char* a;
  const char* b;
  bool expected;
};

class CompareTimeTest : public ::testing::TestWithParam<CompareCase> {};

// The two sides are not treated alike: an unparsable first text gives false whatever the second
// is, while an unparsable second text gives true if the first one parses.
TEST_P(CompareTimeTest, isTrueUnlessFirstIsUnparsableOrEarlier) {
  const auto& row = GetParam();
  EXPECT_EQ(TimeUtils::compareTime(QString::fromUtf8(row.a), QString::fromUtf8(row.b)),
            row.expected);
}

// A date alone counts as its midnight, so 23:59:59 on the day before is earlier. Fractions matter
// here: 09 is earlier than 09.5. Zones are applied too: 10:00 at +08:00 is 02:00 UTC and so
// earlier than 03:00Z, although its clock digits are higher.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompareTimeTest,
    ::testing::Values(
        CompareCase{"equal", "2024-03-05 14:07:09", "2024-03-05 14:07:09", true},
        CompareCase{"equalInOtherSpelling", "2024-03-05T14:07:09", "2024-03-05 14:07:09", true},
        CompareCase{"later", "2024-03-05 14:07:10", "2024-03-05 14:07:09", true},
        CompareCase{"earlier", "2024-03-05 14:07:09", "2024-03-05 14:07:10", false},
        CompareCase{"earlierByFraction", "2024-03-05 14:07:09", "2024-03-05 14:07:09.5", false},
        CompareCase{"earlierDay", "2024-03-04 23:59:59", "2024-03-05", false},
        CompareCase{"firstUnparsable", "not a time", "2024-03-05 14:07:09", false},
        CompareCase{"secondUnparsable", "2024-03-05 14:07:09", "not a time", true},
        CompareCase{"bothUnparsable", "", "", false},
        CompareCase{"zonesCompareAsInstants", "2024-03-05T10:00:00+08:00", "2024-03-05T03:00:00Z",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
