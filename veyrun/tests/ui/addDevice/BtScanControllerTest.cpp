/*
 * Drives BtScanController through searching, linking, Wi-Fi status polling and network changes,
 * with Bluetooth, permission and time scripted, while the serial number request travels as real
 * HTTP to an emulator on loopback. A test usually calls link(), moves the stepped clock with
 * settle() or pollOnce(), then checks what the peer script, registrar, toasts or log recorded. Two
 * kinds of waiting are mixed: timers and chunked reads follow the stepped clock, but HTTP traffic
 * and log lines arrive in real time and need waitUntil. The peer script is shared by the links
 * made within a test, so its answers and recorded writes carry over from one link to the next.
 */
#include "ui/addDevice/BtScanController.h"

#include <memory>
#include <vector>

#include <QBluetoothAddress>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "flavors/Flavor.h"
#include "slam/controllers/ToastLayer.h"
#include "slam/service/DecodeManager.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/SlamHttp.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "slam/service/ble/SteppedClock.h"
#include "support/LogLines.h"
#include "support/ScriptedWifi.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/addDevice/BtScanDoubles.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::ScannerEmulator;
using emulator::ScriptedReply;
using test::bleDevice;
using test::Registration;
using test::statusText;
using test::waitUntil;

// The peer script is keyed by the text form of a characteristic's UUID, so these are kept as
// strings and used for both scripting answers and looking up reads and writes.
const QString statusUuid = provisioning::wifiStatusUuid.toString();
const QString listUuid = provisioning::wifiListUuid.toString();
const QString configUuid = provisioning::wifiConfigUuid.toString();
const QString controlUuid = provisioning::wifiControlUuid.toString();
const QString historyUuid = provisioning::wifiHistoryUuid.toString();
// Serves as both the advertised Bluetooth name and the serial number the emulator reports.
// Registration depends on the two agreeing, so changing one use without the other stops the
// scanner from being registered.
const QString advertised = QStringLiteral("SORVIK123456");

// The controller over a scripted adapter and scan, links to a scripted peripheral, a
// second-generation emulator at 127.0.0.5 answering the serial number, and a stepped clock.
class BtScanControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flavor is process-wide and may already have been set by an earlier test, hence the check
    // before setting it.
    if (!F::isSet()) F::setAppFlavor(Flavor::VEYRUN);
    peer->services = test::provisioningServices();
    peer->afterQueue[listUuid] =
        "bssid\tfrequency\tsignal level\tflags\tssid\n"
        "aa:01\t2412\t-40\t[WPA2]\tLab\n"
        "aa:02\t5180\t-30\t[WPA2]\tOffice\n"
        "aa:03\t2437\t-70\t[ESS]\tGuest\n";
    // The indexes have gaps on purpose: row 1 is index 2 and row 2 is index 5, so a test can tell
    // a command built from the stored index from one built from the row number.
    peer->afterQueue[historyUuid] = "index/ssid\n0\tHome\n2\tLab\n5\tCafe\n";
    // The emulator must be listening before build() runs, because build() copies its port into the
    // controller's API settings.
    ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();
  }
  // The controller goes first, while the doubles and the clock that its dependencies refer to
  // still exist.
  void TearDown() override { controller.reset(); }

  void build() {
    // Calling this again replaces the previous controller, but the scan, adapter, registrar and
    // counters stay the same objects, so what they recorded adds up over the whole test.
    controller = std::make_unique<BtScanController>(
        BtScanDeps{.adapter = adapter,
                   .scanner = scan,
                   .timers = clock,
                   .http = http,
                   .knownDevices = registrar,
                   .toasts = toasts,
                   .currentWifiName = [this] { return wifi.currentWifiName(); },
                   .makeLink =
                       [this](const QBluetoothDeviceInfo& device) {
                         ++linksMade;
                         // Each link gets its own FakeGattPeer over the same script, which is why
                         // a test can change the answers or the connect outcome after the
                         // controller has been built.
                         return std::make_unique<BluetoothLEConnection>(
                             device.name(), std::make_unique<test::FakeGattPeer>(peer, clock),
                             clock, decoders);
                       },
                   .requestPermission = [this]() -> QCoro::Task<bool> {
                     // This lambda is itself a coroutine, so its captured `this` lives in the
                     // closure and not in the coroutine frame. The stored function therefore has
                     // to outlive a task that is still suspended.
                     ++permissionAsks;
                     co_return permissionAnswer;
                   },
                   // The default addresses are the scanner's too, so a request that fell back to
                   // them would be seen.
                   .api = {.port = scanner.port(),
                           .pellarHost = QStringLiteral("127.0.0.5"),
                           .sorvikHost = QStringLiteral("127.0.0.5")}});
    controller->onInit();
    controller->scan();
  }
  // Finds the advertised scanner and links to it.
  void link(const QString& name = advertised) {
    build();
    scan.publish({bleDevice(name, 1)});
    // A failed ASSERT here leaves this helper and not the calling test, so later failures in the
    // same test may just follow from this one.
    ASSERT_EQ(controller->devices().size(), 1);
    controller->connectTo(0);
    // Connecting and the first reads need both event loop turns and clock steps, so the link is
    // not finished when connectTo returns.
    settle();
    ASSERT_FALSE(controller->isConnecting());
  }
  // Turns the event loop while the clock moves on by 20 ms, enough for chunked reads.
  void settle() {
    // Small steps matter: work started by one event can set a further timer, which the next 1 ms
    // step can then reach. A single 20 ms jump would leave such chains half done.
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      clock.advance(1ms);
    }
    // Runs what the last clock step queued.
    QCoreApplication::processEvents();
  }
  // One status pass; with `asks`, waits for its serial request to reach the scanner.
  void pollOnce(bool asks = true) {
    // Counted before the clock moves, since the request may already reach the emulator during
    // settle().
    const auto before = serialRequests();
    // settle() adds the missing 20 ms, so one call moves the clock by exactly one poll period and
    // repeated calls do not drift against the poll timer.
    clock.advance(BtScanController::pollPeriod - 20ms);
    settle();
    if (asks) waitUntil([&] { return serialRequests() > before; });
  }
  [[nodiscard]] qsizetype serialRequests() const {
    qsizetype count = 0;
    for (const auto& request : scanner.requests()) {
      count += request.path() == QStringLiteral("/slam/get_serial_number") ? 1 : 0;
    }
    return count;
  }
  [[nodiscard]] QStringList written(const QString& uuid) const {
    QStringList texts;
    for (const test::PeerWrite& write : peer->writesTo(uuid))
      texts << QString::fromUtf8(write.bytes);
    return texts;
  }
  [[nodiscard]] QStringList appLog() const { return test::logLines(folders.get().appSupport); }
  // Lines holding `text` once the log's writer thread has written at least one.
  [[nodiscard]] long writtenLines(const QString& text) const {
    // If no line matches, the wait runs out and the result is 0, so a missing line shows up as a
    // wrong count and not as a hang.
    waitUntil([&] { return countIn(appLog(), text) > 0; }, test::scaled(5s));
    return countIn(appLog(), text);
  }
  [[nodiscard]] static long countIn(const QStringList& lines, const QString& text) {
    return std::count_if(lines.cbegin(), lines.cend(),
                         [&text](const QString& line) { return line.contains(text); });
  }

  // Declared first, so the folders exist before the other members are built and outlive them at
  // the end.
  const test::TempFolders folders;
  test::SteppedClock clock;
  DecodeManager decoders;
  std::shared_ptr<test::PeerScript> peer = std::make_shared<test::PeerScript>();
  test::ScriptedScan scan;
  test::ScriptedAdapter adapter;
  test::RecordingRegistrar registrar;
  test::BtToasts toasts;
  test::ScriptedWifi wifi;
  SlamHttp http{test::testHttpSettings()};
  ScannerEmulator scanner{{.model = emulator::ScannerModel::sorvik,
                           .serial = advertised,
                           .address = QHostAddress(QStringLiteral("127.0.0.5"))}};
  bool permissionAnswer = true;
  // Counts calls to the permission function. The constant of the same name in BtScanController is
  // the limit on asks in one round, and the tests compare the two.
  int permissionAsks = 0;
  int linksMade = 0;
  // Declared last, so even without TearDown it would be destroyed before the members it uses.
  std::unique_ptr<BtScanController> controller;
};

TEST(BtScanDeviceNames, areTheModelIdsUpperCasedThenTheReceivers) {
  if (!F::isSet()) F::setAppFlavor(Flavor::VEYRUN);
  QStringList expected;
  // The expected list is built from the model settings, so adding a model needs no change here,
  // but the order of the settings becomes the order of the names.
  for (const SlamSettings& model : slamConfigs().all()) expected << model.id.toUpper();
  expected << "TRN02K"
           << "TRP01K";
  EXPECT_EQ(BtScanController::deviceNames(), expected);
  EXPECT_TRUE(BtScanController::deviceNames().contains("PELLAR"));
  EXPECT_TRUE(BtScanController::deviceNames().contains("SORVIK"));
}

TEST(BtScanPassword, keepsAsciiBeforeTheFirstOtherCharacterAndAtMost64) {
  const QString sixtyFour(64, QLatin1Char('a'));
  const struct {
    QString typed;
    QString kept;
  } cases[] = {
      {"secret", "secret"},
      {QString::fromUtf8("abc\xC3\xA9"
                         "1"),
       "abc"},
      {QString::fromUtf8("\xE4\xB8\xAD"
                         "abc"),
       ""},
      {sixtyFour, sixtyFour},
      {sixtyFour + "b", sixtyFour},
      {"pa ss~!", "pa ss~!"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(BtScanController::passwordInput(each.typed), each.kept) << each.typed.toStdString();
  }
}

TEST_F(BtScanControllerTest, listsFilteredScannersOnceInTheOrderFound) {
  build();
  ASSERT_EQ(scan.starts, (std::vector<std::chrono::milliseconds>{15000ms}));
  // The lower-case name is left out because prefixes are compared with case, and "Phone" because
  // it has no known prefix.
  scan.publish({bleDevice("TRN02K0001", 1), bleDevice("trn02k0002", 2), bleDevice("Phone", 3)});
  scan.publish({bleDevice("TRN02K0001", 1), bleDevice("SORVIK0003", 4), bleDevice("trn02k0002", 2),
                bleDevice("PELLAR0005", 5)});
  // This result lacks SORVIK0003, yet the name must stay listed: results add to the list until a
  // new search clears it.
  scan.publish({bleDevice("PELLAR0005", 5), bleDevice("TRN02K0001", 1)});
  EXPECT_EQ(controller->deviceList(), (QStringList{"TRN02K0001", "SORVIK0003", "PELLAR0005"}));

  // A new search empties the list at once.
  controller->scan();
  EXPECT_TRUE(controller->deviceList().isEmpty());
  EXPECT_EQ(scan.starts.size(), 2u);
}

TEST_F(BtScanControllerTest, theSearchFlagLasts16SecondsFromTheLastScan) {
  build();
  EXPECT_TRUE(controller->isScanning());
  clock.advance(10s);
  controller->scan();
  // The clock now stands at 25 s. Had the first scan's 16 s timer survived the second scan, the
  // flag would have dropped at 16 s; counted from the second scan at 10 s, it ends at 26 s.
  clock.advance(15s);
  EXPECT_TRUE(controller->isScanning());
  clock.advance(1s);
  EXPECT_FALSE(controller->isScanning());
}

TEST_F(BtScanControllerTest, followsTheAdapterAndAsksAgainAfterARefusalWithAPause) {
  adapter.state = BluetoothAdapterState::Off;
  build();
  EXPECT_FALSE(controller->isBluetoothOn());
  EXPECT_EQ(permissionAsks, 0);

  permissionAnswer = false;
  adapter.set(BluetoothAdapterState::On);
  settle();
  EXPECT_TRUE(controller->isBluetoothOn());
  EXPECT_EQ(permissionAsks, 1);
  // With the 20 ms from each settle() this makes 2940 ms since the adapter came on, just short of
  // the 3 s pause. The next 100 ms step crosses it.
  clock.advance(2900ms);
  settle();
  EXPECT_EQ(permissionAsks, 1);
  clock.advance(100ms);
  settle();
  EXPECT_EQ(permissionAsks, 2);
  // Long enough for further rounds of the 3 s pause, so the count stops because of the limit and
  // not for lack of time.
  clock.advance(60s);
  settle();
  EXPECT_EQ(permissionAsks, BtScanController::permissionAsks);

  // Spent: the next change to "on" asks again.
  adapter.set(BluetoothAdapterState::Off);
  EXPECT_FALSE(controller->isBluetoothOn());
  permissionAnswer = true;
  adapter.set(BluetoothAdapterState::On);
  settle();
  EXPECT_EQ(permissionAsks, BtScanController::permissionAsks + 1);
  // Granted: later changes ask no more.
  adapter.set(BluetoothAdapterState::Off);
  adapter.set(BluetoothAdapterState::On);
  settle();
  EXPECT_EQ(permissionAsks, BtScanController::permissionAsks + 1);

  // The 3 s poll reads the present state too.
  adapter.state = BluetoothAdapterState::Off;
  clock.advance(3s);
  EXPECT_FALSE(controller->isBluetoothOn());
}

TEST_F(BtScanControllerTest, aLinkedScannerIsRegisteredOnceFromItsOwnSerial) {
  peer->afterQueue[statusUuid] = statusText("Lab", "127.0.0.5");
  link();
  EXPECT_EQ(controller->connectionName(), advertised);
  pollOnce();
  // The serial number comes back over a real socket, so the registration is awaited in real time
  // and not by moving the clock.
  ASSERT_TRUE(waitUntil([&] { return registrar.added.size() == 1; }));
  EXPECT_EQ(registrar.added[0].address, "127.0.0.5");
  EXPECT_EQ(registrar.added[0].name, advertised);
  EXPECT_EQ(controller->statusSsid(), "Lab");
  EXPECT_EQ(controller->statusIpText(), "127.0.0.5");
  // The log's writer thread may still be on its way.
  EXPECT_TRUE(waitUntil([&] {
    const QStringList lines = appLog();
    return std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
      return line.contains("DeviceWifiStatus::_checkWifiStatus") && line.contains("Get SN:");
    });
  }));
  // Once the status is known, the network the scanner is on is not offered.
  for (int tick = 0; tick < 9; ++tick) pollOnce(false);
  EXPECT_EQ(controller->wifiSsids(), (QStringList{"Office", "Guest"}));
  // Every answering pass hands the same scanner on; the store keeps a serial number once.
  for (const Registration& each : registrar.added) {
    EXPECT_EQ(each.address, "127.0.0.5");
    EXPECT_EQ(each.name, advertised);
  }
}

TEST_F(BtScanControllerTest, noSerialRequestWithoutAUsableIp) {
  const QString ips[] = {QString(), QStringLiteral("   "), QStringLiteral("scanner.local"),
                         QStringLiteral("10.201.126")};
  for (const QString& ip : ips) {
    peer->afterQueue[statusUuid] = statusText("Lab", ip);
    // Builds a fresh controller for each address, which gives each one its own link and its own
    // single log line.
    link();
    for (int pass = 0; pass < 3; ++pass) pollOnce(false);
    // Time for a request that should not come to arrive.
    EXPECT_FALSE(waitUntil([&] { return serialRequests() > 0; }, 300ms)) << ip.toStdString();
    EXPECT_TRUE(registrar.added.empty());
    controller.reset();
  }
  // An address that does not parse is logged once per link, not once a pass.
  EXPECT_EQ(writtenLines("scanner.local"), 1);
  EXPECT_EQ(writtenLines("10.201.126"), 1);
}

TEST_F(BtScanControllerTest, anotherOrLateSerialAddsNothingAndTheNextPassAsksAgain) {
  peer->afterQueue[statusUuid] = statusText("Lab", "127.0.0.5");
  // Shares the first emulator's port, because the controller is given a single port for whichever
  // address the status reports. The serial number differs from the advertised name, so its answer
  // must not be registered.
  ScannerEmulator other{{.model = emulator::ScannerModel::sorvik,
                         .serial = QStringLiteral("SORVIK999999"),
                         .address = QHostAddress(QStringLiteral("127.0.0.6")),
                         .port = scanner.port()}};
  ASSERT_TRUE(other.start());
  peer->afterQueue[statusUuid] = statusText("Lab", "127.0.0.6");
  link();
  // pollOnce() watches requests to `scanner`, and this one goes to `other`, so the wait is done
  // separately on the next line.
  pollOnce(false);
  ASSERT_TRUE(waitUntil([&] { return other.requests().size() >= 1; }));
  settle();
  EXPECT_TRUE(registrar.added.empty());

  // Too slow: the answer never comes before the 1 s cancel.
  ScriptedReply silent;
  silent.action = ScriptedReply::Action::silent;
  // Sticky keeps the emulator silent for the later passes too, so the final check rests on the new
  // request alone and not on an answer.
  silent.sticky = true;
  scanner.script().add("/slam/get_serial_number", silent);
  peer->afterQueue[statusUuid] = statusText("Lab", "127.0.0.5");
  pollOnce();
  // Moves the stepped clock to the request's time limit, which cancels it without a real second of
  // waiting.
  clock.advance(BtScanController::serialLimit);
  settle();
  EXPECT_TRUE(registrar.added.empty());
  const auto before = serialRequests();
  pollOnce();
  EXPECT_GT(serialRequests(), before);
}

TEST_F(BtScanControllerTest, statusReadFailuresKeepTheLastStatusAndLogOnce) {
  peer->afterQueue[statusUuid] = statusText("Lab", "");
  link();
  pollOnce(false);
  EXPECT_EQ(controller->statusSsid(), "Lab");
  // An empty address in the status gives this placeholder text, while the network name is shown as
  // read.
  EXPECT_EQ(controller->statusIpText(), "Getting IP address...");
  for (int pass = 0; pass < 5; ++pass) {
    // Answers queued here are used ahead of the standing one in afterQueue, so the next five
    // status reads fail and the standing answer would return after them.
    peer->reads[statusUuid].push_back(test::ReadAnswer::error("out of range"));
  }
  for (int pass = 0; pass < 5; ++pass) pollOnce(false);
  EXPECT_EQ(controller->statusSsid(), "Lab");
  EXPECT_EQ(writtenLines("out of range"), 1);
}

TEST_F(BtScanControllerTest, aFailedAttemptClearsConnectingAndPollsNothing) {
  const test::ConnectOutcome outcomes[] = {test::ConnectOutcome::timeout,
                                           test::ConnectOutcome::noAdapter};
  for (const auto outcome : outcomes) {
    peer->connect = outcome;
    // Both outcomes share one peer script, so reads logged in the first turn would otherwise count
    // against the second.
    peer->readLog.clear();
    build();
    scan.publish({bleDevice(advertised, 1)});
    controller->connectTo(0);
    EXPECT_TRUE(controller->hasConnection());
    // Bounded at 200 turns of 100 ms plus the 20 ms of settle(), or 24 s on the stepped clock, so
    // an attempt that never ends fails the check below instead of hanging.
    for (int i = 0; i < 200 && controller->isConnecting(); ++i) {
      clock.advance(100ms);
      settle();
    }
    EXPECT_FALSE(controller->isConnecting());
    // A failed link is still held until closeLink(), so hasConnection() does not mean that the
    // link works.
    EXPECT_TRUE(controller->hasConnection());
    // Twelve seconds cover more than ten poll ticks, enough to show that neither the status nor
    // the list is fetched over a failed link.
    for (int pass = 0; pass < 12; ++pass) clock.advance(1s);
    settle();
    EXPECT_FALSE(controller->hasWifiStatus());
    EXPECT_TRUE(controller->wifiSsids().isEmpty());
    EXPECT_TRUE(peer->readsOf(statusUuid).empty());
    controller->closeLink();
    EXPECT_FALSE(controller->hasConnection());
    controller.reset();
  }
}

TEST_F(BtScanControllerTest, theListIsReadAgainEveryTenthTickWithALink) {
  peer->afterQueue[statusUuid] = statusText("Lab", "");
  // Ticks without a link are not counted.
  build();
  // If these seven ticks counted, the second read of the list would come on the third tick after
  // linking and not on the tenth.
  clock.advance(7s);
  scan.publish({bleDevice(advertised, 1)});
  controller->connectTo(0);
  settle();
  // A read of the list begins with a write to the same characteristic, so the writes are what is
  // counted. The first comes from linking itself.
  ASSERT_EQ(peer->writesTo(listUuid).size(), 1u);
  for (int tick = 1; tick <= 9; ++tick) {
    clock.advance(1s);
    // Each settle() adds 20 ms, which over the 21 calls in this test comes to 420 ms. That stays
    // below one period, so each turn of the loops still matches one tick.
    settle();
  }
  EXPECT_EQ(peer->writesTo(listUuid).size(), 1u);
  clock.advance(1s);
  settle();
  EXPECT_EQ(peer->writesTo(listUuid).size(), 2u);
  for (int tick = 1; tick <= 10; ++tick) {
    clock.advance(1s);
    settle();
  }
  EXPECT_EQ(peer->writesTo(listUuid).size(), 3u);
}

TEST_F(BtScanControllerTest, disconnectForgetsWhatWasReadButKeepsTheDevices) {
  peer->afterQueue[statusUuid] = statusText("Lab", "");
  link();
  pollOnce(false);
  controller->getWifiHistory();
  settle();
  ASSERT_EQ(controller->historySsids(), (QStringList{"Home", "Lab", "Cafe"}));
  controller->disconnect();
  EXPECT_FALSE(controller->hasConnection());
  EXPECT_FALSE(controller->hasWifiStatus());
  EXPECT_TRUE(controller->wifiSsids().isEmpty());
  EXPECT_TRUE(controller->historySsids().isEmpty());
  EXPECT_EQ(controller->deviceList(), QStringList{advertised});

  // Without a link: empty lists, nothing written.
  const auto writesBefore = peer->writes.size();
  controller->getWifiHistory();
  controller->getDeviceWifiScanResult();
  controller->forgetNetwork(0);
  controller->confirmWifi("Lab", "secret");
  settle();
  clock.advance(2s);
  EXPECT_TRUE(controller->historySsids().isEmpty());
  EXPECT_TRUE(controller->wifiSsids().isEmpty());
  EXPECT_EQ(peer->writes.size(), writesBefore);
}

TEST_F(BtScanControllerTest, confirmWritesTheConfigurationLineAndNeverLogsThePassword) {
  link();
  const struct {
    QString ssid;
    QString password;
    QString line;
  } cases[] = {
      {"Lab", "secret", "ssid=Lab passwd=secret"},
      {"", "", "ssid= passwd="},
  };
  for (const auto& each : cases) {
    controller->confirmWifi(each.ssid, each.password);
    settle();
  }
  // The password does belong in the write to the scanner; the check below concerns the log alone.
  EXPECT_EQ(written(configUuid), (QStringList{cases[0].line, cases[1].line}));
  EXPECT_TRUE(toasts.shown.isEmpty());
  for (const QString& line : appLog()) EXPECT_FALSE(line.contains("secret")) << line.toStdString();
}

TEST_F(BtScanControllerTest, textsThatWouldChangeTheLineAreRefusedWithAToast) {
  link();
  const struct {
    QString ssid;
    QString password;
  } cases[] = {
      {"Lab\nssid=Evil", "secret"},          {"Lab", "sec\rret"},
      {QString("La") + QChar(0) + "b", "x"}, {"Lab passwd=x", "secret"},
      {"Lab", QString("a") + QChar(0)},
  };
  for (const auto& each : cases) {
    controller->confirmWifi(each.ssid, each.password);
    settle();
  }
  EXPECT_TRUE(written(configUuid).isEmpty());
  // One toast for each refused text, so a refusal is neither silent nor reported twice.
  EXPECT_EQ(toasts.shown.size(), std::size(cases));
  for (const QString& toast : toasts.shown) EXPECT_EQ(toast, "Operation failed!");
}

TEST_F(BtScanControllerTest, savedNetworksAreSelectedAndForgottenByTheirIndex) {
  link();
  controller->getWifiHistory();
  settle();
  ASSERT_EQ(controller->historySsids(), (QStringList{"Home", "Lab", "Cafe"}));
  // Row 2 is "Cafe", whose stored index is 5, and the index is what the command must carry.
  controller->selectNetwork(2);
  settle();
  EXPECT_EQ(written(controlUuid), QStringList{"SELECT_NETWORK 5"});

  // Queued before the forget call, because the controller reads the history again afterwards and
  // should then see the scanner's list without "Lab".
  peer->reads[historyUuid].push_back(test::ReadAnswer::bytes("index/ssid\n0\tHome\n5\tCafe\n"));
  const auto historyReads = peer->readsOf(historyUuid).size();
  controller->forgetNetwork(1);
  settle();
  // Gives the pause between the remove and save commands time to pass on the stepped clock.
  clock.advance(200ms);
  settle();
  const auto writes = peer->writesTo(controlUuid);
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(QString::fromUtf8(writes[1].bytes), "REMOVE_NETWORK 2");
  EXPECT_EQ(QString::fromUtf8(writes[2].bytes), "SAVE_CONFIG");
  // The commands must stay in this order and at least 100 ms apart; writes[0] is the earlier
  // select.
  EXPECT_GE(writes[2].at - writes[1].at, 100ms);
  EXPECT_GT(peer->readsOf(historyUuid).size(), historyReads);
  EXPECT_EQ(controller->historySsids(), (QStringList{"Home", "Cafe"}));
}

TEST_F(BtScanControllerTest, theWifiButtonFillsTheNameWithoutQuotesOrLeavesIt) {
  build();
  controller->setWifiNameField("typed");
  const struct {
    std::optional<QString> current;
    QString field;
  } cases[] = {
      {std::nullopt, "typed"},
      {QStringLiteral("\"\""), "typed"},
      {QStringLiteral("\"Home Net\""), "Home Net"},
      {QStringLiteral("Lab"), "Lab"},
  };
  for (const auto& each : cases) {
    wifi.current = each.current;
    controller->fillCurrentWifiName();
    settle();
    EXPECT_EQ(controller->wifiNameField(), each.field);
  }
  controller->setPasswordField(
      QString::fromUtf8("abc\xC3\xA9"
                        "1"));
  // The field setter applies the same cut as passwordInput, so what is kept ends before the first
  // character outside ASCII.
  EXPECT_EQ(controller->passwordField(), "abc");
}

TEST_F(BtScanControllerTest, closingEndsTheTimersTheSearchAndTheLink) {
  link();
  controller->onClose();
  EXPECT_EQ(scan.stops, 1);
  EXPECT_FALSE(controller->hasConnection());
  const auto reads = peer->readLog.size();
  // Thirty seconds would hold many poll ticks and list reads if a timer had survived onClose().
  clock.advance(30s);
  settle();
  EXPECT_EQ(peer->readLog.size(), reads);
  EXPECT_EQ(permissionAsks, 1);
}

}  // namespace
}  // namespace veyrun
