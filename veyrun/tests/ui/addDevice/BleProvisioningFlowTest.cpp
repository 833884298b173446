// Provisioning a scanner over Bluetooth into the app's real known devices: the controller with
// the add-device page's registrar, the real repository over the store and the SQLite Device
// table, links to the scripted peripheral behind the GATT layer, and a sorvik emulator at
// 127.0.0.5 answering with the advertised serial number.
#include <memory>
#include <mutex>
#include <vector>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "common/database/DatabaseDeviceTable.h"
#include "common/database/DatabaseHelper.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/RepositoryWifi.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/SystemRepositoryClock.h"
#include "slam/controllers/WifiStateService.h"
#include "slam/service/DecodeManager.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/service/ble/FakeGattPeer.h"
#include "slam/service/ble/SteppedClock.h"
#include "support/ManualTimerSource.h"
#include "ui/addDevice/AddDevicePage.h"
#include "ui/addDevice/BtScanDoubles.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// Serves as both the advertised Bluetooth name and the emulator's serial number, so the tests can
// find the stored device by it.
const QString provisionedName = QStringLiteral("SORVIK123456");

// Answers every call at once with an empty reply, so the uploader has something to call without
// any network.
struct SilentProvisioningCloud final : CloudHttpClient {
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

// Accepts the browse request but reports no service, so a scanner can't enter the known devices
// through discovery.
class ProvisioningBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
};

// Accepts any port without registering it anywhere.
class ProvisioningPorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16) override { return {}; }
};

// Reports being online on "Office", the same network name the scripted peripheral gives in its
// status.
class OfficeWifiState final : public WifiStateService {
 public:
  QCoro::Task<bool> isOnline() override { co_return true; }
  QCoro::Task<std::optional<QString>> getWifiName() override {
    co_return std::optional<QString>(QStringLiteral("Office"));
  }
};

class OfficeRepositoryWifi final : public RepositoryWifi {
 public:
  QCoro::Task<ConnectedWifi> getConnectedWifi() override {
    co_return ConnectedWifi{.wifi = QStringLiteral("Office"),
                            .bssid = QStringLiteral("aa:bb:cc:dd:ee:ff"),
                            .wifiIP = QStringLiteral("127.0.0.1")};
  }
  QCoro::Task<> connectSlamWifi(QString, QString) override { co_return; }
};

// Every message of the process while it lives, the BLE link's debug lines included.
class CapturedMessages {
 public:
  // The filter rule turns the link's debug lines on; without it there would be none to search for
  // the password. `current` is set before the handler goes in, because the handler drops messages
  // while it is null. Only one instance may live at a time, as the pointer is static.
  CapturedMessages() {
    QLoggingCategory::setFilterRules(QStringLiteral("veyrun.slam.ble.debug=true"));
    current = this;
    previous = qInstallMessageHandler(&CapturedMessages::handle);
  }
  // Undoes the constructor's steps with the handler first, so that new messages go to the previous
  // one before `current` is cleared.
  ~CapturedMessages() {
    qInstallMessageHandler(previous);
    current = nullptr;
    QLoggingCategory::setFilterRules(QString());
  }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

  // Returns a copy made under the lock, since messages may arrive from other threads.
  [[nodiscard]] QStringList lines() const {
    const std::lock_guard lock(mutex);
    return captured;
  }

 private:
  // Static because Qt takes a plain function pointer, so it finds its instance through `current`.
  // Messages are kept and not passed on to the previous handler. The category may be null and then
  // counts as empty.
  static void handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
    if (!current) return;
    const std::lock_guard lock(current->mutex);
    current->captured << QString::fromUtf8(context.category ? context.category : "") + ": " + text;
  }

  static inline CapturedMessages* current = nullptr;
  QtMessageHandler previous = nullptr;
  mutable std::mutex mutex;
  QStringList captured;
};

// Joins two halves: the store, manager and repository that keep known devices, and a Bluetooth
// controller that feeds them through `registrar`. The Bluetooth side runs on the stepped clock,
// but HTTP requests to the emulator take real time, so tests combine settle() with waitUntil().
class BleProvisioningFlowTest : public test::ControllerFixture {
 protected:
  // Leaves each test with the scanner already found and linked, and with the known devices still
  // empty.
  void SetUp() override {
    ControllerFixture::SetUp();
    // The emulator starts first because its port goes into the settings that the objects below are
    // built from.
    ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();
    ASSERT_TRUE(await(database.initDb()).has_value());
    // Stored scanners are reached where the provisioned one answers.
    context.api.port = scanner.port();
    context.rpcPort = scanner.port();
    context.api.sorvikHost = QStringLiteral("127.0.0.5");
    managerSettings.api.port = scanner.port();
    peer->services = test::provisioningServices();
    peer->afterQueue[provisioning::wifiStatusUuid.toString()] =
        test::statusText("Office", "127.0.0.5");
    peer->afterQueue[provisioning::wifiListUuid.toString()] =
        "bssid\tfrequency\tsignal level\tflags\tssid\naa:01\t2412\t-40\t[WPA2]\tLab\n";
    peer->afterQueue[provisioning::wifiHistoryUuid.toString()] =
        "index/ssid\n0\tHome\n2\tLab\n5\tCafe\n";

    store = std::make_unique<SlamDeviceStore>(
        table,
        [this](const BaseSlamDevice& record) {
          return SlamControllerFactory::createController(record, context);
        },
        uploader);
    manager = std::make_unique<SlamDeviceManager>(
        browser, ports, http,
        [](const QString& host, int port) { return std::make_unique<SlamRpc>(host, port); },
        managerTimers, managerSettings);
    connection = std::make_unique<ConnectionController>(
        wifiState, [](Receiver&) {}, 300ms);
    repository = std::make_unique<SlamRepository>(SlamRepositoryDeps{
        .store = *store,
        .devices = *manager,
        .connection = *connection,
        .wifi = repositoryWifi,
        .control = context,
        .clock = repositoryClock,
    });
    // The repository gets ready asynchronously, and it must be before a status pass can add a
    // device to it.
    ASSERT_TRUE(waitUntil([&] { return repository->isReady(); }));

    controller = std::make_unique<BtScanController>(BtScanDeps{
        .adapter = adapter,
        .scanner = scan,
        .timers = clock,
        .http = http,
        .knownDevices = registrar,
        .toasts = btToasts,
        .currentWifiName = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        .makeLink =
            [this](const QBluetoothDeviceInfo& device) {
              return std::make_unique<BluetoothLEConnection>(
                  device.name(), std::make_unique<test::FakeGattPeer>(peer, clock), clock,
                  decoders);
            },
        .requestPermission = []() -> QCoro::Task<bool> { co_return true; },
        .api = {.port = scanner.port(),
                .pellarHost = QStringLiteral("127.0.0.5"),
                .sorvikHost = QStringLiteral("127.0.0.5")}});
    controller->onInit();
    controller->scan();
    // Follows scan(), so the advertisement arrives during a running search.
    scan.publish({test::bleDevice(provisionedName, 1)});
    ASSERT_EQ(controller->devices().size(), 1);
    controller->connectTo(0);
    settle();
    ASSERT_FALSE(controller->isConnecting());
  }
  // The controller goes first because its registrar reaches for the repository. The repository
  // goes next, ahead of the store, manager and connection it holds references to.
  void TearDown() override {
    controller.reset();
    repository.reset();
  }

  // Advances the stepped clock by 20 ms in 1 ms steps with events handled in between. The last
  // processEvents() deals with what the final step set off.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::processEvents();
      clock.advance(1ms);
    }
    QCoreApplication::processEvents();
  }
  // One status pass, until its serial request has reached the scanner.
  void statusPass() {
    const auto before = serialRequests();
    // The 20 ms left out here are added by settle(), so a pass advances the clock by exactly one
    // pollPeriod.
    clock.advance(BtScanController::pollPeriod - 20ms);
    settle();
    // The request travels over a real socket, so it is awaited in real time. The result isn't
    // checked here; the tests assert on the effects.
    waitUntil([&] { return serialRequests() > before; });
  }
  [[nodiscard]] qsizetype serialRequests() const {
    return std::count_if(scanner.requests().cbegin(), scanner.requests().cend(),
                         [](const emulator::HttpRequest& request) {
                           return request.path() == QStringLiteral("/slam/get_serial_number");
                         });
  }
  [[nodiscard]] QStringList storedSerials() const {
    QStringList serials;
    // A device without a serial number still adds an empty entry, so it can't hide from the size
    // checks.
    for (const auto& device : store->deviceList()) serials << device->sn.value_or(QString());
    return serials;
  }

  emulator::ScannerEmulator scanner{{.model = emulator::ScannerModel::sorvik,
                                     .serial = provisionedName,
                                     .address = QHostAddress(QStringLiteral("127.0.0.5"))}};
  DatabaseHelper database;
  DatabaseDeviceTable table{database};
  SilentProvisioningCloud cloud;
  DeviceInfoUploader uploader{infoList, cloud};
  ProvisioningBrowser browser;
  ProvisioningPorts ports;
  test::ManualTimerSource managerTimers;
  SlamDeviceManagerSettings managerSettings;
  OfficeWifiState wifiState;
  OfficeRepositoryWifi repositoryWifi;
  SystemRepositoryClock repositoryClock;
  // Pointers, because SetUp() has to fill in ports and settings before these can be built.
  std::unique_ptr<SlamDeviceStore> store;
  std::unique_ptr<SlamDeviceManager> manager;
  std::unique_ptr<ConnectionController> connection;
  std::unique_ptr<SlamRepository> repository;

  test::SteppedClock clock;
  DecodeManager decoders;
  std::shared_ptr<test::PeerScript> peer = std::make_shared<test::PeerScript>();
  test::ScriptedScan scan;
  test::ScriptedAdapter adapter;
  // Looks the repository up at each call, since it is still null when this member is constructed.
  RepositoryRegistrar registrar{[this] { return repository.get(); }};
  test::BtToasts btToasts;
  std::unique_ptr<BtScanController> controller;
};

TEST_F(BleProvisioningFlowTest, aStatusPassAddsTheScannerToTheKnownDevicesOnce) {
  EXPECT_TRUE(storedSerials().isEmpty());
  statusPass();
  // The device is stored some time after the scanner has received the request, so the list is
  // polled.
  ASSERT_TRUE(waitUntil([&] { return storedSerials().size() == 1; }));
  EXPECT_EQ(storedSerials(), QStringList{provisionedName});
  const auto stored = store->findDeviceBySn(provisionedName);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ssid.value_or(QString()), provisionedName);
  // Later passes ask again and find the serial number known.
  for (int pass = 0; pass < 3; ++pass) statusPass();
  // One pass above and three in the loop make four requests, which shows that the later passes did
  // ask and still added nothing.
  EXPECT_GE(serialRequests(), 4);
  // Refreshes the store's list first, so the comparison doesn't rest on the list as the passes
  // left it.
  ASSERT_TRUE(await(store->updateDeviceList()).has_value());
  EXPECT_EQ(storedSerials(), QStringList{provisionedName});
}

TEST_F(BleProvisioningFlowTest, theConfirmedNetworkIsWrittenAndNoLogHoldsThePassword) {
  // Created before the network is confirmed, so the lines about that write are captured.
  CapturedMessages messages;
  controller->confirmWifi(QStringLiteral("Lab"), QStringLiteral("secret"));
  settle();
  const auto writes = peer->writesTo(provisioning::wifiConfigUuid.toString());
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(QString::fromUtf8(writes[0].bytes), "ssid=Lab passwd=secret");
  // The link wrote its progress lines; none of them, nor the app log, holds the password.
  statusPass();
  // Proves that the capture works; with no lines at all the loop below would pass without checking
  // anything.
  EXPECT_TRUE(messages.lines().join('\n').contains("set wifi -> ssid=Lab"));
  for (const QString& line : messages.lines()) {
    EXPECT_FALSE(line.contains("secret")) << line.toStdString();
  }
  // Every log file, the app's and the link's own, once the writers got through.
  // The pass's serial line shows the writer thread got this far.
  EXPECT_TRUE(waitUntil([&] { return appLog().join('\n').contains("Get SN:"); }));
  QDirIterator files(QDir(folders.get().appSupport).filePath("log"), QDir::Files,
                     QDirIterator::Subdirectories);
  int read = 0;
  while (files.hasNext()) {
    QFile file(files.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("secret")) << file.fileName().toStdString();
    ++read;
  }
  // Guards against a missing or empty log folder, where the loop would have searched no file.
  EXPECT_GT(read, 0);
  EXPECT_TRUE(btToasts.shown.isEmpty());
}

TEST_F(BleProvisioningFlowTest, forgettingEntryTwoRemovesItThenSavesTheConfiguration) {
  controller->getWifiHistory();
  settle();
  ASSERT_EQ(controller->historySsids(), (QStringList{"Home", "Lab", "Cafe"}));
  // The argument is the row, not the scanner's index: row 1 is Lab, whose index is 2, as the first
  // write shows.
  controller->forgetNetwork(1);
  settle();
  // The save comes at least 100 ms after the removal, more than the 20 ms a settle() adds.
  clock.advance(200ms);
  settle();
  const auto writes = peer->writesTo(provisioning::wifiControlUuid.toString());
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(QString::fromUtf8(writes[0].bytes), "REMOVE_NETWORK 2");
  EXPECT_EQ(QString::fromUtf8(writes[1].bytes), "SAVE_CONFIG");
  EXPECT_GE(writes[1].at - writes[0].at, 100ms);
}

}  // namespace
}  // namespace veyrun
