/*
 * Checks the move of an old log, appLog.log in the documents folder, into the app's own log ring.
 * Every test gets a fresh folder set and a fresh helper, so the helper's memory of an earlier try
 * does not cross tests. A test prepares files, calls migrate() and compares both places
 * afterwards.
 */
#include "utils/log/LogMigrateHelper.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "utils/log/AppLogFolder.h"

namespace veyrun {
namespace {

class LogMigrateHelperTest : public ::testing::Test {
 protected:
  [[nodiscard]] QString oldLog() const {
    return QDir(folder.folders().documents).filePath("appLog.log");
  }

  test::AppLogFolder folder;
  LogMigrateHelper helper;
};

TEST_F(LogMigrateHelperTest, appendsTheOldLogToTheAppRingAndRemovesIt) {
  ASSERT_TRUE(folder.write(folder.logFile("app_0.txt"), "current\r\n"));
  ASSERT_TRUE(folder.write(oldLog(), "old 1\nold 2 token=abc\n"));

  helper.migrate();

  // The old text goes after what the ring already holds. Its inner \n stays, its last one becomes
  // \r\n, and the token value is masked.
  EXPECT_EQ(folder.readLog("app_0.txt"), "current\r\nold 1\nold 2 token=***\r\n");
  EXPECT_FALSE(QFile::exists(oldLog()));
}

TEST_F(LogMigrateHelperTest, laterCallsDoNotTryAgain) {
  helper.migrate();
  // The first migrate() found no old log, yet it still counts as the one try.
  ASSERT_TRUE(folder.write(oldLog(), "appeared later\n"));

  helper.migrate();

  EXPECT_TRUE(QFile::exists(oldLog()));
  EXPECT_FALSE(folder.readLog("app_0.txt").contains("appeared later"));
}

TEST_F(LogMigrateHelperTest, aFailedMoveLeavesTheOldLogInPlace) {
  ASSERT_TRUE(folder.write(oldLog(), "old\n"));
  ASSERT_TRUE(folder.blockLogFolder());

  helper.migrate();

  EXPECT_EQ(folder.read(oldLog()), "old\n");
}

}  // namespace
}  // namespace veyrun
