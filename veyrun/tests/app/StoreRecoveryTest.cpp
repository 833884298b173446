/*
 * Checks setStoreAside on real files in a temporary directory: the store and its lock file move to
 * names with a shared time-stamped suffix, an unrelated file stays put, and an empty directory
 * counts as success.
 */
#include "app/StoreRecovery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace veyrun {
namespace {

// A failed ASSERT_TRUE leaves only this helper, so the calling test runs on without the file.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(StoreRecoveryTest, setsEveryFileOfTheStoreAsideUnderOneFreeName) {
  QTemporaryDir dir;
  const QDir folder(dir.path());
  const QDateTime now(QDate(2026, 12, 15), QTime(4, 5, 6));
  writeFile(folder.filePath("default.realm"), "store");
  writeFile(folder.filePath("default.realm.lock"), "lock");
  // Occupies the plain name for 04:05:06, so both moved files must end in -1, though the lock
  // file's own plain name is still free.
  writeFile(folder.filePath("default.realm.damaged-20261215-040506"), "older");
  writeFile(folder.filePath("other.realm"), "other");

  const auto moved = setStoreAside(dir.path(), "default.realm", now);
  ASSERT_TRUE(moved) << moved.error().detail.toStdString();
  EXPECT_EQ(moved->size(), 2);
  EXPECT_FALSE(folder.exists("default.realm"));
  EXPECT_TRUE(folder.exists("default.realm.damaged-20261215-040506-1"));
  EXPECT_TRUE(folder.exists("default.realm.lock.damaged-20261215-040506-1"));
  QFile older(folder.filePath("default.realm.damaged-20261215-040506"));
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  EXPECT_EQ(older.readAll(), "older") << "an earlier set-aside file was overwritten";
  EXPECT_TRUE(folder.exists("other.realm"));
}

TEST(StoreRecoveryTest, nothingToMoveIsNoFailure) {
  QTemporaryDir dir;
  const auto moved = setStoreAside(dir.path(), "default.realm", QDateTime::currentDateTime());
  ASSERT_TRUE(moved);
  EXPECT_TRUE(moved->isEmpty());
}

}  // namespace
}  // namespace veyrun
