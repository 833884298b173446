/*
 * Runs the scanner repository over a real store, device table and device manager, with doubles for
 * the browser, the Wi-Fi, the clock and the cloud, and emulators as scanners. A test stores rows,
 * calls build, which waits until the repository is ready, sets the Wi-Fi with joinWifi, and then
 * starts work: by moving the clock for a timed cycle, by a network change, or by calling the
 * repository. Outcomes are read from connection states, database rows, requests seen by the
 * emulators, log lines and signals. The table-driven suites cover one decision each, with the row
 * name as the test name.
 */
#include "slam/controllers/SlamRepository.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QSignalSpy>

#include <qcoro/qcorotimer.h>

#include "common/database/DatabaseDeviceTable.h"
#include "common/database/DatabaseHelper.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/RepositoryWifi.h"
#include "slam/controllers/SystemRepositoryClock.h"
#include "slam/controllers/SystemRepositoryWifi.h"
#include "slam/controllers/WifiStateService.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/service/WebDavHelper.h"
#include "support/ManualTimerSource.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::EmulatorConfig;
using emulator::ScannerEmulator;
using emulator::ScriptedReply;
using test::await;
using test::ControllerFixture;
using test::waitUntil;

// The waits all differ, so a recorded sleep can be told by its duration: 15 ms is a work-status
// retry, 25 ms a serial retry, 150 ms the validation hold. spacing is 3 s in microseconds, the
// least distance between two cycles.
constexpr std::chrono::milliseconds probeLimit{300};
constexpr std::chrono::milliseconds workStatusWait{15};
constexpr std::chrono::milliseconds snWait{25};
constexpr std::chrono::milliseconds validationHold{150};
constexpr std::chrono::microseconds spacing{3000000};

// A clock the test moves by hand; its waits pass in real time (the test's periods are short)
// and are recorded.
class ManualClock final : public SlamRepositoryClock {
 public:
  // Time stands still until advance is called, so a cycle becomes due at a moment the test picks.
  std::chrono::microseconds now() const override { return current; }
  QCoro::Task<> sleep(std::chrono::milliseconds duration) override {
    // Recorded before the wait begins, so count sees sleeps that are still running.
    slept.push_back(duration);
    // Nothing of the clock after the wait: a probe limit may outlive the test.
    co_await QCoro::sleepFor(duration);
  }
  void advance(std::chrono::microseconds by) { current += by; }
  [[nodiscard]] long count(std::chrono::milliseconds duration) const {
    return std::count(slept.begin(), slept.end(), duration);
  }

  std::chrono::microseconds current{1000000000};
  std::vector<std::chrono::milliseconds> slept;
};

// Every reading is a cycle spacing after the one before, so every cycle that starts is due.
class HurryingClock final : public SlamRepositoryClock {
 public:
  // A reading moves the time by 3 s, which is why current is mutable: now is const.
  std::chrono::microseconds now() const override { return current += spacing; }
  QCoro::Task<> sleep(std::chrono::milliseconds duration) override {
    co_await QCoro::sleepFor(duration);
  }

 private:
  mutable std::chrono::microseconds current{1000000000};
};

// Notes how many requests the scanner had seen when each toast came.
class CountingToasts final : public ToastLayer {
 public:
  // Takes a callable rather than a number, since the count must be read at the moment of the
  // toast.
  explicit CountingToasts(std::function<std::size_t()> requests) : requests(std::move(requests)) {}
  void showToast(const QString&) override { requestsAtToast.push_back(requests()); }
  std::vector<std::size_t> requestsAtToast;

 private:
  std::function<std::size_t()> requests;
};

class NamedWifiState final : public WifiStateService {
 public:
  QCoro::Task<bool> isOnline() override { co_return true; }
  QCoro::Task<std::optional<QString>> getWifiName() override {
    co_return std::optional<QString>(name);
  }
  std::optional<QString> name;
};

struct Join {
  QString ssid;
  QString password;
};

class ScriptedRepositoryWifi final : public RepositoryWifi {
 public:
  // Reports name as the Wi-Fi until the test changes it: a join is noted but does not move the
  // computer to that network.
  QCoro::Task<ConnectedWifi> getConnectedWifi() override {
    co_return ConnectedWifi{.wifi = name,
                            .bssid = QStringLiteral("aa:bb:cc:dd:ee:ff"),
                            .wifiIP = QStringLiteral("127.0.0.1")};
  }
  QCoro::Task<> connectSlamWifi(QString ssid, QString password) override {
    joins.push_back({ssid, password});
    co_return;
  }
  std::optional<QString> name;
  std::vector<Join> joins;
};

// Kept apart from RecordingChecks because the repository owns that object; the record stays with
// the fixture and can be read whatever becomes of the checks.
struct RecordedChecks {
  std::vector<SlamDevice*> connected;
  int disconnects = 0;
};

class RecordingChecks final : public SlamConnectChecks {
 public:
  explicit RecordingChecks(RecordedChecks& record) : record(record) {}
  void connect(SlamDevice& device) override { record.connected.push_back(&device); }
  void disconnect() override { ++record.disconnects; }

 private:
  RecordedChecks& record;
};

struct RefusingCloud final : CloudHttpClient {
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

// Plays the DNS-SD daemon for the device manager.
class FakeBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
  // The address travels in a TXT entry, ips= followed by the address; emitting the signal hands
  // the service to the manager as a found one.
  void announce(const QString& name, quint16 port, const QByteArray& ips) {
    emit serviceFound({name, "_slam._tcp", port, {"ips=" + ips}});
  }
};

class NoPorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16) override { return {}; }
};

// The name equals the SSID and the password is fixed, so a test can tell the stored password from
// one that came by another way, such as an NFC text.
QVariantMap row(const QString& sn, const QString& ssid) {
  return {{"sn", sn}, {"ssid", ssid}, {"name", ssid}, {"password", "wifi-secret"}};
}

// The whole repository over real collaborators: the SQLite Device table, the store, the device
// manager fed by a scripted browser, the connection controller over a named Wi-Fi, and scanner
// emulators on loopback addresses sharing the fixture emulator's port. The fixture emulator on
// 127.0.0.1 is the first generation's default address.
class SlamRepositoryTest : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    ASSERT_TRUE(await(database.initDb()).has_value());
    // Set before build hands the timings over; a test that needs other values changes them between
    // SetUp and build. The manager's API port must be the emulator's, as the started scanners
    // listen on it too.
    timings.checkPeriod = 20ms;
    timings.probeLimit = probeLimit;
    timings.workStatusRetryWait = workStatusWait;
    timings.snRetryWait = snWait;
    timings.validationHold = validationHold;
    managerSettings.api.port = emulator.port();
  }

  // Goes to the database, so rows stored before build are there for the store's first load.
  void storeRow(const QString& sn, const QString& ssid) {
    ASSERT_TRUE(await(database.saveDevice(row(sn, ssid))).has_value());
  }

  // Without an argument the repository runs on the manual clock. The store, the manager and the
  // connection come first because the repository is built from them.
  void build(SlamRepositoryClock* useClock = nullptr) {
    store = std::make_unique<SlamDeviceStore>(
        table,
        [this](const BaseSlamDevice& record) {
          return SlamControllerFactory::createController(record, context);
        },
        uploader);
    manager = std::make_unique<SlamDeviceManager>(
        browser, ports, http,
        [](const QString& host, int port) { return std::make_unique<SlamRpc>(host, port); }, timers,
        managerSettings);
    connection = std::make_unique<ConnectionController>(
        wifiState, [](Receiver&) {}, 200ms);
    repository = std::make_unique<SlamRepository>(
        SlamRepositoryDeps{
            .store = *store,
            .devices = *manager,
            .connection = *connection,
            .wifi = repositoryWifi,
            .control = context,
            .clock = useClock ? *useClock : clock,
            .registerReceiver = [this](Receiver& receiver) { registered.push_back(&receiver); },
            .makeChecks = [this](SlamRepository&) -> std::unique_ptr<SlamConnectChecks> {
              return std::make_unique<RecordingChecks>(checks);
            },
        },
        timings);
    // Counts from here on, start-up included, which is why tests compare with a count taken just
    // before the action.
    changes = std::make_unique<QSignalSpy>(repository.get(), &SlamRepository::changed);
    added = repository->eventBus().listen([this](const AddDeviceEvent&) { ++addEvents; });
    ASSERT_TRUE(waitUntil([&] { return repository->isReady(); }));
  }

  // The computer joins a Wi-Fi as far as the connection controller and the Wi-Fi state tell.
  void joinWifi(const std::optional<QString>& name) {
    // Both doubles need the name: one serves the connection controller and the other the
    // repository. The call below makes the controller take the name up.
    wifiState.name = name;
    repositoryWifi.name = name;
    static_cast<void>(await(connection->getCurrentWifi()));
  }

  ScannerEmulator& startScanner(const QString& address, const QString& sn, bool stalled = false,
                                emulator::ScannerModel model = emulator::ScannerModel::pellar) {
    // Owned through pointers, so the returned reference stays valid when a later scanner makes the
    // vector grow. The scanner shares the fixture emulator's port and differs by its loopback
    // address.
    scanners.push_back(
        std::make_unique<ScannerEmulator>(EmulatorConfig{.model = model,
                                                         .serial = sn,
                                                         .address = QHostAddress(address),
                                                         .port = emulator.port(),
                                                         .stalled = stalled}));
    EXPECT_TRUE(scanners.back()->start()) << scanners.back()->errorString().toStdString();
    return *scanners.back();
  }

  SlamDevicePtr stored(const QString& sn) const { return store->findDeviceBySn(sn); }

  [[nodiscard]] QStringList storedSerials() {
    QStringList serials;
    const auto rows = await(database.findAllDevice());
    for (const QVariantMap& each : rows.value()) serials << each.value("sn").toString();
    return serials;
  }
  // Counts lines, not occurrences: a line holding the text twice adds one.
  [[nodiscard]] int appLogCount(const QString& text) const {
    int count = 0;
    for (const QString& line : appLog()) count += line.contains(text) ? 1 : 0;
    return count;
  }
  // Runs the event loop for a while and answers whether `pred` became true meanwhile.
  template <class Pred>
  [[nodiscard]] static bool becomesTrueWithin(Pred pred, std::chrono::milliseconds within) {
    // When the predicate must stay false the call takes the whole time, so the period is also the
    // cost of the check.
    return waitUntil(pred, within);
  }

  DatabaseHelper database;
  DatabaseDeviceTable table{database};
  RefusingCloud cloud;
  DeviceInfoUploader uploader{infoList, cloud};
  FakeBrowser browser;
  NoPorts ports;
  test::ManualTimerSource timers;
  SlamDeviceManagerSettings managerSettings;
  NamedWifiState wifiState;
  ScriptedRepositoryWifi repositoryWifi;
  ManualClock clock;
  RecordedChecks checks;
  SlamRepositoryTimings timings;
  std::vector<Receiver*> registered;
  std::vector<std::unique_ptr<ScannerEmulator>> scanners;
  int addEvents = 0;

  // Destroyed bottom up: the subscription and the spy go before the repository, and the repository
  // before the connection, the manager and the store it was built from.
  std::unique_ptr<SlamDeviceStore> store;
  std::unique_ptr<SlamDeviceManager> manager;
  std::unique_ptr<ConnectionController> connection;
  std::unique_ptr<SlamRepository> repository;
  std::unique_ptr<QSignalSpy> changes;
  Subscription added;
};

TEST_F(SlamRepositoryTest, registersAsAReceiverAndIgnoresEveryEvent) {
  build();
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0], repository.get());
  const int before = changes->count();
  repository->handleEvent(NetStateChangeEvent(NetState::None));
  EXPECT_EQ(changes->count(), before);
}

TEST_F(SlamRepositoryTest, aCycleProbesEveryStoredScannerAtOnceAndKeepsTheirControllers) {
  const QString silent = "PELLAR220400013";
  const QString pellar = "PELLAR220400011";
  const QString sorvik = "SORVIK220400033";
  const QString other = "PELLAR220400012";
  // The silent one first: were the probes made one after the other, the others would wait
  // for its limit.
  storeRow(silent, "pellar_00013");
  storeRow(pellar, "pellar_00011");
  storeRow(sorvik, "sorvik_0033");
  storeRow(other, "pellar_00012");
  startScanner("127.0.0.4", silent, true);
  ScannerEmulator& pellarScanner = startScanner("127.0.0.2", pellar);
  ScannerEmulator& sorvikScanner =
      startScanner("127.0.0.3", sorvik, false, emulator::ScannerModel::sorvik);
  // Long enough for the three that answer to finish well within the limit of the silent one, which
  // makes the order of verdicts a clear sign of parallel probes.
  timings.probeLimit = 1500ms;
  build();
  joinWifi("HomeNet");
  ASSERT_EQ(store->deviceList().size(), 4);
  const SlamDevicePtr pellarDevice = stored(pellar);
  const SlamDevicePtr sorvikDevice = stored(sorvik);
  ASSERT_EQ(sorvikDevice->deviceType(), SlamDeviceType::sorvik);
  // Never announced, so its address has to be set by hand; otherwise the default host would answer
  // for it.
  stored(silent)->setIp(QStringLiteral("127.0.0.4"));

  browser.announce(pellar, emulator.port(), "127.0.0.2");
  browser.announce(sorvik, emulator.port(), "127.0.0.3");
  // The addresses must have arrived before the clock moves, or the cycle would probe both at the
  // default host.
  ASSERT_TRUE(waitUntil(
      [&] { return pellarDevice->ip() == "127.0.0.2" && sorvikDevice->ip() == "127.0.0.3"; }));
  // The one without an address of its own is probed at the default host, which answers
  // another serial number.
  EXPECT_EQ(stored(other)->ip(), "127.0.0.1");

  QStringList verdicts;
  for (const SlamDevicePtr& device : store->deviceList()) {
    // The device is also the context object, so the connection ends with it. The list fills in the
    // order in which the verdicts fall.
    QObject::connect(device.get(), &SlamDevice::connectStateChanged, device.get(),
                     [&verdicts, sn = *device->sn] { verdicts << sn; });
  }
  // One spacing makes one cycle due; until then the ticks find nothing to do.
  clock.advance(spacing);
  ASSERT_TRUE(waitUntil([&] { return verdicts.size() == 4; }, test::longWait));
  // The silent one is first in the table yet last to get a verdict, after its 1500 ms. With probes
  // in sequence it would be first.
  EXPECT_EQ(verdicts.last(), silent);
  EXPECT_EQ(pellarDevice->connectState(), SlamConnectErrorState::connected);
  EXPECT_EQ(sorvikDevice->connectState(), SlamConnectErrorState::connected);
  EXPECT_EQ(stored(other)->connectState(), SlamConnectErrorState::disconnected);
  EXPECT_EQ(stored(silent)->connectState(), SlamConnectErrorState::disconnected);

  // A connected scanner is asked for its error and work status at every cycle: once by the
  // controller on connecting, once by the cycle, then again by the next cycle.
  const auto errorAsks = [&] { return pellarScanner.requestsTo("/slam/get_error_status").size(); };
  const auto workAsks = [&] { return pellarScanner.requestsTo("/slam/get_work_status").size(); };
  ASSERT_TRUE(waitUntil([&] { return errorAsks() >= 2 && workAsks() >= 2; }));
  // Baselines for the next cycle: only growth counts, since the controller has already asked by
  // itself on connecting.
  const auto errorBefore = errorAsks();
  const auto workBefore = workAsks();
  clock.advance(spacing);
  EXPECT_TRUE(waitUntil([&] { return errorAsks() > errorBefore && workAsks() > workBefore; }));

  sorvikScanner.stop();
  clock.advance(spacing);
  // The preceding cycle may still be waiting for the silent scanner. The clock stays ahead, so the
  // first tick after it finds the next cycle due; hence the long wait.
  EXPECT_TRUE(
      waitUntil([&] { return sorvikDevice->connectState() == SlamConnectErrorState::disconnected; },
                test::longWait));
  // Losing the connection changes the state only: the controller object and the list stay the
  // same.
  EXPECT_EQ(stored(sorvik), sorvikDevice);
  EXPECT_EQ(pellarDevice->connectState(), SlamConnectErrorState::connected);
  EXPECT_EQ(store->deviceList().size(), 4);
}

TEST_F(SlamRepositoryTest, aCycleWithinThreeSecondsOfThePreviousOneDoesNothing) {
  storeRow(QString::fromLatin1(serial), "pellar_00089");
  build();
  const auto probes = [&] { return emulator.requestsTo("/slam/get_serial_number").size(); };
  // The first cycle is three seconds after construction too.
  clock.advance(spacing - 1us);
  // At 2,999,999 µs about ten ticks of 20 ms pass without a probe.
  EXPECT_FALSE(becomesTrueWithin([&] { return probes() > 0; }, 200ms));
  // At exactly 3,000,000 µs the cycle is due: the bound is inclusive.
  clock.advance(1us);
  ASSERT_TRUE(waitUntil([&] { return probes() == 1; }));

  // The distance is measured anew from the cycle just made, with the same bound.
  clock.advance(spacing - 1us);
  EXPECT_FALSE(becomesTrueWithin([&] { return probes() > 1; }, 200ms));
  clock.advance(1us);
  EXPECT_TRUE(waitUntil([&] { return probes() == 2; }));
}

TEST_F(SlamRepositoryTest, cyclesOnTheRealClockAreThreeSecondsApart) {
  storeRow(QString::fromLatin1(serial), "pellar_00089");
  std::vector<qint64> probedAt;
  QElapsedTimer elapsed;
  // Started before build, so the first arrival time covers at least the whole wait since the
  // repository was constructed.
  elapsed.start();
  QObject::connect(&emulator, &ScannerEmulator::requestReceived, &emulator,
                   [&](const emulator::HttpRequest& request) {
                     if (request.path() == "/slam/get_serial_number") {
                       probedAt.push_back(elapsed.elapsed());
                     }
                   });
  SystemRepositoryClock realClock;
  timings.checkPeriod = 100ms;
  build(&realClock);
  ASSERT_TRUE(waitUntil([&] { return probedAt.size() >= 2; }, test::longWait));
  // Measured where the probes arrive, which lags each cycle's start by a little; the ticks
  // come every 100 ms, so anything near 3 s is the spacing at work.
  EXPECT_GE(probedAt[0], 2900);
  EXPECT_GE(probedAt[1] - probedAt[0], 2900);
}

TEST_F(SlamRepositoryTest, ticksWhileACycleRunsAreDroppedNotQueued) {
  storeRow(QString::fromLatin1(serial), "pellar_00089");
  // A silent SDK on its own Wi-Fi: one cycle takes three probe limits.
  ScriptedReply late;
  // 900 ms against a limit of 300 ms: the attempts time out, and sticky keeps the reply in place
  // for all three. The cycle therefore takes at least 900 ms.
  late.delay = probeLimit * 3;
  late.sticky = true;
  emulator.script().add("/slam/get_work_status", late);
  build();
  joinWifi("pellar_00089");
  const auto probes = [&] { return emulator.requestsTo("/slam/get_work_status").size(); };
  clock.advance(spacing);
  ASSERT_TRUE(waitUntil([&] { return probes() == 1; }));
  // The next cycle is due, and many ticks pass while this one runs.
  clock.advance(spacing);
  // 200 ms is below the 300 ms limit, so the running cycle has not yet made its second attempt
  // either; a second request now could only come from another cycle.
  EXPECT_FALSE(becomesTrueWithin([&] { return probes() > 1; }, 200ms));

  BaseSlamDevice record;
  record.sn = QStringLiteral("PELLAR220400077");
  record.ssid = QStringLiteral("pellar_00077");
  const SlamDevicePtr added(SlamControllerFactory::createController(record, context));
  // Behind the running cycle only: no tick waits in line before it.
  await(repository->addDevice(added));
  // These are the three attempts of the one cycle. A tick waiting in line would have run first and
  // brought the count to at least 4.
  EXPECT_EQ(probes(), 3u);
  EXPECT_NE(stored("PELLAR220400077"), nullptr);
}

TEST_F(SlamRepositoryTest, networkChangesDuringACycleQueueOneCycleBehindIt) {
  storeRow(QString::fromLatin1(serial), "pellar_00089");
  // A silent SDK on its own Wi-Fi: one cycle takes three probe limits, then toasts.
  ScriptedReply late;
  late.delay = probeLimit * 3;
  late.sticky = true;
  emulator.script().add("/slam/get_work_status", late);
  // No timed cycle: every cycle here follows a network change, and each one is due.
  timings.checkPeriod = std::chrono::hours(1);
  HurryingClock hurrying;
  build(&hurrying);
  joinWifi("pellar_00089");
  const auto probes = [&] { return emulator.requestsTo("/slam/get_work_status").size(); };
  CountingToasts verdicts(probes);
  context.toasts = &verdicts;

  await(connection->handleNetState(NetState::Wifi));
  ASSERT_TRUE(waitUntil([&] { return probes() == 1; }));
  // The first request is out, so the cycle is running when these three changes arrive.
  for (int change = 0; change < 3; ++change) await(connection->handleNetState(NetState::Wifi));

  // The first cycle ends before the one queued behind it starts; the later changes add none.
  ASSERT_TRUE(waitUntil([&] { return verdicts.requestsAtToast.size() >= 2; }, test::longWait));
  // Watches for twice the probe limit: a third cycle would send its first request well within that
  // time.
  EXPECT_FALSE(becomesTrueWithin([&] { return probes() > 6; }, probeLimit * 2));
  // Three attempts per cycle: the first toast comes after 3 requests and the second after 6. Had
  // each change queued a cycle of its own, there would be 12 requests in the end.
  EXPECT_EQ(verdicts.requestsAtToast, (std::vector<std::size_t>{3, 6}));
}

struct ScannerWifiRow {
  const char* name;
  QString currentWifi;
  // Replies to the work-status requests in order; the default answer after them.
  std::vector<ScriptedReply> replies;
  SlamConnectErrorState expected;
  std::size_t requests;
  long waits;
};
// GoogleTest finds PrintTo by the type of its argument and prints the name; without it a failing
// row would be shown as raw bytes.
void PrintTo(const ScannerWifiRow& row, std::ostream* out) {
  *out << row.name;
}

ScriptedReply refusedReply() {
  // A reply that arrives in time but reports failure in its envelope, as opposed to lateReply,
  // which brings nothing before the limit.
  return ScriptedReply::withEnvelope({{"status", 1}, {"message", "sdk down"}, {"data", {}}});
}
ScriptedReply lateReply() {
  ScriptedReply reply;
  reply.delay = probeLimit * 3;
  return reply;
}

class ScannerWifiProbeTest : public SlamRepositoryTest,
                             public ::testing::WithParamInterface<ScannerWifiRow> {};

TEST_P(ScannerWifiProbeTest, onAScannersWifiOnlyThatScannersSdkIsAsked) {
  const ScannerWifiRow& c = GetParam();
  storeRow(QString::fromLatin1(serial), "pellar_00089");
  // Replies are used up in order, so two refusals leave the default answer for the third attempt.
  for (const ScriptedReply& reply : c.replies) {
    emulator.script().add("/slam/get_work_status", reply);
  }
  build();
  joinWifi(c.currentWifi);
  const SlamDevicePtr device = stored(QString::fromLatin1(serial));
  ASSERT_NE(device, nullptr);

  // Counted at the verdict: a connected controller asks for its work status by itself after it.
  std::optional<std::size_t> requestsAtVerdict;
  QObject::connect(device.get(), &SlamDevice::connectStateChanged, device.get(), [&] {
    if (!requestsAtVerdict) requestsAtVerdict = emulator.requestsTo("/slam/get_work_status").size();
  });
  // The clock has not moved, so no timed cycle adds requests; the probe is this call's alone.
  await(repository->checkDeviceConnectState(device));
  EXPECT_EQ(device->connectState(), c.expected);
  EXPECT_EQ(requestsAtVerdict, c.requests);
  // The Wi-Fi name already tells which scanner is there, so the serial number is not asked for.
  EXPECT_TRUE(emulator.requestsTo("/slam/get_serial_number").empty());
  // A failed attempt is followed by a wait, the third one included: three failures give 3 waits,
  // two failures and a success give 2.
  EXPECT_EQ(clock.count(workStatusWait), c.waits);
  // Only errorSlamSdk is shown to the user; a plain disconnect raises no toast.
  const bool silent = c.expected == SlamConnectErrorState::errorSlamSdk;
  EXPECT_EQ(toasts.shown.size(), silent ? 1 : 0);
  if (silent) {
    EXPECT_EQ(toasts.shown[0],
              "Connection abnormal, please restart the SLAM device and try again. If this happen "
              "some times, please contact the after-sales staff");
    EXPECT_EQ(appLogCount("sdk not started pellar_00089"), 1);
    EXPECT_EQ(appLogCount("PELLAR220400089 -- SlamConnectErrorState.errorSlamSdk "), 1);
  }
}

// Names are compared without the blanks at their ends and without regard to case. On another
// scanner's Wi-Fi the device is disconnected with 0 requests. Two refusals leave room for a third
// attempt, while three refusals and three late replies both end as errorSlamSdk.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScannerWifiProbeTest,
    ::testing::Values(
        ScannerWifiRow{"sameWifiInOtherCaseAndBlanks",
                       " PELLAR_00089 ",
                       {},
                       SlamConnectErrorState::connected,
                       1,
                       0},
        ScannerWifiRow{
            "anotherScannersWifi", "pellar_00077", {}, SlamConnectErrorState::disconnected, 0, 0},
        ScannerWifiRow{"answersAtTheThirdAttempt",
                       "pellar_00089",
                       {refusedReply(), refusedReply()},
                       SlamConnectErrorState::connected,
                       3,
                       2},
        ScannerWifiRow{"sdkRefusesThreeTimes",
                       "pellar_00089",
                       {refusedReply(), refusedReply(), refusedReply()},
                       SlamConnectErrorState::errorSlamSdk,
                       3,
                       3},
        ScannerWifiRow{"sdkAnswersOnlyAfterTheLimit",
                       "pellar_00089",
                       {lateReply(), lateReply(), lateReply()},
                       SlamConnectErrorState::errorSlamSdk,
                       3,
                       3}),
    [](const auto& info) { return std::string(info.param.name); });

// answeredSerial is what the scanner says at the stored device's address; reply, when set,
// replaces its answer to the first request for the serial.
struct SharedNetworkRow {
  const char* name;
  std::optional<QString> currentWifi;
  QString answeredSerial;
  bool stalled;
  std::optional<ScriptedReply> reply;
  SlamConnectErrorState expected;
};
void PrintTo(const SharedNetworkRow& row, std::ostream* out) {
  *out << row.name;
}

class SharedNetworkProbeTest : public SlamRepositoryTest,
                               public ::testing::WithParamInterface<SharedNetworkRow> {};

TEST_P(SharedNetworkProbeTest, onASharedNetworkTheScannerMustTellItsOwnSerial) {
  const SharedNetworkRow& c = GetParam();
  const QString sn = "PELLAR220400055";
  storeRow(sn, "pellar_00055");
  ScannerEmulator& scanner = startScanner("127.0.0.2", c.answeredSerial, c.stalled);
  if (c.reply) scanner.script().add("/slam/get_serial_number", *c.reply);
  build();
  joinWifi(c.currentWifi);
  const SlamDevicePtr device = stored(sn);
  ASSERT_NE(device, nullptr);
  // Points the stored device at the scanner started above; the default host would answer with the
  // fixture emulator's serial instead.
  device->setIp(QStringLiteral("127.0.0.2"));

  // The verdict is taken from the return value here, not from the device's state. On a shared
  // network the serial decides, so the work status is not asked for.
  EXPECT_EQ(await(repository->validateConnectState(device)), c.expected);
  EXPECT_TRUE(scanner.requestsTo("/slam/get_work_status").empty());
}

// Only the scanner's own serial number counts as connected, with or without a Wi-Fi name. Another
// serial, a refusal, silence and an answer after the 300 ms limit all end as disconnected; none
// gives errorSlamSdk, unlike on the scanner's own Wi-Fi.
INSTANTIATE_TEST_SUITE_P(
    Rows, SharedNetworkProbeTest,
    ::testing::Values(SharedNetworkRow{"ownSerial", "HomeNet", "PELLAR220400055", false,
                                       std::nullopt, SlamConnectErrorState::connected},
                      SharedNetworkRow{"ownSerialWithoutWifi", std::nullopt, "PELLAR220400055",
                                       false, std::nullopt, SlamConnectErrorState::connected},
                      SharedNetworkRow{"anotherSerial", "HomeNet", "PELLAR220400056", false,
                                       std::nullopt, SlamConnectErrorState::disconnected},
                      SharedNetworkRow{"refused", "HomeNet", "PELLAR220400055", false,
                                       refusedReply(), SlamConnectErrorState::disconnected},
                      SharedNetworkRow{"neverAnswers", "HomeNet", "PELLAR220400055", true,
                                       std::nullopt, SlamConnectErrorState::disconnected},
                      SharedNetworkRow{"answersAfterTheLimit", "HomeNet", "PELLAR220400055", false,
                                       lateReply(), SlamConnectErrorState::disconnected}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlamRepositoryTest, theScannerOfTheWifiIsAddedOnceAndThenFoundAsTheStoresOwnController) {
  build();
  joinWifi("pellar_00089");

  // The table is empty, so the scanner has to be recognised by the Wi-Fi name and asked for its
  // serial at the default host.
  EXPECT_EQ(await(repository->validateOnWifi()), SlamConnectState::connectNotAdded);
  const SlamDevicePtr first = repository->currentDevice();
  ASSERT_NE(first, nullptr);
  // Must be the store's own object; a second controller for the same scanner would hold a state of
  // its own.
  EXPECT_EQ(first, stored(QString::fromLatin1(serial)));
  EXPECT_EQ(storedSerials(), QStringList{QString::fromLatin1(serial)});
  EXPECT_EQ(repository->wifiName(), QStringLiteral("pellar_00089"));
  EXPECT_EQ(appLogCount("添加设备 PELLAR220400089"), 1);
  EXPECT_TRUE(waitUntil([&] { return addEvents == 1; }));

  // Within the hold the next validation would answer checking.
  ASSERT_TRUE(waitUntil([&] { return !repository->isChecking(); }));
  EXPECT_EQ(await(repository->validateOnWifi()), SlamConnectState::connectLocal);
  EXPECT_EQ(repository->currentDevice(), first);
  EXPECT_EQ(store->deviceList().size(), 1);
  EXPECT_EQ(addEvents, 1);
  // A repeated validation connects the checks again although the device is the same, hence two
  // equal entries.
  EXPECT_EQ(checks.connected, (std::vector<SlamDevice*>{first.get(), first.get()}));
}

struct LookupRow {
  const char* name;
  std::optional<QString> wifi;
  QString storedSsid;
  SlamConnectState expected;
};
void PrintTo(const LookupRow& row, std::ostream* out) {
  *out << row.name;
}

class WifiLookupTest : public SlamRepositoryTest,
                       public ::testing::WithParamInterface<LookupRow> {};

TEST_P(WifiLookupTest, validationFindsTheStoredScannerOfTheWifi) {
  const LookupRow& c = GetParam();
  storeRow(QString::fromLatin1(serial), c.storedSsid);
  build();
  joinWifi(c.wifi);

  EXPECT_EQ(await(repository->validateOnWifi()), c.expected);
  if (c.expected == SlamConnectState::connectLocal) {
    ASSERT_NE(repository->currentDevice(), nullptr);
    EXPECT_EQ(repository->currentDevice(), stored(QString::fromLatin1(serial)));
  } else {
    EXPECT_EQ(repository->currentDevice(), nullptr);
  }
  // Still one device: a failed lookup adds nothing and a successful one makes no duplicate.
  EXPECT_EQ(store->deviceList().size(), 1);
}

// A match comes from the whole name, blanks and case aside, or from the part after the last
// underscore: A_B_pellar01 gives pellar01. Office_ leaves an empty part, which must not count as a
// name.
INSTANTIATE_TEST_SUITE_P(
    Rows, WifiLookupTest,
    ::testing::Values(
        LookupRow{"noWifi", std::nullopt, "pellar_00089", SlamConnectState::disconnect},
        LookupRow{"emptyName", "", "pellar_00089", SlamConnectState::disconnect},
        LookupRow{"emptySuffix", "Office_", "pellar_00089", SlamConnectState::disconnect},
        LookupRow{"notAScannersWifi", "HomeNet", "pellar_00089", SlamConnectState::disconnect},
        LookupRow{"fullNameInOtherCaseAndBlanks", " PELLAR_00089 ", "pellar_00089",
                  SlamConnectState::connectLocal},
        LookupRow{"suffixAfterTheLastUnderscore", "A_B_pellar01", "pellar01",
                  SlamConnectState::connectLocal}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlamRepositoryTest, aSecondValidationWithinTheHoldAnswersChecking) {
  storeRow(QString::fromLatin1(serial), "pellar_00089");
  build();
  joinWifi("pellar_00089");
  // A QCoro task runs up to its first suspension as soon as it is called, so the hold is in force
  // before the next line.
  auto first = repository->validateOnWifi();
  EXPECT_EQ(await(repository->validateOnWifi()), SlamConnectState::checking);
  EXPECT_EQ(await(std::move(first)), SlamConnectState::connectLocal);
  // The first validation has answered by now, but its hold of 150 ms still runs: answering does
  // not end it.
  EXPECT_EQ(await(repository->validateOnWifi()), SlamConnectState::checking);
  ASSERT_TRUE(waitUntil([&] { return !repository->isChecking(); }));
  EXPECT_EQ(await(repository->validateOnWifi()), SlamConnectState::connectLocal);
  // Four calls, two holds: the two answered with checking did not start one.
  EXPECT_EQ(clock.count(validationHold), 2);
}

TEST_F(SlamRepositoryTest, aScannerWhoseSerialCannotBeReadIsNotAdded) {
  auto refused = refusedReply();
  // Sticky, so the refusal meets all three attempts. A single reply would let the second one
  // succeed.
  refused.sticky = true;
  emulator.script().add("/slam/get_serial_number", refused);
  build();
  joinWifi("pellar_00089");

  EXPECT_EQ(await(repository->validateOnWifi()), SlamConnectState::error);
  EXPECT_EQ(repository->currentDevice(), nullptr);
  EXPECT_TRUE(storedSerials().isEmpty());
  EXPECT_EQ(appLogCount("pellar_00089设备无sn号"), 1);
  // One line and one wait of 25 ms per failed attempt, three in all; the last failure is followed
  // by a wait too.
  EXPECT_EQ(appLogCount("获取sn失败, pellar_00089, sdk down"), 3);
  EXPECT_EQ(appLogCount("获取sn成功"), 0);
  EXPECT_EQ(clock.count(snWait), 3);
  EXPECT_FALSE(becomesTrueWithin([&] { return addEvents > 0; }, 100ms));
}

struct AddRow {
  const char* name;
  QString serial;
  bool storedBefore;
  bool added;
};
void PrintTo(const AddRow& row, std::ostream* out) {
  *out << row.name;
}

class AddDeviceTest : public SlamRepositoryTest, public ::testing::WithParamInterface<AddRow> {};

TEST_P(AddDeviceTest, onlyANewSerialLongerThanFourCharactersIsStored) {
  const AddRow& c = GetParam();
  if (c.storedBefore) storeRow(c.serial, "pellar_00089");
  build();
  const int changesBefore = changes->count();
  BaseSlamDevice record;
  record.sn = c.serial;
  record.ssid = QStringLiteral("pellar_00089");
  // Made by the factory and not by the store, so only addDevice can bring its serial into the
  // store.
  const SlamDevicePtr device(SlamControllerFactory::createController(record, context));

  await(repository->addDevice(device));
  EXPECT_EQ(storedSerials(), c.storedBefore || c.added ? QStringList{c.serial} : QStringList{});
  EXPECT_EQ(appLogCount("添加设备 " + c.serial), c.added ? 1 : 0);
  // An added device gives exactly one notification; a refused one leaves no trace in signals, log
  // or events.
  EXPECT_EQ(changes->count() - changesBefore, c.added ? 1 : 0);
  if (c.added) {
    EXPECT_TRUE(waitUntil([&] { return addEvents == 1; }));
    EXPECT_NE(stored(c.serial), nullptr);
  } else {
    EXPECT_FALSE(becomesTrueWithin([&] { return addEvents > 0; }, 100ms));
  }
}

// PELL with four characters is refused and PELLA with five accepted, which pins the bound. A
// stored serial is refused as well, though it is long enough.
INSTANTIATE_TEST_SUITE_P(Rows, AddDeviceTest,
                         ::testing::Values(AddRow{"fourCharacters", "PELL", false, false},
                                           AddRow{"fiveCharacters", "PELLA", false, true},
                                           AddRow{"newSerial", "PELLAR220400089", false, true},
                                           AddRow{"storedSerial", "PELLAR220400089", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NfcRow {
  const char* name;
  // Parts between semicolons: the first is joined as SSID, the second as password, and the fourth
  // is stored as serial number. There must be five, and the fifth must be a whole number.
  QString text;
  std::optional<QString> currentWifi;
  bool storedBefore;
  QStringList storedAfter;
  bool joins;
  int errorLines;
};
void PrintTo(const NfcRow& row, std::ostream* out) {
  *out << row.name;
}

class NfcTest : public SlamRepositoryTest, public ::testing::WithParamInterface<NfcRow> {};

TEST_P(NfcTest, aSupportedScannerIsStoredAndItsWifiJoined) {
  const NfcRow& c = GetParam();
  if (c.storedBefore) storeRow("PELLAR220400089", "pellar_00089");
  build();
  joinWifi(c.currentWifi);

  await(repository->processNfcMsg(c.text));
  EXPECT_EQ(storedSerials(), c.storedAfter);
  ASSERT_EQ(repositoryWifi.joins.size(), c.joins ? 1u : 0u);
  if (c.joins) {
    EXPECT_EQ(repositoryWifi.joins[0].ssid, "pellar_00089");
    // The password comes from the text: a row stored before holds another one, and the
    // storedAlready case still joins with the one just read.
    EXPECT_EQ(repositoryWifi.joins[0].password, "nfc-secret-7");
  }
  EXPECT_EQ(appLogCount("processNfcMsg"), c.errorLines);
  // Holds for refused texts too: the error line may not quote the password.
  EXPECT_EQ(appLogCount("nfc-secret-7"), 0);
}

// Once a text is accepted, the join depends on the current Wi-Fi: on its own Wi-Fi the scanner is
// stored without a join, and a scanner stored before is joined without a second row. The last four
// texts are refused whole: four parts, a fifth that is no number, an SSID no model knows, a serial
// of four characters. They leave the table empty, join nothing and log one line.
INSTANTIATE_TEST_SUITE_P(
    Rows, NfcTest,
    ::testing::Values(NfcRow{"onAnotherWifi",
                             "pellar_00089;nfc-secret-7;wpa2;PELLAR220400089;1",
                             "HomeNet",
                             false,
                             {"PELLAR220400089"},
                             true,
                             0},
                      NfcRow{"withoutWifi",
                             "pellar_00089;nfc-secret-7;wpa2;PELLAR220400089;1",
                             std::nullopt,
                             false,
                             {"PELLAR220400089"},
                             true,
                             0},
                      NfcRow{"onItsWifi",
                             "pellar_00089;nfc-secret-7;wpa2;PELLAR220400089;1",
                             " PELLAR_00089",
                             false,
                             {"PELLAR220400089"},
                             false,
                             0},
                      NfcRow{"storedAlready",
                             "pellar_00089;nfc-secret-7;wpa2;PELLAR220400089;1",
                             "HomeNet",
                             true,
                             {"PELLAR220400089"},
                             true,
                             0},
                      NfcRow{"fourItems",
                             "pellar_00089;nfc-secret-7;wpa2;PELLAR220400089",
                             "HomeNet",
                             false,
                             {},
                             false,
                             1},
                      NfcRow{"fifthNotAWholeNumber",
                             "pellar_00089;nfc-secret-7;wpa2;PELLAR220400089;x",
                             "HomeNet",
                             false,
                             {},
                             false,
                             1},
                      NfcRow{"noModelKnowsTheSsid",
                             "homenet_00089;nfc-secret-7;wpa2;PELLAR220400089;1",
                             "HomeNet",
                             false,
                             {},
                             false,
                             1},
                      NfcRow{"serialOfFourCharacters",
                             "pellar_00089;nfc-secret-7;wpa2;PELL;1",
                             "HomeNet",
                             false,
                             {},
                             false,
                             1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlamRepositoryTest, listenersHearOfTheCurrentDeviceOnlyWhenItsSerialChanges) {
  storeRow("PELLAR220400089", "pellar_00089");
  storeRow("PELLAR220400077", "pellar_00077");
  build();
  const SlamDevicePtr a = stored("PELLAR220400089");
  const SlamDevicePtr b = stored("PELLAR220400077");
  BaseSlamDevice sameSerial;
  sameSerial.sn = a->sn;
  // Equal serial, different object: the notification compares serials, while currentDevice must
  // still take the new pointer.
  const SlamDevicePtr twin(SlamControllerFactory::createController(sameSerial, context));
  struct Step {
    const char* name;
    SlamDevicePtr device;
    int notified;
  };
  // The serials set end in 089, 089, 089 and 077, then there is none twice, so three of the six
  // steps notify.
  const Step steps[] = {{"first", a, 1},       {"sameAgain", a, 0},  {"twin", twin, 0},
                        {"otherSerial", b, 1}, {"none", nullptr, 1}, {"noneAgain", nullptr, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int before = changes->count();
    repository->setCurrentDevice(step.device);
    EXPECT_EQ(repository->currentDevice(), step.device);
    EXPECT_EQ(changes->count() - before, step.notified);
  }
  // The checks follow each device set, changed or not, so the repeat and the twin appear; the two
  // null steps add nothing.
  EXPECT_EQ(checks.connected, (std::vector<SlamDevice*>{a.get(), a.get(), twin.get(), b.get()}));
}

TEST_F(SlamRepositoryTest, storedScannersFollowTheHostsOfTheirNetworkDevices) {
  const QString announcedSerial = "PELLAR220400011";
  storeRow(announcedSerial, "pellar_00011");
  storeRow("PELLAR220400012", "pellar_00012");
  // The announced name carries line ends, which the stored serial does not.
  startScanner("127.0.0.2", announcedSerial + "\r\n");
  build();
  const SlamDevicePtr announced = stored(announcedSerial);
  const SlamDevicePtr unannounced = stored("PELLAR220400012");
  // An address that is neither the default nor an announced one, so a change made by the
  // repository would show.
  unannounced->setIp(QStringLiteral("127.0.0.9"));

  // While the manager knows no network device, a reload leaves addresses alone.
  ASSERT_TRUE(await(store->updateDeviceList()).has_value());
  EXPECT_EQ(unannounced->ip(), "127.0.0.9");

  // The line ends have to be cut before serials are compared, or the announced device would match
  // no stored one.
  browser.announce(announcedSerial + "\r\n", emulator.port(), "127.0.0.2");
  ASSERT_TRUE(waitUntil([&] { return announced->ip() == "127.0.0.2"; }));
  EXPECT_EQ(unannounced->ip(), "127.0.0.9");

  // Once it knows some, a stored scanner it does not know goes back to the default host.
  ASSERT_TRUE(await(store->updateDeviceList()).has_value());
  EXPECT_EQ(announced->ip(), "127.0.0.2");
  EXPECT_EQ(unannounced->ip(), "127.0.0.1");
}

TEST_F(SlamRepositoryTest, addingByAddressReadsTheSerialThereAndKeepsTheAddress) {
  startScanner("127.0.0.2", "PELLAR220400055");
  build();

  // No name is given, so the serial is read at the address and serves as the name.
  const SlamDevicePtr byAddress = await(repository->addDeviceByIP("127.0.0.2", std::nullopt));
  ASSERT_NE(byAddress, nullptr);
  EXPECT_EQ(byAddress, stored("PELLAR220400055"));
  EXPECT_EQ(byAddress->ip(), "127.0.0.2");
  EXPECT_EQ(byAddress->name, QStringLiteral("PELLAR220400055"));

  // With a name given nothing needs to answer at the address: no scanner is started there, and the
  // name serves as serial number, name and SSID.
  const SlamDevicePtr byName =
      await(repository->addDeviceByIP("127.0.0.9", QStringLiteral("PELLAR220400066")));
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName, stored("PELLAR220400066"));
  EXPECT_EQ(byName->name, QStringLiteral("PELLAR220400066"));
  EXPECT_EQ(byName->ssid, QStringLiteral("PELLAR220400066"));

  // Nothing listens there.
  const SlamDevicePtr silent = await(repository->addDeviceByIP("127.0.0.3", std::nullopt));
  EXPECT_EQ(silent, nullptr);
  // One line for the whole failed read; the rows and the event count below show that nothing was
  // added.
  EXPECT_EQ(appLogCount("_getSnCodeWithRetry null"), 1);
  EXPECT_EQ(storedSerials(), (QStringList{"PELLAR220400055", "PELLAR220400066"}));
  EXPECT_TRUE(waitUntil([&] { return addEvents == 2; }));
}

TEST_F(SlamRepositoryTest, networkChangesReachTheListenersAndValidateTheWifi) {
  storeRow(QString::fromLatin1(serial), "pellar_00089");
  build();

  wifiState.name = std::nullopt;
  // Losing the network disconnects the checks even though no current device has been set yet.
  await(connection->handleNetState(NetState::None));
  ASSERT_TRUE(waitUntil([&] { return checks.disconnects == 1; }));
  EXPECT_GE(changes->count(), 1);
  EXPECT_EQ(appLogCount("update Connection null"), 1);

  // Both sources of the name must agree, as in joinWifi, which is not used here because the change
  // of net state is to do the work.
  wifiState.name = QStringLiteral("pellar_00089");
  repositoryWifi.name = QStringLiteral("pellar_00089");
  await(connection->handleNetState(NetState::Wifi));
  // The validation may go on after handleNetState has returned, hence the wait.
  ASSERT_TRUE(waitUntil([&] { return repository->currentDevice() != nullptr; }));
  EXPECT_EQ(repository->currentDevice(), stored(QString::fromLatin1(serial)));
  EXPECT_EQ(repository->wifiName(), QStringLiteral("pellar_00089"));
  EXPECT_EQ(appLogCount("update Connection pellar_00089"), 1);
  EXPECT_EQ(checks.disconnects, 1);
}

TEST_F(SlamRepositoryTest, theFileServiceAsksForTheCurrentScannersOwnAddress) {
  storeRow(QString::fromLatin1(serial), "pellar_00089");
  build();
  // Without a current scanner the helper has no address to give and returns an empty one.
  EXPECT_EQ(repository->currentScanner(), std::nullopt);
  EXPECT_EQ(WebDavHelper(*repository).ip(), "");

  const SlamDevicePtr device = stored(QString::fromLatin1(serial));
  repository->setCurrentDevice(device);
  ASSERT_TRUE(repository->currentScanner().has_value());
  EXPECT_FALSE(repository->currentScanner()->secondGeneration);
  // No address was set on the device, so none is reported, and the helper falls back to a default
  // of its own.
  EXPECT_EQ(repository->currentScanner()->apiAddress, std::nullopt);
  EXPECT_EQ(WebDavHelper(*repository).ip(), "192.168.10.1");

  // Set after the device became current: the address is read when it is asked for, not when the
  // device is set.
  device->setIp(QStringLiteral("127.0.0.2"));
  EXPECT_EQ(WebDavHelper(*repository).ip(), "127.0.0.2");
}

using SystemRepositoryWifiTest = ControllerFixture;

TEST_F(SystemRepositoryWifiTest, thePlatformsWifiViewReadsTheNameAndJoinsWithTheValuesAsGiven) {
  NamedWifiState state;
  state.name = QStringLiteral("pellar_00089");
  wifi.bssid = QStringLiteral("AA:BB:CC:DD:EE:01");
  wifi.address = QStringLiteral("192.168.4.23");
  SystemRepositoryWifi platform(state, &wifi);
  const ConnectedWifi details = await(platform.getConnectedWifi());
  EXPECT_EQ(details.wifi, QStringLiteral("pellar_00089"));
  EXPECT_EQ(details.bssid, QStringLiteral("AA:BB:CC:DD:EE:01"));
  EXPECT_EQ(details.wifiIP, QStringLiteral("192.168.4.23"));

  // Blanks, quotes and separators travel as they are: nothing is parsed or quoted on the way.
  await(platform.connectSlamWifi(QStringLiteral("pellar_00089"), QStringLiteral("a \"b\";c")));
  ASSERT_EQ(wifi.joins.size(), 1u);
  EXPECT_EQ(wifi.joins[0].ssid, "pellar_00089");
  EXPECT_EQ(wifi.joins[0].password, "a \"b\";c");
  EXPECT_EQ(appLog().filter("a \"b\";c").size(), 0);

  // A null layer is allowed: a join then does nothing, and the BSSID and the address are unknown,
  // while the name still comes from the Wi-Fi state.
  SystemRepositoryWifi withoutLayer(state, nullptr);
  await(withoutLayer.connectSlamWifi(QStringLiteral("pellar_00089"), QStringLiteral("x")));
  EXPECT_EQ(wifi.joins.size(), 1u);
  const ConnectedWifi unknown = await(withoutLayer.getConnectedWifi());
  EXPECT_EQ(unknown.wifi, QStringLiteral("pellar_00089"));
  EXPECT_EQ(unknown.bssid, std::nullopt);
  EXPECT_EQ(unknown.wifiIP, std::nullopt);
}

TEST_F(SystemRepositoryWifiTest, aJoinWithWifiSwitchedOffSwitchesItOnFirst) {
  NamedWifiState state;
  SystemRepositoryWifi platform(state, &wifi);
  await(platform.connectSlamWifi(QStringLiteral("pellar_00089"), QStringLiteral("wifi-secret")));
  // Wi-Fi is on in the fixture unless a test turns it off, so nothing had to be enabled.
  EXPECT_EQ(wifi.enableRequests, 0);

  wifi.enabled = false;
  await(platform.connectSlamWifi(QStringLiteral("pellar_00089"), QStringLiteral("wifi-secret")));
  EXPECT_EQ(wifi.enableRequests, 1);
  // An entry tells whether Wi-Fi was on at the moment of the join; the second true proves that
  // switching on came first.
  EXPECT_EQ(wifi.joinedWhileEnabled, (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace veyrun
