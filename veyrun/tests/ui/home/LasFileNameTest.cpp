/*
 * Checks the name a recording gets from its start time and the folder it goes to by default. The
 * name is compared for a table of times and for two times a millisecond apart. The folder test
 * lays out an installed tree and a build tree in a temporary directory, since the answer depends
 * on what is on disk.
 */
#include "ui/home/LasFileName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/home/PreviewSettings.h"

namespace veyrun {
namespace {

struct LasNameRow {
  const char* name;
  QDateTime time;
  QString expected;
};

class LasFileNameTest : public ::testing::TestWithParam<LasNameRow> {};

// Fields are plain numbers: 09:05:02 and 41 ms end the name in 9-5-2-41, where 41 means .041 of a
// second.
TEST_P(LasFileNameTest, FieldsHaveNoLeadingZeros) {
  EXPECT_EQ(lasFileName(GetParam().time), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LasFileNameTest,
    ::testing::Values(LasNameRow{"singleDigits", QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2, 41)),
                                 "SLAM-2024-3-7-9-5-2-41.las"},
                      LasNameRow{"allZero", QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0, 0)),
                                 "SLAM-2025-1-1-0-0-0-0.las"},
                      LasNameRow{"widest", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999)),
                                 "SLAM-2026-12-31-23-59-59-999.las"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LasFileNameSameSecondTest, TwoRecordingsInOneSecondDifferByTheMillisecond) {
  const QDateTime first(QDate(2024, 3, 7), QTime(9, 5, 2, 41));
  EXPECT_NE(lasFileName(first), lasFileName(first.addMSecs(1)));
}

// Recordings go beside an installed executable, but never into a build tree (as under
// `make run`) nor a folder that is not there: those get the user's documents.
TEST(PreviewSettingsTest, TheLasFolderIsBesideTheExecutableOnlyOutsideABuildTree) {
  QTemporaryDir dir;
  const QString documents = dir.filePath("documents");
  ASSERT_TRUE(QDir().mkpath(dir.filePath("opt/veyrun/bin")));
  ASSERT_TRUE(QDir().mkpath(dir.filePath("build/dev/veyrun")));
  // Its presence is enough to mark a build tree; the file stays empty.
  QFile cache(dir.filePath("build/dev/CMakeCache.txt"));
  ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
  cache.close();

  EXPECT_EQ(PreviewSettings::defaultLasFolder(dir.filePath("opt/veyrun/bin"), documents),
            dir.filePath("opt/veyrun/bin/las"));
  EXPECT_EQ(PreviewSettings::defaultLasFolder(dir.filePath("build/dev/veyrun"), documents),
            documents);
  // Here the cache file lies in the folder itself; in the case before it lies one level above the
  // executable's folder.
  EXPECT_EQ(PreviewSettings::defaultLasFolder(dir.filePath("build/dev"), documents), documents);
  EXPECT_EQ(PreviewSettings::defaultLasFolder(dir.filePath("gone"), documents), documents);
}

}  // namespace
}  // namespace veyrun
