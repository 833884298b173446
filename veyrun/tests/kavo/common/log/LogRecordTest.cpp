/*
 * Checks the two renderings of a LogRecord, the text line and the JSON object, against one fixed
 * time, and the zone offset text that the line carries after its milliseconds.
 */
#include "kavo/common/log/LogRecord.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kavo {
namespace {

struct ZoneCase {
  const char* name;
  int offsetSeconds;
  const char* text;
};

class LogRecordZoneTest : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(LogRecordZoneTest, printsTheWholeHoursOfTheOffset) {
  EXPECT_EQ(LogRecord::zoneOffsetText(GetParam().offsetSeconds), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Offsets, LogRecordZoneTest,
                         ::testing::Values(ZoneCase{"plusFiveThirty", 5 * 3600 + 1800, "+05"},
                                           ZoneCase{"utc", 0, "+00"},
                                           ZoneCase{"minusThree", -3 * 3600, "-03"},
                                           ZoneCase{"minusHalfAnHour", -1800, "+00"},
                                           ZoneCase{"minusNineThirty", -(9 * 3600 + 1800), "-09"},
                                           ZoneCase{"plusFourteen", 14 * 3600, "+14"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The zone of five and a half hours appears as +05 in the text line; the JSON time leaves it out.
const QDateTime madeAt(QDate(2024, 5, 1), QTime(13, 45, 12, 345), QTimeZone(5 * 3600 + 1800));

TEST(LogRecordTest, toStringLaysOutTimeZoneTagAndMessage) {
  EXPECT_EQ(LogRecord("line one\r\nline two", "Rtk:link", madeAt).toString(),
            "2024.05.01 13:45:12.345+05 Rtk:link line one\r\nline two");
}

TEST(LogRecordTest, toJsonHoldsTagMessageAndMillisecondTime) {
  const QJsonObject json = LogRecord("msg", "tag", madeAt).toJson();
  EXPECT_EQ(json.value("tag").toString(), "tag");
  EXPECT_EQ(json.value("msg").toString(), "msg");
  EXPECT_EQ(json.value("time").toString(), "2024-05-01 13:45:12.345");
}

}  // namespace
}  // namespace kavo
