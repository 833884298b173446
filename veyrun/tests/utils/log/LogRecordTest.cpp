#include "utils/log/LogRecord.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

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

}  // namespace
}  // namespace veyrun
