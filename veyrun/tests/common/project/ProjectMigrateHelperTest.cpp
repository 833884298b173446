/*
 * Runs the store's migration and the start-up of Global against real files in a temporary support
 * folder. The fixture supplies paths and a Global whose ProjectStoreProvider opens the store
 * there; each test first puts a file in place, then calls migrate00() directly or awaits init()
 * and realmSettled() before it looks at realm(). A store that is damaged or too new ends up under
 * a new name with its bytes unchanged, while a locked one stays where it is and the app runs
 * without a store.
 */
#include "common/project/ProjectMigrateHelper.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "app/Global.h"
#include "common/database/ProjectStoreProvider.h"
#include "common/support/SqliteShell.h"
#include "support/FileBytes.h"
#include "support/LogLines.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::readAll;

void writeAll(const QString& file, const QByteArray& bytes) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
}

// A linear congruential generator with a fixed seed, so each run gets the same bytes; quint32
// wraps modulo 2^32, and the top byte is taken because the low bits of such a generator repeat
// quickly.
QByteArray randomish(int size) {
  QByteArray bytes(size, '\0');
  quint32 state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = char(state >> 24);
  }
  return bytes;
}

class ProjectMigrateHelperTest : public ::testing::Test {
 protected:
  QString support() const { return folders.get().appSupport; }
  QString storeFile() const { return QDir(support()).filePath("default.realm"); }
  // The first star also matches a companion such as default.realm-journal, so a size of 1 means
  // that only the store itself was moved.
  QStringList asideFiles() const {
    return QDir(support()).entryList({"default.realm*.damaged-*"}, QDir::Files);
  }
  std::unique_ptr<Global> makeGlobal() {
    GlobalDeps deps = test::globalDeps(folders, secrets);
    // The lambda reads the folder through this, so the Global must be destroyed before the
    // fixture.
    deps.localStore = std::make_shared<ProjectStoreProvider>([this] { return support(); });
    return std::make_unique<Global>(std::move(deps));
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
};

TEST_F(ProjectMigrateHelperTest, movesTheStoreWithItsCompanionsAndLeavesOtherEntries) {
  writeAll(storeFile(), "store");
  writeAll(storeFile() + "-journal", "journal");
  writeAll(QDir(support()).filePath("other.realm"), "other");
  writeAll(storeFile() + ".bak", "backup");
  auto moved = test::await(ProjectMigrateHelper::migrate00());
  ASSERT_TRUE(moved);
  // Two paths are the store and its journal; the .bak file shares the prefix but is no companion.
  ASSERT_EQ(moved->size(), 2);
  EXPECT_FALSE(QFile::exists(storeFile()));
  EXPECT_TRUE(QFile::exists(QDir(support()).filePath("other.realm")));
  EXPECT_EQ(readAll(storeFile() + ".bak"), "backup");
  for (const QString& path : *moved) {
    EXPECT_EQ(readAll(path), path.contains("-journal") ? "journal" : "store");
  }
  // With the store gone, a second call succeeds with an empty list instead of failing.
  auto nothing = test::await(ProjectMigrateHelper::migrate00());
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->isEmpty());
}

TEST_F(ProjectMigrateHelperTest, damagedStoreAtStartIsSetAsideAndAnEmptyStoreOpens) {
  const QByteArray garbage = randomish(4096);
  writeAll(storeFile(), garbage);
  auto global = makeGlobal();
  test::await(global->init());
  test::await(global->realmSettled());
  ASSERT_TRUE(ObjectStore::of(global->realm()));
  EXPECT_EQ(global->realmRetries(), 1);
  const QStringList aside = asideFiles();
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(readAll(QDir(support()).filePath(aside.first())), garbage);
  EXPECT_EQ(test::sqliteShell(storeFile(), "PRAGMA user_version").out, "4");
  const QStringList log = test::logLines(support());
  EXPECT_EQ(log.filter("初始化数据库失败:{").size(), 1);
  EXPECT_EQ(log.filter(aside.first()).size(), 1) << "the new name is logged";
}

TEST_F(ProjectMigrateHelperTest, newerStoreIsSetAsideNeverRewritten) {
  // A fresh store gets user_version 4, so 5 is one version too new.
  ASSERT_EQ(test::sqliteShell(storeFile(), "CREATE TABLE t(x); PRAGMA user_version=5;").exitCode,
            0);
  const QByteArray before = readAll(storeFile());
  auto global = makeGlobal();
  test::await(global->init());
  test::await(global->realmSettled());
  ASSERT_TRUE(global->realm());
  const QStringList aside = asideFiles();
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(readAll(QDir(support()).filePath(aside.first())), before);
}

TEST_F(ProjectMigrateHelperTest, lockedStoreIsKeptAndTheAppRunsWithout) {
  {
    // Creates a valid store with a Project table, which the DELETE below needs.
    RealmDatabase first([this] { return support(); });
    ASSERT_TRUE(test::await(first.openRealm(DatabaseType::Local)));
  }  // closed again: the next opening has to read the file
  QProcess holder;
  holder.start("sqlite3", {storeFile()});
  ASSERT_TRUE(holder.waitForStarted());
  // The transaction stays open and keeps its exclusive lock; the word "held" on the output shows
  // that the lock has been taken.
  holder.write("BEGIN EXCLUSIVE; DELETE FROM Project; SELECT 'held';\n");
  QByteArray out;
  ASSERT_TRUE(test::waitUntil([&] {
    holder.waitForReadyRead(20);
    out += holder.readAllStandardOutput();
    return out.contains("held");
  }));
  GlobalDeps deps = test::globalDeps(folders, secrets);
  deps.localStore = std::make_shared<ProjectStoreProvider>([this] { return support(); });
  Global global(std::move(deps));
  test::await(global.init());
  test::await(global.realmSettled());
  // The lock is released only after realmSettled(), so every opening attempt meets it.
  holder.write(".quit\n");
  holder.closeWriteChannel();
  holder.waitForFinished(veyrun_test::scaledMs(5000));
  EXPECT_FALSE(global.realm());
  EXPECT_EQ(global.realmRetries(), 3);
  EXPECT_TRUE(asideFiles().isEmpty());
  EXPECT_TRUE(QFile::exists(storeFile()));
}

}  // namespace
}  // namespace veyrun
