/*
 * Opens the local store through RealmDatabase on a real file in a temporary directory, then checks
 * it from two sides: through the store's own reads and writes, and by running SQL on the file from
 * outside. openRealm gives a pending result, so the tests pass it to test::await before they touch
 * the store. Rows go in through addProject, which takes the next id and adds the record inside a
 * single write.
 */
#include "common/database/RealmDatabase.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/support/SqliteShell.h"
#include "model/project/Project.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

class RealmDatabaseTest : public ::testing::Test {
 protected:
  QString storeFile() const { return dir.filePath("default.realm"); }

  QTemporaryDir dir;
  // Must stay below dir: members are destroyed in reverse order, so the database goes before the
  // directory its lambda reads.
  RealmDatabase database{[this] { return dir.path(); }};
};

StoreResult<QVariant> addProject(ObjectStore& store, const QString& projectId) {
  // The write reports only success or failure, so the new id leaves the callback through this
  // captured variable.
  StoreResult<QVariant> id = QVariant();
  auto written = store.write([&](StoreWriter& writer) -> StoreResult<void> {
    auto next = writer.nextId<Project>();
    if (!next) return tl::unexpected(next.error());
    id = writer.add(Project(*next, projectId, "SN_1", "SN9", "2026-01-02 03:04:05", ""));
    if (!id) return tl::unexpected(id.error());
    return {};
  });
  // Looked at before id, because a write can fail after the callback has already stored an id.
  if (!written) return tl::unexpected(written.error());
  return id;
}

TEST_F(RealmDatabaseTest, localStoreHasVersionFourAndTheFifteenColumnsInOrder) {
  auto store = test::await(database.openRealm(DatabaseType::Local));
  ASSERT_TRUE(store) << store.error().detail.toStdString();
  EXPECT_EQ(test::sqliteShell(storeFile(), "PRAGMA user_version").out, "4");
  // Each pair is a column name and its notnull flag, so the first six columns are required and the
  // other nine may be null.
  EXPECT_EQ(test::sqliteShell(storeFile(),
                              "SELECT group_concat(name || ':' || \"notnull\", ' ') "
                              "FROM pragma_table_info('Project')")
                .out,
            "id:1 projectId:1 sortieId:1 deviceSn:1 projectCreatedAt:1 userPhone:1 size:0 "
            "fileNum:0 name:0 projectUpdatedAt:0 fileList:0 isUploaded:0 isDeleted:0 info:0 "
            "updatedAt:0");
  EXPECT_EQ(test::sqliteShell(storeFile(),
                              "SELECT group_concat(name) FROM pragma_index_info("
                              "(SELECT name FROM pragma_index_list('Project')))")
                .out,
            "projectId");
}

TEST_F(RealmDatabaseTest, callersStartedTogetherGetTheSameStore) {
  // Both requests are made before either is awaited, and they must end in one shared object, not
  // two stores on the same file.
  auto first = database.openRealm(DatabaseType::Local);
  auto second = database.openRealm(DatabaseType::Local);
  auto a = test::await(std::move(first));
  auto b = test::await(std::move(second));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->get(), b->get());
  auto later = test::await(database.openRealm(DatabaseType::Local));
  ASSERT_TRUE(later) << later.error().detail.toStdString();
  EXPECT_EQ(later->get(), a->get());
}

TEST_F(RealmDatabaseTest, idsStartAtOneAndFollowTheLargestAcrossRestarts) {
  {
    auto store = test::await(database.openRealm(DatabaseType::Local));
    ASSERT_TRUE(store);
    EXPECT_EQ(*addProject(**store, "a"), qint64(1));
    EXPECT_EQ(*addProject(**store, "b"), qint64(2));
    // Jumping to 40 leaves a gap: the next id must be 41, the largest plus one, where counting the
    // three rows would give 4.
    ASSERT_TRUE((*store)->write([](StoreWriter& writer) -> StoreResult<void> {
      return writer.put(Project(40, "c", "SN_1", "SN9", "t", ""));
    }));
  }
  RealmDatabase restarted([this] { return dir.path(); });
  auto store = test::await(restarted.openRealm(DatabaseType::Local));
  ASSERT_TRUE(store);
  EXPECT_EQ(*addProject(**store, "d"), qint64(41));
  auto byId = (*store)->query<Project>({{"projectId", FilterOp::equal, "b"}});
  ASSERT_TRUE(byId);
  ASSERT_EQ(byId->size(), 1u);
  EXPECT_EQ(byId->front().id(), 2);
  EXPECT_FALSE(byId->front().size()) << "absent stays absent";
}

}  // namespace
}  // namespace veyrun
