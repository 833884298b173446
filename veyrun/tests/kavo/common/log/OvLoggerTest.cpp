/*
 * Checks where log lines land as the numbered rtk files fill up, and what happens when their
 * folder is gone or cannot be made. The ring tests make a LogTestFolder first, append through a
 * LogRingFile and flush before they look at the files. A table covers the choice of file for a
 * fresh ring; the tests after it follow one ring through several appends, a change on the disk or
 * a change of folder. The support folder is static state of OvLogger, so a test must not leave its
 * own value behind.
 */
#include "kavo/common/log/OvLogger.h"

#include <vector>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "kavo/common/log/LogTestFolder.h"

namespace kavo {
namespace {

using test::LogTestFolder;

constexpr qint64 full = OvLogger::fullFileSize;
// No real file has the size -1, while 0 would mean a file that exists and is empty.
constexpr qint64 missing = -1;
const QByteArray line = "x\r\n";
// Has to match the bytes of the line above: x, carriage return and line feed make 3.
constexpr qint64 lineSize = 3;

TEST(OvLoggerTest, keepsTheChosenSupportFolder) {
  const QString previous = OvLogger::appSupportDir();
  OvLogger::setAppSupportDir("/tmp/x");
  EXPECT_EQ(OvLogger::appSupportDir(), "/tmp/x");
  // The setting outlives the test, so the old folder is put back. The check above is an EXPECT
  // because a failed ASSERT would return before this line.
  OvLogger::setAppSupportDir(previous);
}

TEST(OvLoggerTest, makesTheLogFolderAgainOnEveryCall) {
  const LogTestFolder folder;
  ASSERT_EQ(OvLogger::getLogDir().value(), folder.logDir());
  ASSERT_TRUE(QDir(folder.logDir()).removeRecursively());

  EXPECT_EQ(OvLogger::getLogDir().value(), folder.logDir());
  EXPECT_TRUE(QDir(folder.logDir()).exists());
}

TEST(OvLoggerTest, failsWhenTheLogFolderCannotBeMade) {
  const LogTestFolder folder;
  // A plain file that takes the folder's own path stops a folder of that name from being made.
  QFile blocker(folder.logDir());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();

  const auto dir = OvLogger::getLogDir();
  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error().code, LogFileError::FolderUnavailable);
  LogRingFile ring("rtk");
  const auto appended = ring.append(line);
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error().code, LogFileError::FolderUnavailable);
}

// Sizes of rtk_0.txt to rtk_5.txt before and after one line; missing = no file.
struct RingCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters and
  // digits.
  const char* name;
  // Must have six entries, as the loops index 0 to 5 without a bounds check.
  std::vector<qint64> before;
  std::vector<qint64> after;
};

class OvLoggerRingTest : public ::testing::TestWithParam<RingCase> {};

TEST_P(OvLoggerRingTest, appendsTheLineToTheCurrentFile) {
  const LogTestFolder folder;
  const RingCase& row = GetParam();
  for (int index = 0; index < 6; ++index) {
    if (row.before[index] != missing) {
      folder.makeFile(QString("rtk_%1.txt").arg(index), row.before[index]);
    }
  }

  LogRingFile ring("rtk");
  ASSERT_TRUE(ring.append(line));
  // The sizes are read from the disk below, so the line has to be out of any buffer first.
  ASSERT_TRUE(ring.flush());

  for (int index = 0; index < 6; ++index) {
    const QString name = QString("rtk_%1.txt").arg(index);
    SCOPED_TRACE(name.toStdString());
    if (row.after[index] == missing) {
      EXPECT_FALSE(folder.exists(name));
    } else {
      ASSERT_TRUE(folder.exists(name));
      EXPECT_EQ(folder.size(name), row.after[index]);
    }
  }
}

// A file counts as full from exactly the limit on, and the line that reaches it is not split: full
// - 1 plus 3 bytes ends at full + 2. Files 0 to 4 take turns, and starting one removes the file
// after it. With all five full, file 0 starts again at 3 bytes and file 1 goes; once file 0 is
// full too, the gap at 1 takes the next line and file 2 goes.
INSTANTIATE_TEST_SUITE_P(
    Rotation, OvLoggerRingTest,
    ::testing::Values(RingCase{"emptyFolderStartsFileZero",
                               {missing, missing, missing, missing, missing, missing},
                               {lineSize, missing, missing, missing, missing, missing}},
                      RingCase{"oneByteBelowTheLimitTakesTheLine",
                               {full - 1, missing, missing, missing, missing, missing},
                               {full - 1 + lineSize, missing, missing, missing, missing, missing}},
                      RingCase{"atTheLimitTheLineGoesToTheNextIndex",
                               {full, missing, missing, missing, missing, missing},
                               {full, lineSize, missing, missing, missing, missing}},
                      RingCase{"aFileBelowTheLimitAtALowerIndexIsCurrent",
                               {full, 100, 100, missing, missing, missing},
                               {full, 100 + lineSize, 100, missing, missing, missing}},
                      RingCase{"allFiveFullStartsFileZeroAndRemovesFileOne",
                               {full, full, full, full, full, missing},
                               {lineSize, missing, full, full, full, missing}},
                      RingCase{"afterTheWrapTheNextFileRemovesTheOneAfterIt",
                               {full, missing, full, full, full, missing},
                               {full, lineSize, missing, full, full, missing}},
                      RingCase{"startingFileFourRemovesAStrayFileFive",
                               {full, full, full, full, missing, 7},
                               {full, full, full, full, lineSize, missing}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LogRingFileTest, rotatesByTheSizeItWroteWithoutAskingTheDisk) {
  const LogTestFolder folder;
  folder.makeFile("rtk_0.txt", full - 1);
  LogRingFile ring("rtk");

  // These 9 bytes start one below the limit and stay whole in file 0, which ends at full + 8. The
  // next two lines both fit in file 1, with no call of check() in between.
  ASSERT_TRUE(ring.append("crosses\r\n"));
  ASSERT_TRUE(ring.append("next\r\n"));
  ASSERT_TRUE(ring.append("after\r\n"));
  ASSERT_TRUE(ring.flush());

  EXPECT_EQ(folder.size("rtk_0.txt"), full - 1 + 9);
  EXPECT_EQ(folder.read("rtk_1.txt"), "next\r\nafter\r\n");
  EXPECT_EQ(ring.currentPath(), folder.file("rtk_1.txt"));
}

TEST(LogRingFileTest, aFileRemovedByHandIsMadeAgainAtTheNextCheck) {
  const LogTestFolder folder;
  LogRingFile ring("rtk");
  ASSERT_TRUE(ring.append("before\r\n"));
  ASSERT_TRUE(ring.flush());
  ASSERT_TRUE(QFile::remove(folder.file("rtk_0.txt")));

  ring.check();
  ASSERT_TRUE(ring.append("after\r\n"));
  ASSERT_TRUE(ring.flush());

  // Only the second line is there, as the first went with the deleted file.
  EXPECT_EQ(folder.read("rtk_0.txt"), "after\r\n");
}

// The check reads the size back from the disk: here a file that grew by hand.
TEST(LogRingFileTest, theCheckTakesTheSizeFromTheDisk) {
  const LogTestFolder folder;
  LogRingFile ring("rtk");
  ASSERT_TRUE(ring.append("before\r\n"));
  ASSERT_TRUE(ring.flush());
  // The ring itself wrote only 8 bytes. After check() it has to go by the size on the disk, so the
  // next line opens file 1 and file 0 stays at exactly the limit.
  ASSERT_TRUE(QFile::resize(folder.file("rtk_0.txt"), full));

  ring.check();
  ASSERT_TRUE(ring.append("after\r\n"));
  ASSERT_TRUE(ring.flush());

  EXPECT_EQ(folder.size("rtk_0.txt"), full);
  EXPECT_EQ(folder.read("rtk_1.txt"), "after\r\n");
}

TEST(LogRingFileTest, linesGoToANewSupportFolderAtOnce) {
  const LogTestFolder first;
  LogRingFile ring("rtk");
  ASSERT_TRUE(ring.append("first\r\n"));
  ASSERT_TRUE(ring.flush());
  {
    // The inner block ends the second folder before the first, and its file is read while that
    // folder still exists. The same ring is used throughout, without a call of check().
    const LogTestFolder second;
    ASSERT_TRUE(ring.append("second\r\n"));
    ASSERT_TRUE(ring.flush());
    EXPECT_EQ(second.read("rtk_0.txt"), "second\r\n");
  }
  EXPECT_EQ(first.read("rtk_0.txt"), "first\r\n");
}

TEST(OvLoggerTest, choosesTheFileWithoutWritingIt) {
  const LogTestFolder folder;
  folder.makeFile("rtk_0.txt", full);

  EXPECT_EQ(OvLogger::getLogFile("rtk").value(), folder.file("rtk_1.txt"));
  EXPECT_EQ(folder.size("rtk_1.txt"), 0);
}

}  // namespace
}  // namespace kavo
