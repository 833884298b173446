/*
 * Checks the text forms of a FileInfo and how MultistatusParser reads listing dates. parsedByQt
 * works out the expected time with Qt's own parsers, and expectSameAsQt holds parseDate to it,
 * first for hand-picked texts and then for generated dates. The zone tests change the process-wide
 * TZ variable, so they restore it before asserting.
 */
#include "common/webdav/FileInfo.h"

#include <cstdlib>
#include <ctime>

#include <QLocale>

#include <gtest/gtest.h>

#include "ScopedState.h"
#include "common/webdav/MultistatusParser.h"

namespace veyrun {
namespace {

TEST(FileInfoTest, toStringJoinsThePiecesAsGiven) {
  FileInfo info{"/a.txt",
                "3",
                "2026-12-15 06:36:25.000",
                QDateTime(QDate(2026, 12, 15), QTime(6, 36, 25), Qt::UTC),
                "",
                std::nullopt};
  EXPECT_EQ(info.toString(),
            "FileInfo{name: a.txt, isDirectory: false ,path: /a.txt, size: 3, modificationTime: "
            "2026-12-15 06:36:25.000, creationTime: 2026-12-15 06:36:25.000, contentType: }");
  // The trailing slash is what marks a folder here, and name() leaves it out: "/SN_1/" gives
  // "SN_1".
  FileInfo folder{"/SN_1/", "0", "null", {}, "", std::nullopt};
  EXPECT_TRUE(folder.isDirectory());
  EXPECT_EQ(folder.name(), "SN_1");
}

// How listing dates were read before their common form got a parser of its own: every
// text must still give the same time (or none).
QDateTime parsedByQt(const QString& text) {
  const QString trimmed = text.trimmed();
  // The C locale keeps day and month names English on any machine. The quoted 'GMT' is matched as
  // plain letters and sets no zone, so the parsed value counts as local time.
  QDateTime time =
      QLocale::c().toDateTime(trimmed, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
  // Date and time are relabelled as UTC, not converted; toUTC() would shift them by the machine's
  // offset.
  if (time.isValid()) return QDateTime(time.date(), time.time(), Qt::UTC);
  time = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(trimmed, Qt::ISODate);
  // ISO texts can carry their own offset, so here conversion is right: 06:36:25+08:00 becomes
  // 22:36:25 UTC on the previous day.
  return time.isValid() ? time.toUTC() : QDateTime();
}

void expectSameAsQt(const QString& text) {
  const QDateTime expected = parsedByQt(text);
  const QDateTime parsed = MultistatusParser::parseDate(text);
  EXPECT_EQ(parsed.isValid(), expected.isValid()) << text.toStdString();
  EXPECT_EQ(parsed, expected) << text.toStdString();
  if (expected.isValid()) {
    // QDateTime's == compares instants, so equal times in different specs would pass without this
    // check.
    EXPECT_EQ(parsed.timeSpec(), expected.timeSpec()) << text.toStdString();
  }
}

TEST(MultistatusDateTest, readsEveryTextAsQtsFormatParserDid) {
  const char* texts[] = {
      "Tue, 15 Dec 2026 06:36:25 GMT",
      " Tue, 15 Dec 2026 06:36:25 GMT\n",
      "Wed, 15 Dec 2026 06:36:25 GMT",  // a day name that does not fit the date
      "tue, 15 dec 2026 06:36:25 GMT",
      "TUE, 15 DEC 2026 06:36:25 GMT",
      "Tue, 5 Dec 2026 06:36:25 GMT",
      "Tue,  15 Dec 2026 06:36:25 GMT",
      "Tue, 15 Dec 2026 6:36:25 GMT",
      "Tue, 15 Dec 2026 24:00:00 GMT",
      "Tue, 15 Dec 2026 23:59:60 GMT",
      "Tue, 31 Feb 2026 06:36:25 GMT",
      "Tue, 15 Dec 2026 06:36:25 UTC",
      "Tue, 15 Dec 2026 06:36:25 gmt",
      "Tue, 15 Dec 2026 06:36:25",
      "Tue 15 Dec 2026 06:36:25 GMT",
      "Tue, 15 Dez 2026 06:36:25 GMT",
      "Tue, 1a Dec 2026 06:36:25 GMT",
      "Tuesday, 15 Dec 2026 06:36:25 GMT",
      "Fri, 29 Feb 2028 00:00:00 GMT",
      "Sat, 01 Jan 0001 00:00:00 GMT",
      "2026-12-15T06:36:25Z",
      "2026-12-15T06:36:25.123Z",
      "2026-12-15T06:36:25+08:00",
      "2026-12-15",
      "",
      "   ",
      "garbage",
      "15 Dec 2026 06:36:25 GMT",
  };
  for (const char* text : texts) expectSameAsQt(QString::fromLatin1(text));
}

TEST(MultistatusDateTest, readsEveryDayOfManyYearsAsBefore) {
  const QLocale c = QLocale::c();
  // The step is 94 days, three more than 13 weeks, so the weekday moves on by three each time and
  // all seven come up.
  for (QDate date(1969, 12, 25); date.year() < 2101; date = date.addDays(7 * 13 + 3)) {
    // The time of day is derived from the date and stays in range: 25 Dec 1969, day 359, gives
    // 01:48:59.
    const QDateTime at(date, QTime(date.day() % 24, date.month() * 4, date.dayOfYear() % 60),
                       Qt::UTC);
    expectSameAsQt(c.toString(at, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")));
    // The same text with the next day's name.
    expectSameAsQt(c.toString(at.addDays(1), QStringLiteral("ddd")) +
                   c.toString(at, QStringLiteral(", dd MMM yyyy HH:mm:ss 'GMT'")));
  }
}

class FileInfoZoneTest : public ::testing::TestWithParam<const char*> {};

// The service's times stay UTC whatever the machine's zone.
TEST_P(FileInfoZoneTest, timesStayInUtc) {
  QDateTime time;
  QDateTime iso;
  QString text;
  {
    // Gone in reverse: the variable is back before the zone is read again.
    const veyrun_test::Restorer zoneRead(::tzset);
    const veyrun_test::Restorer zone = veyrun_test::keepEnvironment("TZ");
    qputenv("TZ", GetParam());
    tzset();
    time = MultistatusParser::parseDate("Tue, 15 Dec 2026 06:36:25 GMT");
    iso = MultistatusParser::parseDate("2026-12-15T06:36:25Z");
    // Formatted while the test zone is still in force, so a conversion to local time would show in
    // the text.
    text = FileInfo::timeText(time);
  }
  EXPECT_EQ(text, "2026-12-15 06:36:25.000");
  EXPECT_EQ(time.toMSecsSinceEpoch(), iso.toMSecsSinceEpoch());
  EXPECT_EQ(time.timeSpec(), Qt::UTC);
}

// One zone lies east of UTC and one west, the latter with a half-hour offset.
INSTANTIATE_TEST_SUITE_P(Zones, FileInfoZoneTest,
                         ::testing::Values("Asia/Shanghai", "America/St_Johns"));

}  // namespace
}  // namespace veyrun
