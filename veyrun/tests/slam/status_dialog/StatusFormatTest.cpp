// The texts of the status views' numbers, as tables of cases.
#include <limits>
#include <optional>

#include <QString>

#include <gtest/gtest.h>

#include "QStringPrint.h"
#include "slam/status_dialog/StatusFormat.h"

namespace veyrun::work {
namespace {

namespace F = StatusFormat;

// The number splits into its last two decimal digits, the two above them and the rest, each kept
// modulo 100, so the 102 at the head of 1020304 reads as 2. Only the last part is padded. Negative
// remainders wrap: -30015 leaves -3, 0 and -15, which become 97, 0 and 85.
TEST(StatusFormatTest, firmwareVersionsReadAsThreeParts) {
  const struct {
    qint64 version;
    const char* text;
  } cases[] = {
      {30015, "3.0.15"}, {10905, "1.9.05"}, {1020304, "2.3.04"}, {0, "0.0.00"},
      {30021, "3.0.21"}, {1464, "0.14.64"}, {-1, "0.0.99"},      {-30015, "97.0.85"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F::firmwareVersion(c.version), QString::fromUtf8(c.text)) << c.version;
  }
}

// A code comes back just for a whole number that fits a qint64. 1e300 is whole as a double but far
// above the limit of about 9.2e18, where a plain cast would be undefined behaviour.
TEST(StatusFormatTest, powerTypesAreCodesOnlyAsWholeNumbers) {
  const struct {
    std::optional<double> sent;
    std::optional<qint64> code;
  } cases[] = {
      {0.0, 0},
      {3.0, 3},
      {-1.0, -1},
      {1.5, std::nullopt},
      {std::nullopt, std::nullopt},
      {1e300, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F::powerTypeCode(c.sent), c.code) << c.sent.value_or(-99);
  }
}

TEST(StatusFormatTest, valueTextsLeaveOutTheUnitOfAnAbsentValue) {
  EXPECT_EQ(F::valueText(std::optional<double>(), "V"), "");
  EXPECT_EQ(F::valueText(std::optional<double>(0.0), "V"), "0.0V");
  EXPECT_EQ(F::valueText(std::optional<double>(12.0)), "12.0");
  EXPECT_EQ(F::valueText(std::optional<double>(0.1)), "0.1");
  EXPECT_EQ(F::valueText(std::optional<double>(-2.5), "A"), "-2.5A");
  EXPECT_EQ(F::valueText(std::optional<qint64>(42), "%"), "42%");
  EXPECT_EQ(F::valueText(std::optional<qint64>(), "%"), "");
  EXPECT_EQ(F::valueText(std::optional<QString>(), "V"), "");
  // valueText writes 12.0 with its decimal, while sentText drops the decimal of a whole number.
  EXPECT_EQ(F::sentText(127), "127");
  EXPECT_EQ(F::sentText(36.5), "36.5");
}

// Rounding down works on the decimal text the scanner sent: a binary product such as
// 0.29 * 1000 = 289.99999999999994 must not lose a thousandth.
TEST(StatusFormatTest, floorRoundingTakesTheDecimalTextDown) {
  const struct {
    double value;
    int places;
    const char* text;
  } cases[] = {
      {12.37, 1, "12.3"}, {12, 1, "12.0"},      {12.99, 1, "12.9"},   {0.29, 3, "0.29"},
      {0.8, 3, "0.8"},    {0.9999, 3, "0.999"}, {1.2345, 3, "1.234"}, {-1.25, 1, "-1.3"},
      {-1.2, 1, "-1.2"},  {0.05, 1, "0.0"},     {4.35, 1, "4.3"},     {-0.99, 1, "-1.0"},
  };
  for (const auto& c : cases) {
    // Rounding goes toward minus infinity, not toward zero: -1.25 at one place becomes -1.3.
    // realText keeps one decimal for whole results but does not pad to the asked places, so 0.29
    // at three places stays 0.29.
    EXPECT_EQ(F::realText(F::floorTo(c.value, c.places)), QString::fromUtf8(c.text))
        << c.value << " at " << c.places;
  }
}

TEST(StatusFormatTest, temperatureSentinels) {
  const struct {
    std::optional<double> celsius;
    const char* pellarSensor;  // battery and FPGA
    const char* pellarBoard;   // mother board: 127 is shown
    const char* secondGen;
  } cases[] = {
      {127, " -- ", "127℃", "异常"},        {30, "30℃", "30℃", "30℃"},
      {36.5, "36.5℃", "36.5℃", "36.5℃"},    {0, "0℃", "0℃", "0℃"},
      {std::nullopt, " -- ", " -- ", "--"}, {-5, "-5℃", "-5℃", "-5℃"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F::pellarTempText(c.celsius, true), QString::fromUtf8(c.pellarSensor));
    EXPECT_EQ(F::pellarTempText(c.celsius, false), QString::fromUtf8(c.pellarBoard));
    EXPECT_EQ(F::tempTextWithError(c.celsius), QString::fromUtf8(c.secondGen));
  }
}

// Leftover seconds are dropped: 93780 = 86400 + 7200 + 180 gives 1, 2 and 3. Both forms leave out
// zero days and hours, but only the second keeps zero minutes. Negative time counts as zero; an
// absent one gives an empty text in both.
TEST(StatusFormatTest, workTimesOfBothGenerations) {
  const struct {
    std::optional<double> seconds;
    const char* first;
    const char* second;
  } cases[] = {
      {93780, "1 day2 hours3 minutes", "1 day2 hours3 minutes"},
      {3600, "1 hour", "1 hour0 minutes"},
      {3600.7, "1 hour", "1 hour0 minutes"},
      {59, "", "0 minutes"},
      {30, "", "0 minutes"},
      {7200, "2 hours", "2 hours0 minutes"},
      {90000, "1 day1 hour", "1 day1 hour0 minutes"},
      {60, "1 minute", "1 minute"},
      {172800 + 120, "2 days2 minutes", "2 days2 minutes"},
      {0, "", "0 minutes"},
      {-1, "", "0 minutes"},
      {std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F::workTimeFirstGen(c.seconds), QString::fromUtf8(c.first))
        << c.seconds.value_or(-99);
    EXPECT_EQ(F::workTimeSecondGen(c.seconds), QString::fromUtf8(c.second))
        << c.seconds.value_or(-99);
  }
}

// The format check comes before the range check, so "nan" gets the format message in both ranges.
// Bounds are inclusive: 0.5 and 1 pass as standard, 0.1 and 2.0 as development.
TEST(StatusFormatTest, motorSpeedChecks) {
  const char* format = "The motor speed should be numbers";
  const char* range = "The motor speed should be 0.5 ~ 1";
  const struct {
    const char* entry;
    const char* standard;     // null: valid
    const char* development;  // null: valid
  } cases[] = {
      {"abc", format, format},    {"", format, format},       {"0,7", format, format},
      {"0.4", range, nullptr},    {"1.2", range, nullptr},    {"0.5", nullptr, nullptr},
      {"1", nullptr, nullptr},    {"0.8", nullptr, nullptr},  {"1.5", range, nullptr},
      {"0.05", range, "0.1-2.0"}, {"2.0", range, nullptr},    {"2.01", range, "0.1-2.0"},
      {"0.1", range, nullptr},    {"-0.8", range, "0.1-2.0"}, {"1.0.0", format, format},
      {"nan", format, format},    {"1e0", nullptr, nullptr},
  };
  const auto expectError = [](const std::optional<QString>& got, const char* want,
                              const char* entry) {
    // A null expectation means the entry must be accepted. The placeholder lets a wrongly accepted
    // entry fail with readable text instead of reading an empty optional.
    if (want) {
      EXPECT_EQ(got.value_or("<valid>"), QString::fromUtf8(want)) << entry;
    } else {
      EXPECT_FALSE(got.has_value()) << entry << ": " << got.value_or("").toStdString();
    }
  };
  for (const auto& c : cases) {
    const QString entry = QString::fromUtf8(c.entry);
    expectError(F::motorSpeedError(entry, F::SpeedRange::standard), c.standard, c.entry);
    expectError(F::motorSpeedError(entry, F::SpeedRange::development), c.development, c.entry);
  }
}

}  // namespace
}  // namespace veyrun::work
