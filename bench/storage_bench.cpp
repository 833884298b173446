// The object store against bare sqlite3 prepared statements on the same
// schema (once looking at one column of each row found, once reading it whole
// into Qt values as the store's records need), and the sealed variant's commit
// against a plain file's. Prints ours ÷ reference as a time ratio per pair.
#include <sqlite3.h>

#include <string>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/database/SchemaMigrator.h"
#include "model/project/Project.h"

namespace {

using veyrun::ObjectStore;
using veyrun::Project;
using veyrun::StoreResult;
using veyrun::StoreWriter;

// With 20 KiB of file list in each record, one iteration writes and looks up about 100 MB.
constexpr int records = 5000;
const QString fileList = QString(20 * 1024, 'f');

QString projectId(int i) {
  // Pads i to twelve decimal digits: 42 gives 00000000-0000-4000-8000-000000000042. Both stores
  // use it for writing and for looking up, so they work on the same keys.
  return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QChar('0'));
}

Project project(int i) {
  // Row ids start at 1, as in the bare insert, while projectId and size count from 0.
  Project p(i + 1, projectId(i), "SN_1", "SN9", "2026-01-02 03:04:05", "");
  p.setFileList(fileList);
  p.setSize(i);
  return p;
}

void oursStore(benchmark::State& state) {
  for (auto _ : state) {
    // A new folder in every iteration, so each one creates the file, fills it and then reads it;
    // all of that is timed, as it is for the bare store.
    QTemporaryDir dir;
    auto store = ObjectStore::open(dir.filePath("default.realm"),
                                   veyrun::RealmDatabase::schemaOf(veyrun::DatabaseType::Local));
    if (!store) state.SkipWithError("open failed");
    // All 5,000 puts share one write call, the counterpart of the single BEGIN and COMMIT in
    // bareStore.
    auto written = (*store)->write([](StoreWriter& writer) -> StoreResult<void> {
      for (int i = 0; i < records; ++i) {
        if (auto put = writer.put(project(i)); !put) return put;
      }
      return {};
    });
    if (!written) state.SkipWithError("write failed");
    for (int i = 0; i < records; ++i) {
      auto found = (*store)->query<Project>({{"projectId", veyrun::FilterOp::equal, projectId(i)}});
      // Keeps the compiler from dropping a result that nothing else uses.
      benchmark::DoNotOptimize(found);
    }
  }
}

void exec(sqlite3* db, const char* sql) {
  sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// `wholeRecords`: each row found is read whole, its texts as Qt strings, as the store's
// records are; otherwise one column's bytes are looked at.
void bareStore(benchmark::State& state, bool wholeRecords) {
  // The table comes from the store's own schema, so both sides have the same columns.
  const QString create = veyrun::SchemaMigrator::createTableSql(Project::tableSchema());
  for (auto _ : state) {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(dir.filePath("bare.db").toUtf8().constData(), &db);
    // Makes SQLite sync to disk at the commit; with a weaker setting the reference would skip work
    // that durable storage needs.
    exec(db, "PRAGMA synchronous = FULL");
    exec(db, create.toUtf8().constData());
    // Without an index each of the 5,000 lookups would scan the whole table, about 25 million row
    // visits in all.
    exec(db, "CREATE INDEX Project_projectId ON Project (projectId)");
    // One transaction around all inserts. Outside it every insert would commit, and sync, on its
    // own.
    exec(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Project (id, projectId, sortieId, deviceSn, projectCreatedAt, "
                       "userPhone, size, fileList) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    const QByteArray list = fileList.toUtf8();
    for (int i = 0; i < records; ++i) {
      const QByteArray id = projectId(i).toUtf8();
      sqlite3_bind_int64(insert, 1, i + 1);
      // SQLITE_TRANSIENT makes SQLite copy the id, whose buffer ends with this loop pass. The file
      // list below can be SQLITE_STATIC because it outlives the statement.
      sqlite3_bind_text(insert, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, "SN_1", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 4, "SN9", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 5, "2026-01-02 03:04:05", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 6, "", -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 7, i);
      sqlite3_bind_text(insert, 8, list.constData(), int(list.size()), SQLITE_STATIC);
      sqlite3_step(insert);
      // Lets the same prepared statement run again with the next values, without compiling the SQL
      // anew.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Project WHERE projectId = ?", -1, &select, nullptr);
    for (int i = 0; i < records; ++i) {
      const QByteArray id = projectId(i).toUtf8();
      sqlite3_bind_text(select, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
      while (sqlite3_step(select) == SQLITE_ROW) {
        if (!wholeRecords) {
          // Fetches a single column, counted from 0, and copies nothing into Qt; this is the lower
          // bound for finding a row.
          benchmark::DoNotOptimize(sqlite3_column_text(select, 10));
          continue;
        }
        QVariantList row;
        for (int column = 0; column < sqlite3_column_count(select); ++column) {
          // Picks the Qt type by the stored value, not by the declared column. Integers become
          // qint64 and NULL an empty QVariant; everything else, floating point included, is read
          // as UTF-8 text.
          switch (sqlite3_column_type(select, column)) {
            case SQLITE_INTEGER:
              row << QVariant(qint64(sqlite3_column_int64(select, column)));
              break;
            case SQLITE_NULL:
              row << QVariant();
              break;
            default:
              row << QVariant(QString::fromUtf8(
                  reinterpret_cast<const char*>(sqlite3_column_text(select, column)),
                  sqlite3_column_bytes(select, column)));
          }
        }
        benchmark::DoNotOptimize(row);
      }
      // Needed before the next bind: SQLite refuses to bind to a statement that has been stepped
      // and not reset.
      sqlite3_reset(select);
    }
    // Statements go before the connection, since sqlite3_close fails with SQLITE_BUSY while one is
    // still open.
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
}

void referenceStore(benchmark::State& state) {
  bareStore(state, false);
}

void referenceStoreRecords(benchmark::State& state) {
  bareStore(state, true);
}

veyrun::StoreSchema accountSchema() {
  return {2,
          {{QStringLiteral("Account"),
            {{QStringLiteral("id"), veyrun::FieldType::integer, true, true},
             {QStringLiteral("username"), veyrun::FieldType::text, true, false},
             {QStringLiteral("password"), veyrun::FieldType::text, true, false}},
            {}}}};
}

// A few caster accounts, as the module's encrypted store holds.
void commitOneChange(benchmark::State& state, veyrun::StoreOptions options) {
  QTemporaryDir dir;
  // Opening and filling the store stay outside the timed loop, so an iteration costs one small
  // commit.
  auto store = ObjectStore::open(dir.filePath("accounts.realm"), accountSchema(), options);
  if (!store) {
    state.SkipWithError("open failed");
    return;
  }
  (void)(*store)->write([](StoreWriter& writer) -> StoreResult<void> {
    for (int i = 1; i <= 5; ++i) {
      // The values follow the field order of accountSchema: id, username, password.
      if (auto put = writer.putRow("Account", {qint64(i), QString("user%1").arg(i), "pw"}); !put) {
        return put;
      }
    }
    return {};
  });
  qint64 n = 0;
  for (auto _ : state) {
    auto written = (*store)->write([&](StoreWriter& writer) -> StoreResult<void> {
      // Writes id 1 each time, under a name that differs from the previous iteration's, so the set
      // of ids stays the same however many iterations the library chooses.
      return writer.putRow("Account", {qint64(1), QString("user%1").arg(++n), "pw"});
    });
    if (!written) state.SkipWithError("write failed");
  }
}

void oursSealedCommit(benchmark::State& state) {
  veyrun::StoreOptions options;
  // The key is the only difference from referencePlainCommit; schema, rows and loop are shared, so
  // the ratio shows what sealing adds to a commit.
  options.sealKey = QByteArray(64, 'k');
  commitOneChange(state, options);
}

void referencePlainCommit(benchmark::State& state) {
  commitOneChange(state, {});
}

// The store runs are heavy, so they get a fixed three iterations. The commits are short and leave
// the count to the library.
BENCHMARK(referenceStore)->Name("reference/store")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(referenceStoreRecords)
    ->Name("reference/store, whole records")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(oursStore)->Name("ours/store")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(referencePlainCommit)->Name("reference/commit")->Unit(benchmark::kMicrosecond);
BENCHMARK(oursSealedCommit)->Name("ours/commit")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  for (const std::string pair : {"store", "commit"}) {
    veyrun::bench::printRatio(recorder, "ours/" + pair, "reference/" + pair, "time");
  }
  // Printed on its own because the two names differ after the slash, which the loop above cannot
  // express. The text must match the registered name exactly.
  veyrun::bench::printRatio(recorder, "ours/store", "reference/store, whole records", "time");
  return 0;
}
