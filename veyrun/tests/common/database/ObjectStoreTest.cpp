/*
 * Tests ObjectStore against real SQLite files in a temporary folder, and often checks the result
 * from outside the store with test::sqliteShell. The usual path is to open a file with a schema,
 * write rows in one transaction through a StoreWriter, then read them back or wait for the changed
 * signal. Broken, locked, old and empty files go through the same open call. The last tests start
 * this program again as a child to prove that a reported commit is already in the file.
 */
#include "common/database/ObjectStore.h"

#include <csignal>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "common/database/SqliteConnection.h"
#include "common/support/SqliteShell.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// A record type with one field of every kind.
StoreSchema itemSchema(int version = 2) {
  // The two flags are required and primary key: id has both, name is required, and the rest may be
  // null.
  TableSchema item{QStringLiteral("Item"),
                   {{QStringLiteral("id"), FieldType::integer, true, true},
                    {QStringLiteral("name"), FieldType::text, true, false},
                    {QStringLiteral("score"), FieldType::real, false, false},
                    {QStringLiteral("flag"), FieldType::boolean, false, false},
                    {QStringLiteral("at"), FieldType::dateTime, false, false},
                    {QStringLiteral("note"), FieldType::text, false, false}},
                   {{QStringLiteral("Item_name"), {QStringLiteral("name")}}}};
  return {version, {item}};
}

// Values follow the schema's field order. The time has 123 milliseconds, so a loss of precision
// would show, and note is null unless given.
QVariantList item(qint64 id, const QString& name, QVariant note = {}) {
  return {id, name, 1.5, true, QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC), note};
}

// Puts the rows in one transaction. The first refused row ends the loop, and returning its error
// rolls back the rows before it.
StoreResult<void> putAll(ObjectStore& store, const std::vector<QVariantList>& rows) {
  return store.write([&](StoreWriter& writer) -> StoreResult<void> {
    for (const auto& row : rows) {
      if (auto put = writer.putRow(QStringLiteral("Item"), row); !put) return put;
    }
    return {};
  });
}

class ObjectStoreTest : public ::testing::Test {
 protected:
  QString path(const QString& name = QStringLiteral("store.db")) const {
    return dir.filePath(name);
  }
  // Reports a failed open without stopping the test and returns null, so a caller that goes on to
  // use the pointer relies on the open having worked.
  std::shared_ptr<ObjectStore> openOk(const StoreSchema& schema = itemSchema()) {
    auto store = ObjectStore::open(path(), schema);
    EXPECT_TRUE(store) << (store ? "" : store.error().detail.toStdString());
    return store ? *store : nullptr;
  }
  void writeFile(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  // A file that can't be opened reads as empty.
  QByteArray readFile(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }

  QTemporaryDir dir;
};

TEST_F(ObjectStoreTest, newFileGetsDeclaredTablesIndexAndVersion) {
  // The returned handle is dropped at the end of this statement, so the shell looks at a file that
  // the store has closed.
  ASSERT_TRUE(openOk());
  EXPECT_EQ(test::sqliteShell(path(), "PRAGMA user_version").out, "2");
  // One name:type:notnull:pk group per column, so id:INTEGER:1:1 is a required primary key.
  EXPECT_EQ(test::sqliteShell(path(),
                              "SELECT group_concat(name || ':' || type || ':' || "
                              "\"notnull\" || ':' || pk, ' ') FROM pragma_table_info('Item')")
                .out,
            "id:INTEGER:1:1 name:TEXT:1:0 score:REAL:0:0 flag:BOOLEAN:0:0 at:DATETIME:0:0 "
            "note:TEXT:0:0");
  EXPECT_EQ(test::sqliteShell(path(), "SELECT name FROM pragma_index_list('Item')").out,
            "Item_name");
}

TEST_F(ObjectStoreTest, committedRecordsComeBackAsCopiesAndSurviveReopening) {
  // Text with a NUL inside comes back whole only if its length is kept; treated as a C string it
  // would end after a.
  const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  {
    // The block closes the store. While a handle lives, opening the same file returns the same
    // object, and nothing would be opened afresh.
    auto store = openOk();
    ASSERT_TRUE(putAll(*store, {item(1, "one", withNul), item(2, "two")}));
  }
  auto store = openOk();
  auto first = store->findRow("Item", qint64(1));
  // The outer check is that the query worked, the inner one that it found a row.
  ASSERT_TRUE(first && *first);
  EXPECT_EQ(**first, item(1, "one", withNul));
  // QDateTime compares moments, not time zones, so the row check above would miss a change from
  // UTC to local time.
  EXPECT_EQ((**first)[4].toDateTime().timeSpec(), Qt::UTC);
  auto all = store->rows({"Item", {}, std::nullopt, true});
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 2u);
  EXPECT_EQ(test::sqliteShell(path(), "SELECT name FROM Item ORDER BY id").out, "one\ntwo");
}

// The statements a store keeps between calls: each use binds its own values and reads from
// the start, and a record put again is told apart from a new one.
TEST_F(ObjectStoreTest, repeatedPutsAndQueriesEachSeeTheirOwnValues) {
  auto store = openOk();
  StoreChanges changes;
  // Four puts in one write: rows 1 to 3 are new, then 2 is put again. So 2 is listed both as
  // inserted and as changed.
  ASSERT_TRUE(store->write([&](StoreWriter& writer) -> StoreResult<void> {
    for (const auto& row : {item(1, "één"), item(2, "two", "kept"), item(3, "three")}) {
      if (auto put = writer.putRow("Item", row); !put) return put;
    }
    // Put again with no note: the old note does not stay behind.
    if (auto put = writer.putRow("Item", item(2, "zwei")); !put) return put;
    changes = writer.changes();
    return {};
  }));
  EXPECT_EQ(changes["Item"].inserted, (QVariantList{qint64(1), qint64(2), qint64(3)}));
  EXPECT_EQ(changes["Item"].changed, QVariantList{qint64(2)});
  // The second round repeats the same queries, so a kept statement must drop the values and
  // position of the round before.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [name, id] :
         {std::pair{"zwei", 2}, std::pair{"één", 1}, std::pair{"three", 3}}) {
      auto found = store->rows({"Item", {{"name", FilterOp::equal, QString(name)}}, {}, true});
      ASSERT_TRUE(found);
      ASSERT_EQ(found->size(), 1u) << name;
      EXPECT_EQ(found->front(), item(id, name)) << name;
    }
    auto none = store->rows({"Item", {{"name", FilterOp::equal, QString("two")}}, {}, true});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
  }
}

// Two uses of one statement text at once get a statement each.
TEST(SqliteConnectionCache, aTextInUseIsCompiledAgainForTheSecondUser) {
  auto connection = SqliteConnection::open(QStringLiteral(":memory:"));
  ASSERT_TRUE(connection);
  ASSERT_TRUE((*connection)->exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2)"));
  const QString sql = QStringLiteral("SELECT v FROM t WHERE v >= ? ORDER BY v");
  QList<qint64> seen;
  {
    // Stays in use through the whole loop, so the inner request for the same text must get another
    // statement.
    auto outer = (*connection)->cached(sql);
    ASSERT_TRUE(outer);
    ASSERT_TRUE((*outer)->bind(1, 1));
    for (;;) {
      auto row = (*outer)->step();
      ASSERT_TRUE(row);
      if (!*row) break;
      seen << (*outer)->integer(0);
      auto inner = (*connection)->cached(sql);
      ASSERT_TRUE(inner);
      ASSERT_TRUE((*inner)->bind(1, 2));
      // Stepped once and given back before it has finished, so the next pass depends on a fresh
      // start.
      auto innerRow = (*inner)->step();
      ASSERT_TRUE(innerRow && *innerRow);
      seen << (*inner)->integer(0);
    }
  }
  // The outer query gives 1 and 2, and after each of them the inner one gives 2. A shared
  // statement would have lost the outer position.
  EXPECT_EQ(seen, (QList<qint64>{1, 2, 2, 2}));
  // Once given back, the kept statement starts over with new values.
  std::optional<qint64> again;
  {
    auto next = (*connection)->cached(sql);
    ASSERT_TRUE(next);
    ASSERT_TRUE((*next)->bind(1, 2));
    auto row = (*next)->step();
    ASSERT_TRUE(row && *row);
    again = (*next)->integer(0);
  }
  EXPECT_EQ(again, 2);
}

TEST_F(ObjectStoreTest, failedOrThrowingWriteRollsBackAndSignalsNothing) {
  auto store = openOk();
  QSignalSpy spy(store.get(), &ObjectStore::changed);
  ASSERT_TRUE(putAll(*store, {item(1, "kept")}));
  // Takes in the first write's signal, so that a count still at 1 in the end proves silence
  // afterwards.
  ASSERT_TRUE(test::waitUntil([&] { return spy.size() == 1; }));

  auto failed = store->write([](StoreWriter& writer) -> StoreResult<void> {
    EXPECT_TRUE(writer.putRow("Item", item(2, "lost")));
    return failure(StoreCode::writeFailed, QStringLiteral("caller gave up"));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().detail, "caller gave up");
  auto thrown = store->write([](StoreWriter& writer) -> StoreResult<void> {
    EXPECT_TRUE(writer.removeRow("Item", qint64(1)));
    // The store catches this and returns a failure with the text in its detail.
    throw std::runtime_error("boom");
  });
  ASSERT_FALSE(thrown);
  EXPECT_TRUE(thrown.error().detail.contains("boom"));
  // The second row has two values instead of six. Row 3 is valid but is lost with it, as both are
  // in one write.
  auto invalid = putAll(*store, {item(3, "fine"), {qint64(4), QVariant()}});
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().code, StoreCode::invalidRecord);

  // A signal queued by mistake would be delivered here.
  QCoreApplication::processEvents();
  EXPECT_EQ(spy.size(), 1);
  EXPECT_EQ(test::sqliteShell(path(), "SELECT group_concat(name) FROM Item").out, "kept");
}

TEST_F(ObjectStoreTest, nestedWriteIsRefusedAndOuterStillCommits) {
  auto store = openOk();
  // Starts at an unrelated code, so the check fails if the nested write goes through.
  StoreCode nestedCode = StoreCode::damaged;
  ASSERT_TRUE(store->write([&](StoreWriter& writer) -> StoreResult<void> {
    auto nested = store->write([](StoreWriter&) -> StoreResult<void> { return {}; });
    if (!nested) nestedCode = nested.error().code;
    return writer.putRow("Item", item(1, "outer"));
  }));
  EXPECT_EQ(nestedCode, StoreCode::nestedWrite);
  EXPECT_TRUE(*store->findRow("Item", qint64(1)));
}

TEST_F(ObjectStoreTest, oneQueuedSignalPerCommitWithKeysForEverySharedHandle) {
  auto store = openOk();
  ASSERT_TRUE(putAll(*store, {item(1, "a"), item(2, "b")}));
  auto again = openOk();
  ASSERT_EQ(again.get(), store.get()) << "one connection per file";
  QCoreApplication::processEvents();  // the first write's signal
  QSignalSpy spy(store.get(), &ObjectStore::changed);
  bool insideWrite = false;
  int slotsInsideWrite = 0;
  // Adds 1 for a signal that arrives during the write. The lambda has no receiver object, so it
  // runs directly when the signal is emitted.
  QObject::connect(again.get(), &ObjectStore::changed, [&] { slotsInsideWrite += insideWrite; });
  ASSERT_TRUE(store->write([&](StoreWriter& writer) -> StoreResult<void> {
    insideWrite = true;
    if (auto put = writer.putRow("Item", item(1, "a2")); !put) return put;
    QVariantList unnumbered = item(0, "c");
    // A null id asks the store for a number. The largest id is 2 at this point, so it becomes 3;
    // had row 2 been removed first, it would be 2.
    unnumbered[0] = QVariant();
    if (auto added = writer.addRow("Item", unnumbered); !added) {
      return tl::unexpected(added.error());
    }
    if (auto removed = writer.removeRow("Item", qint64(2)); !removed) {
      return tl::unexpected(removed.error());
    }
    insideWrite = false;
    return {};
  }));
  EXPECT_EQ(spy.size(), 0) << "queued, never inside the writer's call";
  ASSERT_TRUE(test::waitUntil([&] { return spy.size() == 1; }));
  const auto changes = spy.at(0).at(0).value<StoreChanges>();
  ASSERT_TRUE(changes.contains("Item"));
  EXPECT_EQ(changes.at("Item").changed, QVariantList{qint64(1)});
  EXPECT_EQ(changes.at("Item").inserted, QVariantList{qint64(3)}) << "largest id plus one";
  EXPECT_EQ(changes.at("Item").deleted, QVariantList{qint64(2)});
  EXPECT_EQ(slotsInsideWrite, 0);
}

struct BrokenFileCase {
  const char* name;
  // Prepares the file at the path, given a helper that makes a real store.
  std::function<void(const QString& file, const QString& folder)> prepare;
  StoreCode expected;
};

void shell(const QString& file, const QString& sql) {
  const auto result = test::sqliteShell(file, sql);
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
}

// A free function, because the lambdas in the table below have no fixture to call. Leaving scope
// closes the file, which writes out the bytes.
void writeBytes(const QString& file, const QByteArray& bytes) {
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
}

class ObjectStoreBrokenFileTest : public ObjectStoreTest,
                                  public ::testing::WithParamInterface<BrokenFileCase> {};

TEST_P(ObjectStoreBrokenFileTest, failsWithItsKindAndLeavesTheBytes) {
  GetParam().prepare(path(), dir.path());
  // Read after the preparation, so the comparison covers what open alone does to the file.
  const QByteArray before = readFile(path());
  auto store = ObjectStore::open(path(), itemSchema());
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().code, GetParam().expected) << store.error().detail.toStdString();
  EXPECT_FALSE(store.error().detail.isEmpty());
  EXPECT_EQ(readFile(path()), before);
}

// The rows below make variants by replacing pieces of this text. A piece that no longer matches is
// left as it is without an error, so change both together.
const QString itemTable = QStringLiteral(
    "CREATE TABLE Item (id INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL, score REAL, flag "
    "BOOLEAN, at DATETIME, note TEXT)");

INSTANTIATE_TEST_SUITE_P(
    Rows, ObjectStoreBrokenFileTest,
    ::testing::Values(
        BrokenFileCase{"garbage",
                       [](const QString& file, const QString&) {
                         // A fixed pattern that begins with the bytes 7 and 138, so the SQLite
                         // header is missing.
                         QByteArray bytes(4096, '\0');
                         for (int i = 0; i < bytes.size(); ++i)
                           bytes[i] = char((i * 131 + 7) % 251);
                         writeBytes(file, bytes);
                       },
                       StoreCode::damaged},
        BrokenFileCase{"cutMidPage",
                       [](const QString& file, const QString&) {
                         shell(file, itemTable + "; PRAGMA user_version=2;");
                         shell(file,
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                               "WHERE i < 2000) INSERT INTO Item SELECT i, printf('%0500d', "
                               "i), NULL, NULL, NULL, NULL FROM n;");
                         // A database file is whole pages, so half its size plus 1000 bytes ends
                         // inside a page. The header at the start stays intact and the damage lies
                         // further on.
                         QFile f(file);
                         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                         ASSERT_TRUE(f.resize(f.size() / 2 + 1000));
                       },
                       StoreCode::damaged},
        BrokenFileCase{"newerVersion",
                       [](const QString& file, const QString&) {
                         // The table fits; 3 is above the schema's version 2, and that alone must
                         // refuse the file.
                         shell(file, itemTable + "; PRAGMA user_version=3;");
                       },
                       StoreCode::schemaMismatch},
        BrokenFileCase{"otherColumnType",
                       [](const QString& file, const QString&) {
                         shell(file, QString(itemTable).replace("score REAL", "score TEXT") +
                                         "; PRAGMA user_version=2;");
                       },
                       StoreCode::schemaMismatch},
        BrokenFileCase{"sameVersionMissingNullableColumn",
                       [](const QString& file, const QString&) {
                         // The same gap is filled in when the file has an older version, as a
                         // later test shows; at an equal version it is a mismatch.
                         shell(file, QString(itemTable).replace(", note TEXT", "") +
                                         "; PRAGMA user_version=2;");
                       },
                       StoreCode::schemaMismatch},
        BrokenFileCase{"olderVersionMissingRequiredColumn",
                       [](const QString& file, const QString&) {
                         // Rows already there would have no value for a required column, so an
                         // older version doesn't help here.
                         shell(file, QString(itemTable).replace("name TEXT NOT NULL, ", "") +
                                         "; PRAGMA user_version=1;");
                       },
                       StoreCode::schemaMismatch}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectStoreTest, missingFolderIsUnavailable) {
  auto store = ObjectStore::open(dir.filePath("gone/store.db"), itemSchema());
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().code, StoreCode::unavailable);
}

TEST_F(ObjectStoreTest, olderVersionGetsNullableColumnsAndKeepsRows) {
  // Five values for the table without note, and no index; opening must add both the column and the
  // index and raise the version to 2.
  shell(path(), QString(itemTable).replace(", note TEXT", "") +
                    "; INSERT INTO Item VALUES (7, 'old', NULL, 1, NULL); PRAGMA user_version=1;");
  auto store = openOk();
  auto row = store->findRow("Item", qint64(7));
  ASSERT_TRUE(row && *row);
  EXPECT_EQ((**row)[1], "old");
  EXPECT_TRUE((**row)[5].isNull());
  EXPECT_EQ(test::sqliteShell(path(), "PRAGMA user_version").out, "2");
  EXPECT_EQ(test::sqliteShell(path(), "SELECT name FROM pragma_index_list('Item')").out,
            "Item_name");
}

TEST_F(ObjectStoreTest, zeroByteFileOpensAsNewStore) {
  writeFile(path(), {});
  ASSERT_TRUE(openOk());
  EXPECT_EQ(test::sqliteShell(path(), "PRAGMA user_version").out, "2");
}

TEST_F(ObjectStoreTest, storeLockedByAnotherConnectionIsUnavailable) {
  ASSERT_TRUE(openOk());  // created and closed again
  QProcess holder;
  holder.start("sqlite3", {path()});
  ASSERT_TRUE(holder.waitForStarted());
  // The exclusive transaction stays open, and with it the lock. The text held is printed after the
  // insert, so seeing it means the lock is in place.
  holder.write("BEGIN EXCLUSIVE; INSERT INTO Item (id, name) VALUES (9, 'x'); SELECT 'held';\n");
  QByteArray out;
  ASSERT_TRUE(test::waitUntil([&] {
    holder.waitForReadyRead(20);
    out += holder.readAllStandardOutput();
    return out.contains("held");
  }));
  auto store = ObjectStore::open(path(), itemSchema());
  // The holder is let go before the assertions, because a fatal one would leave the test with the
  // process still running.
  holder.write(".quit\n");
  holder.closeWriteChannel();
  holder.waitForFinished(veyrun_test::scaledMs(5000));
  ASSERT_FALSE(store);
  EXPECT_EQ(store.error().code, StoreCode::unavailable) << store.error().detail.toStdString();
}

struct QueryCase {
  const char* name;
  QString stored;
};

class ObjectStoreQueryTest : public ObjectStoreTest,
                             public ::testing::WithParamInterface<QueryCase> {};

TEST_P(ObjectStoreQueryTest, valuesMatchExactlyAndNothingElse) {
  auto store = openOk();
  const QString value = GetParam().stored;
  // Neighbours a LIKE or a case fold would also match.
  ASSERT_TRUE(putAll(*store, {item(1, value), item(2, value.toUpper() + "x"), item(3, "plain"),
                              item(4, "a%b"), item(5, "a_b"), item(6, "A")}));
  // The neighbour rows must stay out. For the value a, row 6 is A and would match if case were
  // ignored; for %, a LIKE pattern would match all six.
  auto equal = store->rows({"Item", {{"name", FilterOp::equal, value}}, std::nullopt, true});
  ASSERT_TRUE(equal);
  ASSERT_EQ(equal->size(), 1u);
  EXPECT_EQ(equal->front()[0], qint64(1));
  // More rows may rightly contain the value: a is also in plain, a%b and a_b, but not in Ax or A.
  // So the rows are checked one by one instead of counted.
  auto contains = store->rows({"Item", {{"name", FilterOp::contains, value}}, std::nullopt, true});
  ASSERT_TRUE(contains);
  QVariantList ids;
  for (const auto& row : *contains) ids << row[0];
  EXPECT_TRUE(ids.contains(qint64(1)));
  for (const auto& row : *contains) EXPECT_TRUE(row[1].toString().contains(value));
}

INSTANTIATE_TEST_SUITE_P(Rows, ObjectStoreQueryTest,
                         ::testing::Values(QueryCase{"quotes", "it's \"x\""},
                                           QueryCase{"backslash", "a\\b"},
                                           QueryCase{"percent", "%"}, QueryCase{"underscore", "_"},
                                           QueryCase{"nul", QStringLiteral("a") + QChar(0) + "b"},
                                           QueryCase{"lowercase", "a"},
                                           QueryCase{"long", QString(10240, 'q')}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectStoreTest, comparisonsAndSortingUseDeclaredFieldsOnly) {
  auto store = openOk();
  ASSERT_TRUE(putAll(*store, {item(1, "b"), item(2, "a"), item(3, "c")}));
  // Ids 2 and 3 pass the filter, and sorting by name downwards puts c before a.
  auto sorted = store->rows({"Item", {{"id", FilterOp::greaterOrEqual, 2}}, "name", false});
  ASSERT_TRUE(sorted);
  ASSERT_EQ(sorted->size(), 2u);
  EXPECT_EQ((*sorted)[0][1], "c");
  EXPECT_EQ((*sorted)[1][1], "a");
  // The last query compares an integer field with text; that is refused, not answered with no
  // rows.
  for (const StoreQuery& bad :
       {StoreQuery{"Item", {{"name; DROP TABLE Item", FilterOp::equal, "x"}}, std::nullopt, true},
        StoreQuery{"Item", {}, QString("nope"), true}, StoreQuery{"Nope", {}, std::nullopt, true},
        StoreQuery{"Item", {{"id", FilterOp::equal, "7"}}, std::nullopt, true}}) {
    auto rows = store->rows(bad);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().code, StoreCode::invalidQuery);
  }
  EXPECT_EQ(test::sqliteShell(path(), "SELECT count(*) FROM Item").out, "3");
}

// Run as a child by the durability test: commits, reports, then waits to be killed.
TEST(ObjectStoreChild, commitsThenWaitsToBeKilled) {
  const QString file = qEnvironmentVariable("VEYRUN_STORE_CHILD_FILE");
  if (file.isEmpty()) GTEST_SKIP() << "only run as the durability test's child";
  auto store = ObjectStore::open(file, itemSchema());
  ASSERT_TRUE(store);
  ASSERT_TRUE(putAll(**store, {item(1, "durable")}));
  // Printed after the write has returned, which is what the parent tests rely on. Output to a pipe
  // is buffered, so without the flush the parent would go on waiting for the line.
  std::printf("committed\n");
  std::fflush(stdout);
  char byte = 0;
  // Blocks with the store still open until the child is killed or its input is closed.
  while (std::fread(&byte, 1, 1, stdin) == 1) {
  }
}

// SIGKILL can't be handled, so no destructor or exit handler runs in the child. The row is there
// afterwards only if the commit was complete when write returned.
TEST_F(ObjectStoreTest, commitSurvivesTheProcessKilledRightAfterWrite) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEYRUN_STORE_CHILD_FILE", path());
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=ObjectStoreChild.commitsThenWaitsToBeKilled"});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray out;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        child.waitForReadyRead(50);
        out += child.readAllStandardOutput();
        return out.contains("committed\n");
      },
      test::longWait));
  ::kill(pid_t(child.processId()), SIGKILL);
  // Waits for the process to end, so that its hold on the file is gone before the shell reads.
  child.waitForFinished(veyrun_test::scaledMs(5000));
  EXPECT_EQ(test::sqliteShell(path(), "SELECT name FROM Item WHERE id = 1").out, "durable");
}

// The delete journal commits when it is unlinked: the commit has reached the disk only once
// its folder is synced after that, before the writer reports it (a power cut judged by strace).
TEST_F(ObjectStoreTest, aCommitIsOnDiskBeforeItReturnsTheJournalsUnlinkSyncedInItsFolder) {
  const QString trace = QDir(QFileInfo(path()).path()).filePath("commit.strace");
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("VEYRUN_STORE_CHILD_FILE", path());
  child.setProcessEnvironment(env);
  // -f follows threads and child processes and puts the process id before the call; -y prints the
  // path behind a descriptor, which the folder match below needs.
  child.start("strace",
              {"-f", "-y", "-o", trace, "-e", "trace=unlink,unlinkat,fsync,fdatasync,write",
               QCoreApplication::applicationFilePath(),
               "--gtest_filter=ObjectStoreChild.commitsThenWaitsToBeKilled"});
  ASSERT_TRUE(child.waitForStarted());
  QByteArray out;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        child.waitForReadyRead(50);
        out += child.readAllStandardOutput();
        return out.contains("committed\n");
      },
      test::longWait));
  // Ends the child's read loop so that it exits by itself, and strace finishes the trace with it.
  child.closeWriteChannel();
  ASSERT_TRUE(child.waitForFinished(veyrun_test::scaledMs(20000)));
  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  // strace prints paths in quotes, so the closing quote ties the match to the end of the name.
  const QByteArray journal = QFile::encodeName(path()) + "-journal\"";
  // The closing bracket right after the path means the descriptor is the folder itself, not a file
  // in it.
  const QByteArray folder = "<" + QFile::encodeName(QFileInfo(path()).absolutePath()) + ">)";
  bool unlinked = false;
  bool synced = false;
  for (const QByteArray& line : lines) {
    // The trace shows the newline as a backslash and n. This write comes after the commit has
    // returned, so later calls don't count.
    if (line.contains("committed\\n")) break;
    if ((line.contains(" unlink(") || line.contains(" unlinkat(")) && line.contains(journal)) {
      unlinked = true;
      // A sync before the last unlink says nothing about that unlink, so another one must follow
      // it.
      synced = false;
    } else if ((line.contains(" fsync(") || line.contains(" fdatasync(")) &&
               line.contains(folder)) {
      synced = true;
    }
  }
  ASSERT_TRUE(unlinked) << "no journal was unlinked before the commit returned";
  EXPECT_TRUE(synced) << "the journal's unlink was not synced in " << folder.constData()
                      << " before the commit returned";
  EXPECT_EQ(test::sqliteShell(path(), "SELECT name FROM Item WHERE id = 1").out, "durable");
}

}  // namespace
}  // namespace veyrun
