// One refresh of the project list over 5,000 stored records (the store read, the sort by
// creation time and the split into the three tabs, with the pages filled) beside a bare store
// read of the same records. Prints ours ÷ reference as a time ratio.
#include <memory>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include "RatioLines.h"
#include "RunRecorder.h"
#include "common/database/DatabaseType.h"
#include "common/database/ObjectStore.h"
#include "common/database/RealmDatabase.h"
#include "common/project/ProjectDownloader.h"
#include "common/project/ProjectSyncHelper.h"
#include "route/Navigator.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/WifiStateService.h"
#include "support/ManualTimerSource.h"
#include "ui/projectList/MultiProjectSelectController.h"
#include "ui/projectList/ProjectListController.h"
#include "utils/Throttle.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace {

using veyrun::Project;

constexpr int records = 5000;
// Written into each record and used again as the query's filter, so the reference read matches all
// 5,000.
const QString phone = QStringLiteral("13800000077");

// Times that sort unevenly, a tenth of them unreadable; a third uploaded, two scanners.
Project project(int i) {
  // Days stop at 28, so each date exists in its month. For i = 10 the month is 1 + 70 % 12 = 11,
  // the day 1 + 130 % 28 = 19 and the hour 50 % 24 = 2: "2024-11-19 02:00:00". Indexes ending in 9
  // get the unreadable text, 500 in all.
  const QString time = i % 10 == 9 ? QStringLiteral("no time")
                                   : QStringLiteral("2024-%1-%2 %3:00:00")
                                         .arg(1 + (i * 7) % 12, 2, 10, QChar('0'))
                                         .arg(1 + (i * 13) % 28, 2, 10, QChar('0'))
                                         .arg((i * 5) % 24, 2, 10, QChar('0'));
  // Keys start at 1, and the padded index makes each identifier distinct. The 40 sortie names take
  // 125 records each.
  Project p(i + 1, QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QChar('0')),
            QStringLiteral("SN_%1").arg(i % 40), i % 2 ? "PELLAR1" : "SORVIK2", time, phone,
            QStringLiteral("project %1").arg(i));
  // True for 1,667 of the 5,000. Since 3 and 2 share no factor, both scanners get uploaded and
  // other records.
  p.setIsUploaded(i % 3 == 0);
  p.setSize(i * 1024);
  return p;
}

// Its answers are ready at once, so a caller never waits on a real network query.
class SilentWifi final : public veyrun::WifiStateService {
 public:
  QCoro::Task<bool> isOnline() override { co_return true; }
  QCoro::Task<std::optional<QString>> getWifiName() override { co_return std::nullopt; }
};

class NoScanner final : public veyrun::WebDavScannerSource {
 public:
  std::optional<veyrun::WebDavScanner> currentScanner() const override { return std::nullopt; }
};

// The store and the screen's services, made once for both benchmarks.
struct World {
  // The members below are built before this body runs, while `store` is still null. Their lambdas
  // capture `this` and read `store` when called, so they see the one assigned here. For the same
  // reason a World must stay where it was made.
  World() {
    auto opened =
        veyrun::ObjectStore::open(dir.filePath("default.realm"),
                                  veyrun::RealmDatabase::schemaOf(veyrun::DatabaseType::Local));
    if (!opened) return;
    store = *opened;
    const auto written = store->write([](veyrun::StoreWriter& writer) -> veyrun::StoreResult<void> {
      for (int i = 0; i < records; ++i) {
        // The first failed put ends the loop and hands its error back to write().
        if (auto put = writer.put(project(i)); !put) return put;
      }
      return {};
    });
    // A null store thus stands for either failure, opening or filling, and main needs just one
    // test.
    if (!written) store.reset();
  }

  // The order of these members matters: `dir` is destroyed last, after the store whose file it
  // holds, and scanners, wifi and timers come before the members that keep references to them.
  QTemporaryDir dir;
  std::shared_ptr<veyrun::ObjectStore> store;
  NoScanner scanners;
  veyrun::ProjectDownloader downloader{
      veyrun::ProjectDownloaderDeps{.scanners = scanners,
                                    .webDav = {},
                                    .store = [this] { return store; },
                                    .userPhone = [] { return phone; },
                                    .cacheFolder = dir.path()}};
  veyrun::ProjectSyncHelper sync{
      veyrun::ProjectSyncDeps{.cloud = {},
                              .store = [this] { return store; },
                              .prefs = {},
                              .userPhone = [] { return std::optional<QString>(phone); },
                              .now = [] { return QDateTime::currentDateTimeUtc(); }}};
  SilentWifi wifi;
  veyrun::ConnectionController connection{wifi, [](veyrun::Receiver&) {}};
  // Time moves only when a benchmark calls advance(), so the hold after a refresh costs no real
  // waiting.
  veyrun::test::ManualTimerSource timers;
  veyrun::ToastService toasts{timers};
  veyrun::Throttle throttle{timers};
  veyrun::Navigator navigator;
  veyrun::OvDialog dialogs{timers};
  veyrun::MultiProjectSelectController select;
};

// Points at main's local World and is set before the benchmarks run; neither tests it for null.
World* world = nullptr;

void oursRefresh(benchmark::State& state) {
  // Built once, outside the loop, so the timing covers repeated refreshes of one screen and not
  // its construction. No device is connected, and the user counts as logged in.
  veyrun::ProjectListController screen(
      veyrun::ProjectScreenDeps{.store = [] { return world->store; },
                                .currentDevice = [] { return veyrun::SlamDevicePtr(); },
                                .userPhone = [] { return phone; },
                                .isLogin = [] { return true; },
                                .downloader = world->downloader,
                                .syncHelper = world->sync,
                                .connection = world->connection,
                                .toasts = world->toasts,
                                .timers = world->timers,
                                .throttle = world->throttle,
                                .navigator = world->navigator,
                                .dialogs = world->dialogs,
                                .showBottomBar = {}},
      world->select, nullptr);
  for (auto _ : state) {
    QCoro::waitFor(screen.getProjectList());
    // The second's hold after each refresh.
    world->timers.advance(veyrun::ProjectListController::hold);
    // Records with unreadable times must be in the list too, or the count would fall short of
    // 5,000.
    if (screen.allProjects().size() != std::size_t(records)) state.SkipWithError("lost records");
  }
}

void referenceRead(benchmark::State& state) {
  for (auto _ : state) {
    auto found = world->store->query<Project>(
        {{QStringLiteral("userPhone"), veyrun::FilterOp::equal, phone}});
    // `found` is tested before its size is read, so a failed query is reported and not
    // dereferenced.
    if (!found || found->size() != std::size_t(records)) state.SkipWithError("lost records");
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(referenceRead)->Name("reference/refresh")->Unit(benchmark::kMillisecond);
BENCHMARK(oursRefresh)->Name("ours/refresh")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Made after the application object, so it is also destroyed before it.
  World made;
  // Both benchmarks need the filled store, so the program stops here without one.
  if (!made.store) return 1;
  world = &made;
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  veyrun::bench::printRatio(recorder, "ours/refresh", "reference/refresh", "time");
  return 0;
}
