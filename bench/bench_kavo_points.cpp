// The RTK module's points: saving 100 geodetic points one after another through addPoint and
// the transformation service's stand-in, against 200 bare QNetworkAccessManager GETs to the
// same stand-in (the floor of two requests per point); and reading a project of 10,000 points
// through the repository, against one plain SQLite SELECT of the same rows through the C API.
#include <sqlite3.h>

#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "kavo/data/ProjectRepository.h"
#include "kavo/support/TransformationStandIn.h"
#include "support/MemorySecureStore.h"
#include "support/TempFolders.h"

namespace {

using kavo::CoordPoint;
using kavo::ProjectRepository;

constexpr int savedPoints = 100;
constexpr int projectPoints = 10000;

// The number alone decides the point, so ids are unique as long as the numbers are. Only the
// geodetic form is set; the planar one stays empty.
CoordPoint point(int i) {
  CoordPoint p;
  p.id = QStringLiteral("point-%1").arg(i);
  p.name = p.id;
  p.type = QStringLiteral("input");
  p.originalCoordSystem = QStringLiteral("BLH");
  p.blh = kavo::BlhCoord{22.5 + i * 1e-5, 114.0 + i * 1e-5, 10.0};
  // A fixed time keeps the stored rows equal from run to run.
  p.createdAt = QDateTime::fromMSecsSinceEpoch(1715954587042, Qt::UTC);
  p.updatedAt = p.createdAt;
  return p;
}

// Changes the central meridian of the default projection and keeps the rest. The points made above
// start at longitude 114.0 and reach 114.09999 for number 9999, close to that meridian.
kavo::CoordinateSystemConfig zone114() {
  auto config = kavo::CoordinateSystemConfig::defaultConfig();
  return config.copyWith({.projection = config.projection.copyWith({.centralMeridian = 114.0})});
}

struct Module {
  veyrun::test::TempFolders folders;
  std::map<QString, QString> entries;
  veyrun::test::MemorySecureStore secrets{entries};
  kavo::test::TransformationStandIn standIn;
  std::unique_ptr<ProjectRepository> repository;
  Module() {
    kavo::TransformationSettings settings;
    settings.port = standIn.port();
    repository = std::make_unique<ProjectRepository>(secrets, settings);
  }
  // Creates a project and applies it; false if either step fails, and nothing is applied when
  // creating fails. The save and read benchmarks need it first, as they work on the held project.
  bool makeCurrent() {
    auto made = repository->projectBuilder().create(zone114());
    return made && repository->applyProject(*made);
  }
};

void oursSave(benchmark::State& state) {
  Module module;
  // Counts on across iterations, so no id repeats: three iterations save point-0 up to point-299.
  int next = 0;
  for (auto _ : state) {
    // Each iteration saves into a newly made project, and making it is kept out of the time.
    state.PauseTiming();
    if (!module.makeCurrent()) state.SkipWithError("no project");
    state.ResumeTiming();
    for (int i = 0; i < savedPoints; ++i) {
      // Waits for each save before starting the next, so the points are not saved in parallel.
      auto added = QCoro::waitFor(module.repository->addPoint(point(next++)));
      if (!added) state.SkipWithError("addPoint failed");
    }
  }
}

void referenceSave(benchmark::State& state) {
  Module module;
  if (!module.makeCurrent()) state.SkipWithError("no project");
  QNetworkAccessManager network;
  const QUrl url(QStringLiteral("http://127.0.0.1:%1/transfer_by_file?config_file=%2&points_file=%3"
                                "&solve_type=1&coordinate_source=4&coordinate_target=2")
                     .arg(module.standIn.port())
                     .arg(QString(QUrl::toPercentEncoding(
                         module.repository->heldProject()->coordinateSystem->path)))
                     .arg(QString(QUrl::toPercentEncoding(module.folders.path("support") +
                                                          "/kavo/points.txt"))));
  QFile points(module.folders.path("support") + "/kavo/points.txt");
  // One point in degrees, minutes and seconds: 022:30:00 is 22 + 30/60 = 22.5, the latitude of
  // point 0. Closing the file writes the text out before the first request.
  if (points.open(QIODevice::WriteOnly)) points.write("point 022:30:00 114:00:00 10.0");
  points.close();
  for (auto _ : state) {
    // Two requests for each of the 100 points, 200 in all, each finished before the next is sent,
    // as in the sequential saves.
    for (int i = 0; i < 2 * savedPoints; ++i) {
      std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
      QCoro::waitFor(qCoro(reply.get()).waitForFinished());
      benchmark::DoNotOptimize(reply->readAll());
    }
  }
}

// A project of 10,000 points with their geodetic forms, written straight into the store.
std::unique_ptr<Module> bigProject() {
  // Kept on the heap so the module can be handed to the caller without moving its members. Null
  // means that some step failed.
  auto module = std::make_unique<Module>();
  if (!module->makeCurrent()) return nullptr;
  auto store = module->repository->realm();
  if (!store) return nullptr;
  const QString projectId = module->repository->heldProject()->projectId;
  // All points go through one write() call, which keeps the setup short; an error from any row
  // ends the callback at once.
  auto written = (*store)->write([&](veyrun::StoreWriter& w) -> veyrun::StoreResult<void> {
    QVariantList ids;
    for (int i = 0; i < projectPoints; ++i) {
      CoordPoint p = point(i);
      // The geodetic form is added first, because the point stores its row number and must have it
      // before put().
      auto row = w.add(*p.blh);
      if (!row) return tl::unexpected(row.error());
      p.blh->row = row->toLongLong();
      if (auto put = w.put(p); !put) return put;
      ids << p.id;
    }
    // Links the points to the project in one step, in the order they were made.
    return w.setList(kavo::RtkProject::pointsSchema().name, projectId, ids);
  });
  // The move must be written out, since a local inside a conditional expression is not moved by
  // itself.
  return written ? std::move(module) : nullptr;
}

void oursRead(benchmark::State& state) {
  auto module = bigProject();
  if (!module) {
    state.SkipWithError("no project");
    return;
  }
  const QString projectId = module->repository->heldProject()->projectId;
  for (auto _ : state) {
    auto project = module->repository->findProjectById(projectId);
    // The checks run from outside in: the call succeeded, the project was found, and it holds all
    // 10,000 points. Each one makes the next dereference valid.
    if (!project || !*project || (*project)->points.size() != size_t(projectPoints)) {
      state.SkipWithError("read failed");
    }
    benchmark::DoNotOptimize(project);
  }
}

void referenceRead(benchmark::State& state) {
  auto module = bigProject();
  if (!module) {
    state.SkipWithError("no project");
    return;
  }
  // Kept in a variable for the whole function, because the statement binds it without a copy.
  const QByteArray projectId = module->repository->heldProject()->projectId.toUtf8();
  sqlite3* db = nullptr;
  sqlite3_open((module->folders.path("support") + "/kavo/kavo.realm").toUtf8().constData(), &db);
  sqlite3_stmt* select = nullptr;
  // Prepared once, so the loop times stepping and reading. The left join keeps a point without a
  // geodetic form, and the order is that of the project's list.
  sqlite3_prepare_v2(db,
                     "SELECT p.id, p.name, p.type, p.originalCoordSystem, p.createdAt, "
                     "p.updatedAt, b.b, b.l, b.h FROM RtkProject_points l "
                     "JOIN CoordPoint p ON p.id = l.value LEFT JOIN BlhCoord b ON b.rowid = p.blh "
                     "WHERE l.owner = ? ORDER BY l.position",
                     -1, &select, nullptr);
  for (auto _ : state) {
    sqlite3_bind_text(select, 1, projectId.constData(), int(projectId.size()), SQLITE_STATIC);
    int rows = 0;
    double sum = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      for (int c = 0; c < 4; ++c) benchmark::DoNotOptimize(sqlite3_column_text(select, c));
      // Columns 4 and 6 are createdAt and the latitude; adding them up makes sure both values are
      // really read.
      sum += sqlite3_column_double(select, 6) + sqlite3_column_int64(select, 4);
      ++rows;
    }
    // Takes the statement back to its start; without it SQLite would refuse the next bind.
    sqlite3_reset(select);
    if (rows != projectPoints) state.SkipWithError("select failed");
    benchmark::DoNotOptimize(sum);
  }
  // The statement goes first, as sqlite3_close refuses a connection with unfinalized statements.
  sqlite3_finalize(select);
  sqlite3_close(db);
}

// A fixed count stops the library from raising the iterations until the time is long enough, which
// would repeat slow saves many times.
BENCHMARK(oursSave)->Name("ours/save 100 points")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(referenceSave)
    ->Name("reference/save 100 points")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(oursRead)->Name("ours/read 10000 points")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(referenceRead)
    ->Name("reference/read 10000 points")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("kavo.*.debug=false"));
  benchmark::Initialize(&argc, argv);
  // The fixed iteration count becomes part of a run's full name, so the function name is the key
  // that printRatio's plain names can match.
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printRatio(recorder, "ours/save 100 points", "reference/save 100 points", "time");
  veyrun::bench::printRatio(recorder, "ours/read 10000 points", "reference/read 10000 points",
                            "time");
  return 0;
}
