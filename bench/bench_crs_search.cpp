// The reference-system search through GroundControlPointHelper against the same statement on
// bare sqlite3 prepared statements, on the app's real asset.
#include <sqlite3.h>

#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "BuildPath.h"
#include "RatioLines.h"
#include "RunRecorder.h"
#include "slam/src/gcp/CrsDatabase.h"
#include "slam/src/gcp/CrsNameFold.h"
#include "slam/src/gcp/GroundControlPointHelper.h"

namespace {

// Typical operator searches, projected and geographic alike.
const std::vector<QString>& searches() {
  // Built on the first call and shared by both benchmarks. The 20 texts range from the single
  // letter "z", which can match widely, to a narrow "utm zone 50", and have "wgs 84" with and
  // without the space.
  static const std::vector<QString> texts{
      "utm",   "utm zone 50",  "cgcs2000", "wgs 84", "z",      "gk",         "beijing",
      "xian",  "3-degree",     "zone 39",  "nad83",  "etrs89", "lambert",    "gauss",
      "china", "web mercator", "wgs84",    "itrf",   "japan",  "new beijing"};
  return texts;
}

// Runs each text once for projected and once for geographic systems, 40 searches an iteration.
// waitFor turns each coroutine into a blocking call, so the searches run one after another.
void oursSearches(benchmark::State& state) {
  std::size_t rows = 0;
  for (auto _ : state) {
    for (const QString& text : searches()) {
      const auto projected = QCoro::waitFor(veyrun::GroundControlPointHelper::getProjCRS(text));
      const auto geographic = QCoro::waitFor(veyrun::GroundControlPointHelper::getGeoCRS(text));
      if (!projected || !geographic) state.SkipWithError("search failed");
      rows += projected->size() + geographic->size();
    }
  }
  // Using the sum of the rows keeps the compiler from dropping the results.
  benchmark::DoNotOptimize(rows);
}

void referenceSearches(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(VEYRUN_PROJ_LITE_DB, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot open the asset");
    // SQLite can hand back a handle even when opening fails, so it is closed on this path too;
    // closing a null handle does nothing.
    sqlite3_close(db);
    return;
  }
  std::size_t rows = 0;
  for (auto _ : state) {
    for (const QString& text : searches()) {
      // Folding belongs to the search and is timed. The array must outlive the statement, because
      // SQLITE_STATIC tells SQLite not to copy the bound text.
      const QByteArray folded = veyrun::foldCrsName(text).toUtf8();
      for (const char* kind :
           {veyrun::CrsDatabase::projectedType, veyrun::CrsDatabase::geographicType}) {
        sqlite3_stmt* statement = nullptr;
        // Prepared and finalized for each search, so compiling the statement is part of the floor.
        // The -1 makes SQLite read the text up to its terminator.
        sqlite3_prepare_v2(db, veyrun::CrsDatabase::searchSql, -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, kind, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, folded.constData(), int(folded.size()), SQLITE_STATIC);
        std::vector<std::pair<std::string, std::string>> found;
        while (sqlite3_step(statement) == SQLITE_ROW) {
          // The strings are copied because the column pointers are valid only until the next step
          // or finalize.
          found.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                             reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        }
        sqlite3_finalize(statement);
        rows += found.size();
      }
    }
  }
  sqlite3_close(db);
  benchmark::DoNotOptimize(rows);
}

BENCHMARK(referenceSearches)->Name("reference/crs_search")->Unit(benchmark::kMillisecond);
BENCHMARK(oursSearches)->Name("ours/crs_search")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The helper needs its database before the first search, and waitFor needs the application
  // object above for its event loop.
  QCoro::waitFor(veyrun::GroundControlPointHelper::initGcpDb(VEYRUN_PROJ_LITE_DB));
  benchmark::Initialize(&argc, argv);
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  // Both names must equal the registered ones letter for letter.
  veyrun::bench::printRatio(recorder, "ours/crs_search", "reference/crs_search", "time");
  return 0;
}
