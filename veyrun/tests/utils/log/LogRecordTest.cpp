/*
 * Pins the text and JSON forms of a log record, and checks that the time text appended to log
 * lines matches what Qt formats for the same moment.
 */
#include "utils/log/LogRecord.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// Built in local time, so the expected clock text does not depend on the machine's zone.
const QDateTime madeAt(QDate(2024, 5, 1), QTime(13, 45, 12, 345));

TEST(AppLogRecordTest, toStringJoinsTimeTagTypeAndMessage) {
  const LogRecord record{"Global", "E", "boom\nat main", madeAt};
  EXPECT_EQ(record.toString(), "2024-05-01 13:45:12.345 Global E boom\nat main");
}

TEST(AppLogRecordTest, toJsonGivesTheTimeWithSixDecimals) {
  const QJsonObject json = LogRecord{"I", "Global::init", "ok", madeAt}.toJson();
  EXPECT_EQ(json.value("tag").toString(), "I");
  EXPECT_EQ(json.value("type").toString(), "Global::init");
  EXPECT_EQ(json.value("msg").toString(), "ok");
  EXPECT_EQ(json.value("time").toString(), "2024-05-01 13:45:12.345000");
}

// In this order, so that the kept second is reused, left and taken again.
TEST(AppLogRecordTest, theAppendedTimeIsTheLocalTimeOfToString) {
  const qint64 base = madeAt.toMSecsSinceEpoch();
  QByteArray line = "before ";
  // The base ends in 345 ms: +654 gives .999 of the same second, +655 gives .000 of the next, -345
  // is the second's start and -346 falls into the one before. For -1, a division rounding toward
  // zero would pick the wrong second.
  for (const qint64 at : {base, base + 1, base + 654, base + 655, base - 345, base - 346,
                          base + 86'400'000, base, qint64(0), qint64(-1), qint64(-1000)}) {
    SCOPED_TRACE(at);
    // Cuts back to the seven bytes of "before ", so each round also shows that appending keeps
    // earlier text.
    line.resize(7);
    LogRecord::appendTimeText(at, line);
    EXPECT_EQ(
        line.toStdString(),
        "before " +
            QDateTime::fromMSecsSinceEpoch(at).toString("yyyy-MM-dd HH:mm:ss.zzz").toStdString());
  }
}

}  // namespace
}  // namespace veyrun
