// One check cycle of the scanner repository for 1, 5 and 20 stored scanners, each an in-process
// scanner emulator on its own loopback address, reached over a shared network (the serial
// probe). The repository runs as the app composes it: the known-device store over the device
// table, the device manager, the connection controller and the check timer; only the clock and
// the platform's Wi-Fi view are stand-ins, so the bench decides when a cycle is due. No
// reference does the same work, so the program prints the per-cycle time per scanner count.
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include "RunRecorder.h"
#include "ScannerEmulator.h"
#include "SpinUntil.h"
#include "app/Preferences.h"
#include "common/database/DatabaseDeviceTable.h"
#include "common/database/DatabaseHelper.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/RepositoryWifi.h"
#include "slam/controllers/SlamControlContext.h"
#include "slam/controllers/SlamControllerFactory.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/SlamRepositoryClock.h"
#include "slam/controllers/WifiStateService.h"
#include "slam/service/HttpPortRegistrar.h"
#include "slam/service/ServiceBrowser.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/service/SlamHttp.h"
#include "slam/src/protocol/SlamRpc.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"

namespace {

using namespace std::chrono_literals;
using veyrun::emulator::EmulatorConfig;
using veyrun::emulator::ScannerEmulator;

constexpr int scannerCounts[] = {1, 5, 20};
constexpr int cyclesPerRun = 20;
constexpr int runs = 5;
// A tick this often starts the cycle the clock made due, and shows its end.
constexpr std::chrono::milliseconds tickPeriod{1};

// Moved on by the bench; notes when each reading was taken. The repository reads it at the
// start of every cycle it runs and at every tick that finds the lock free, so the reading
// after a cycle's start comes within one tick of its end.
class SteppedClock final : public veyrun::SlamRepositoryClock {
 public:
  SteppedClock() { since.start(); }
  std::chrono::microseconds now() const override {
    readings.push_back(since.nsecsElapsed());
    return current;
  }
  QCoro::Task<> sleep(std::chrono::milliseconds duration) override {
    co_await QCoro::sleepFor(duration);
  }
  void advance(std::chrono::microseconds by) { current += by; }
  [[nodiscard]] std::size_t readingCount() const { return readings.size(); }
  [[nodiscard]] qint64 readingAt(std::size_t index) const { return readings.at(index); }

 private:
  QElapsedTimer since;
  std::chrono::microseconds current{1000000000};
  mutable std::vector<qint64> readings;
};

class NamedWifi final : public veyrun::WifiStateService {
 public:
  QCoro::Task<bool> isOnline() override { co_return true; }
  QCoro::Task<std::optional<QString>> getWifiName() override {
    co_return std::optional<QString>(QStringLiteral("HomeNet"));
  }
};

class HomeWifi final : public veyrun::RepositoryWifi {
 public:
  QCoro::Task<veyrun::ConnectedWifi> getConnectedWifi() override {
    co_return veyrun::ConnectedWifi{
        .wifi = QStringLiteral("HomeNet"), .bssid = std::nullopt, .wifiIP = std::nullopt};
  }
  QCoro::Task<> connectSlamWifi(QString, QString) override { co_return; }
};

class RefusingCloud final : public veyrun::CloudHttpClient {
 public:
  QCoro::Task<veyrun::CloudReply> post(QString, QVariantMap) override {
    co_return veyrun::CloudReply{};
  }
  QCoro::Task<veyrun::CloudReply> get(QString, QVariantMap) override {
    co_return veyrun::CloudReply{};
  }
};

class SilentBrowser final : public veyrun::ServiceBrowser {
 public:
  veyrun::Result<void, veyrun::BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
};

class NoPorts final : public veyrun::HttpPortRegistrar {
 public:
  veyrun::Result<void, veyrun::PortRegistrationError> registerPort(quint16) override { return {}; }
};

QString addressOf(int index) {
  return QStringLiteral("127.0.0.%1").arg(index + 2);
}

QString serialOf(int index) {
  return QStringLiteral("PELLAR2204%1").arg(index, 5, 10, QLatin1Char('0'));
}

// The repository over its real collaborators and `count` first-generation scanners.
class RepositoryWorld {
 public:
  explicit RepositoryWorld(int count) {
    if (!startScanners(count) || !storeScanners(count)) return;
    context.api.port = port;
    context.api.pellarHost = QStringLiteral("127.0.0.1");
    context.api.sorvikHost = QStringLiteral("127.0.0.1");
    managerSettings.api.port = port;
    store = std::make_unique<veyrun::SlamDeviceStore>(
        table,
        [this](const veyrun::BaseSlamDevice& record) {
          return veyrun::SlamControllerFactory::createController(record, context);
        },
        uploader);
    manager = std::make_unique<veyrun::SlamDeviceManager>(
        browser, ports, http,
        [](const QString& host, int rpcPort) {
          return std::make_unique<veyrun::SlamRpc>(host, rpcPort);
        },
        timers, managerSettings);
    connection =
        std::make_unique<veyrun::ConnectionController>(wifiState, [](veyrun::Receiver&) {});
    veyrun::SlamRepositoryTimings timings;
    timings.checkPeriod = tickPeriod;
    repository = std::make_unique<veyrun::SlamRepository>(
        veyrun::SlamRepositoryDeps{.store = *store,
                                   .devices = *manager,
                                   .connection = *connection,
                                   .wifi = repositoryWifi,
                                   .control = context,
                                   .clock = clock},
        timings);
    if (!veyrun::bench::spinUntil([this] { return repository->isReady(); }, 10000, 10)) return;
    static_cast<void>(QCoro::waitFor(connection->getCurrentWifi()));
    for (int index = 0; index < count; ++index) {
      const veyrun::SlamDevicePtr device = store->findDeviceBySn(serialOf(index));
      if (!device) return;
      device->setIp(addressOf(index));
    }
    // The first cycle also connects every controller, which asks its scanner for much more.
    ready = runCycle().has_value();
  }

  [[nodiscard]] bool isReady() const { return ready; }

  // Makes a cycle due and waits for it; its time from start to end, in seconds.
  [[nodiscard]] std::optional<double> runCycle() {
    const std::size_t start = clock.readingCount();
    clock.advance(3s);
    if (!veyrun::bench::spinUntil([&] { return clock.readingCount() >= start + 2; }, 60000, 1)) {
      return std::nullopt;
    }
    const double seconds =
        static_cast<double>(clock.readingAt(start + 1) - clock.readingAt(start)) / 1e9;
    settle();
    return seconds;
  }

 private:
  bool startScanners(int count) {
    // The first one picks a free port; the others take it on their own addresses.
    for (int index = 0; index < count; ++index) {
      scanners.push_back(std::make_unique<ScannerEmulator>(
          EmulatorConfig{.model = veyrun::emulator::ScannerModel::pellar,
                         .serial = serialOf(index),
                         .address = QHostAddress(addressOf(index)),
                         .port = port}));
      if (!scanners.back()->start()) {
        std::fprintf(stderr, "scanner %d: %s\n", index, qPrintable(scanners.back()->errorString()));
        return false;
      }
      port = scanners.back()->port();
    }
    return true;
  }

  bool storeScanners(int count) {
    if (!QCoro::waitFor(database.initDb())) return false;
    for (int index = 0; index < count; ++index) {
      const QVariantMap row{
          {"sn", serialOf(index)},
          {"ssid", QStringLiteral("pellar_%1").arg(index, 5, 10, QLatin1Char('0'))},
          {"name", serialOf(index)},
          {"password", QStringLiteral("wifi-secret")}};
      if (!QCoro::waitFor(database.saveDevice(row))) return false;
    }
    return true;
  }

  // The work status and error requests a cycle starts without waiting run out before the next
  // cycle is timed.
  void settle() {
    std::size_t seen = requestCount();
    for (int quiet = 0; quiet < 5;) {
      veyrun::bench::spinUntil([] { return false; }, 10, 10);
      const std::size_t now = requestCount();
      quiet = now == seen ? quiet + 1 : 0;
      seen = now;
    }
  }
  [[nodiscard]] std::size_t requestCount() const {
    std::size_t total = 0;
    for (const auto& scanner : scanners) total += scanner->requests().size();
    return total;
  }

  veyrun::test::TempFolders folders;
  veyrun::Preferences prefs{folders.path("prefs.ini")};
  veyrun::DeviceInfoList infoList{prefs};
  veyrun::SlamHttp http;
  veyrun::SlamControlContext context{.http = http, .deviceInfo = infoList, .lastPosition = [] {
                                       return std::optional<veyrun::LocationPosition>();
                                     }};
  veyrun::DatabaseHelper database;
  veyrun::DatabaseDeviceTable table{database};
  RefusingCloud cloud;
  veyrun::DeviceInfoUploader uploader{infoList, cloud};
  SilentBrowser browser;
  NoPorts ports;
  veyrun::test::ManualTimerSource timers;
  veyrun::SlamDeviceManagerSettings managerSettings;
  NamedWifi wifiState;
  HomeWifi repositoryWifi;
  SteppedClock clock;
  quint16 port = 0;
  std::vector<std::unique_ptr<ScannerEmulator>> scanners;
  std::unique_ptr<veyrun::SlamDeviceStore> store;
  std::unique_ptr<veyrun::SlamDeviceManager> manager;
  std::unique_ptr<veyrun::ConnectionController> connection;
  std::unique_ptr<veyrun::SlamRepository> repository;
  bool ready = false;
};

std::string nameFor(int count) {
  return "check cycle/" + std::to_string(count) + " scanners";
}

void checkCycle(benchmark::State& state, int count) {
  RepositoryWorld world(count);
  if (!world.isReady()) {
    state.SkipWithError("the repository did not start");
    return;
  }
  for (auto _ : state) {
    const std::optional<double> seconds = world.runCycle();
    if (!seconds) {
      state.SkipWithError("a cycle did not end");
      return;
    }
    state.SetIterationTime(*seconds);
  }
  state.counters["scanners"] = count;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (const int count : scannerCounts) {
    benchmark::RegisterBenchmark(nameFor(count).c_str(),
                                 [count](benchmark::State& state) { checkCycle(state, count); })
        ->Iterations(cyclesPerRun)
        ->Repetitions(runs)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  veyrun::bench::RunRecorder recorder(veyrun::bench::RunRecorder::Key::function);
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  // No reference does a repository's cycle; the figures stand on their own. A cycle's end is
  // seen at the next tick, so each figure may be up to one tick period long.
  for (const int count : scannerCounts) {
    const std::optional<double> median = recorder.median(nameFor(count));
    if (!median) {
      std::printf("per-cycle time, %d scanners: not measured\n", count);
      continue;
    }
    std::printf("per-cycle time, %d scanners: %.2f ms (median of %d runs, %.2f ms per scanner)\n",
                count, *median, runs, *median / count);
  }
  return 0;
}
