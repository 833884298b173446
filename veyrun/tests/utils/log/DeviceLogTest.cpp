/*
 * Checks that DeviceLog writes a line per call to a log file of its own and leaves the app log
 * alone.
 */
#include "utils/log/DeviceLog.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "utils/log/AppLogFolder.h"

namespace veyrun {
namespace {

TEST(DeviceLogTest, writesSuccessAsIAndFailureAsEIntoItsOwnRing) {
  const test::AppLogFolder folder;
  const QString tag = QStringLiteral("SN0001              , getDeviceInfo");

  DeviceLog::write(tag, R"({"battery":80})", true);
  DeviceLog::write(tag, "", false);

  const QString text = QString::fromUtf8(folder.readLog("deviceLog_0.txt"));
  // The empty message of the second call still leaves the blank after the tag, and each line ends
  // in CRLF.
  const QRegularExpression layout(
      R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} I SN0001              , getDeviceInfo \{"battery":80\}\r\n)"
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} E SN0001              , getDeviceInfo \r\n$)");
  EXPECT_TRUE(layout.match(text).hasMatch()) << text.toStdString();
  EXPECT_FALSE(QFile::exists(folder.logFile("app_0.txt")));
}

}  // namespace
}  // namespace veyrun
