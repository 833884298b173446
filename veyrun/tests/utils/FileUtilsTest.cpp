/*
 * Exercises getOrCreateDir on a temporary folder: it makes a missing path with its parents,
 * returns an existing folder untouched, and reports CannotCreateDir where a folder is impossible.
 */
#include "utils/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

class FileUtilsTest : public ::testing::Test {
 protected:
  // The local file object closes as SetUp returns, so "keep" is on disk before a test body runs.
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    QFile file(root.filePath("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
  }
  QTemporaryDir root;
};

TEST_F(FileUtilsTest, createsMissingFolderWithParents) {
  const QString path = root.filePath("calibration/SN0001");
  const auto dir = FileUtils::getOrCreateDir(path);
  ASSERT_TRUE(dir.has_value()) << dir.error().detail.toStdString();
  EXPECT_EQ(*dir, path);
  EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(FileUtilsTest, existingFolderIsReturnedWithItsContent) {
  const auto dir = FileUtils::getOrCreateDir(root.path());
  ASSERT_TRUE(dir.has_value());
  EXPECT_EQ(*dir, root.path());
  EXPECT_TRUE(QFile::exists(root.filePath("plain.txt")));
}

TEST_F(FileUtilsTest, failsWhereNoFolderCanBe) {
  // An empty path, a name already taken by a plain file, and a path that would need that file as
  // its parent.
  for (const QString& path :
       {QString(), root.filePath("plain.txt"), root.filePath("plain.txt/below")}) {
    const auto dir = FileUtils::getOrCreateDir(path);
    ASSERT_FALSE(dir.has_value()) << path.toStdString();
    EXPECT_EQ(dir.error().code, FileUtilsError::CannotCreateDir);
  }
  // The failed attempts must not have replaced or emptied the file in the way.
  QFile file(root.filePath("plain.txt"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "keep");
}

}  // namespace
}  // namespace veyrun
