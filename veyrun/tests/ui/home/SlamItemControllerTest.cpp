// Opening a scanner from its device entry: two first-generation emulators on distinct loopback
// addresses sharing one port, stored through the real store on the in-memory device table, a
// Wi-Fi double on a network that is no scanner's, the real repository, connection controller,
// throttle, location service and dialog queue.
#include "ui/home/SlamItemController.h"

#include <memory>
#include <vector>

#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include "HttpRequest.h"
#include "common/database/DatabaseDeviceTable.h"
#include "common/database/DatabaseHelper.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/SystemRepositoryClock.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/service/SlamDeviceManager.h"
#include "support/ManualTimerSource.h"
#include "ui/home/HostResolver.h"
#include "ui/home/WifiStateHelper.h"
#include "utils/Throttle.h"
#include "utils/location/LocationController.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

constexpr const char* otherSerial = "PELLAR220400090";

// The cloud as a calibration request meets it: refused, or never asked.
class ItemRefusingCloud final : public CloudHttpClient {
 public:
  QCoro::Task<CloudReply> post(QString path, QVariantMap) override { return refuse(path); }
  QCoro::Task<CloudReply> get(QString path, QVariantMap) override { return refuse(path); }
  QStringList asked;

 private:
  QCoro::Task<CloudReply> refuse(QString path) {
    asked << path;
    co_return CloudReply{.isSuccess = false, .message = "refused", .code = 500, .data = {}};
  }
};

class ItemOfflineResolver final : public HostResolver {
 public:
  QCoro::Task<HostLookup> lookup(QString) override {
    co_return tl::unexpected(HostLookupFailure{.message = "no network"});
  }
};

// The location answers a test scripts.
class ItemLocationScript final : public LocationPlatform {
 public:
  QCoro::Task<LocationPermission> permission() override {
    co_return granted ? LocationPermission::granted : LocationPermission::denied;
  }
  QCoro::Task<bool> serviceEnabled() override { co_return serviceOn; }
  QCoro::Task<Result<LocationPosition, LocationError>> currentPosition(
      std::optional<std::chrono::milliseconds>) override {
    co_return tl::unexpected(Error<LocationError>{LocationError::ServiceOff, {}});
  }
  void openAppSettings() override {}
  Subscription watchServiceStatus(std::function<void(LocationServiceStatus)>) override {
    return {};
  }
  bool granted = true;
  bool serviceOn = true;
};

class ItemBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
};

class ItemNoPorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16) override { return {}; }
};

// The dialogs put on screen, as the main window's layer would show them.
class ItemDialogLayer final : public DialogLayer {
 public:
  void present(const DialogRequest& request) override {
    shown.push_back({request.dialog->title(), request.dialog->content()});
  }
  std::vector<std::pair<QString, QString>> shown;
};

struct ItemPush {
  QString name;
  QObject* argument = nullptr;
};

class SlamItemControllerTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    second.state().serial = QString::fromLatin1(otherSerial);
    ASSERT_TRUE(second.start()) << second.errorString().toStdString();
    ASSERT_TRUE(await(database.initDb()).has_value());
    wifi.current = QStringLiteral("\"Office\"");
    managerSettings.api.port = emulator.port();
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
        helper, [](Receiver&) {}, 300ms);
    repository = std::make_unique<SlamRepository>(SlamRepositoryDeps{
        .store = *store,
        .devices = *manager,
        .connection = *connection,
        .wifi = helper,
        .control = context,
        .clock = repositoryClock,
    });
    ASSERT_TRUE(waitUntil([&] { return repository->isReady(); }));
    dialogs.attachLayer(layer);
    ASSERT_NO_FATAL_FAILURE(
        storeScanner(QString::fromLatin1(serial), QStringLiteral("PELLAR_0089")));
    ASSERT_NO_FATAL_FAILURE(
        storeScanner(QString::fromLatin1(otherSerial), QStringLiteral("PELLAR_0090")));
    first = deviceOf(QString::fromLatin1(serial));
    other = deviceOf(QString::fromLatin1(otherSerial));
    ASSERT_TRUE(first && other);
    first->setIp(QStringLiteral("127.0.0.1"));
    other->setIp(QStringLiteral("127.0.0.2"));
  }
  void TearDown() override {
    items.clear();
    dialogs.detachLayer();
    repository.reset();
  }

  void storeScanner(const QString& sn, const QString& ssid) {
    BaseSlamDevice record;
    record.sn = sn;
    record.ssid = ssid;
    record.password = QStringLiteral("wifi-secret");
    ASSERT_TRUE(await(store->saveDevice(record)).has_value());
  }
  [[nodiscard]] std::shared_ptr<SlamDevice> deviceOf(const QString& sn) const {
    for (const auto& device : store->deviceList()) {
      if (device->sn == sn) return device;
    }
    return nullptr;
  }
  // Marks the device's link up and waits until the connected sequence has settled.
  void connectDevice(SlamDevice& device) {
    device.setConnectState(SlamConnectErrorState::connected);
    ASSERT_TRUE(waitUntil([&] { return device.status() != nullptr; }, 10s));
    QTest::qWait(50);
  }
  SlamItemDeps deps() {
    return SlamItemDeps{
        .connection = *connection,
        .discovery = *manager,
        .repository = *repository,
        .throttle = throttle,
        .timers = clock,
        .location = location,
        .gate = gate,
        .toasts = toasts,
        .dialogs = dialogs,
        .pushRoute =
            [this](const QString& name, const QVariant& argument) {
              pushes.push_back({name, argument.value<QObject*>()});
              return true;
            },
        .calibration = [this]() -> QCoro::Task<CalibrationHelper*> { co_return calibration.get(); },
    };
  }
  SlamItemController& itemOf(const std::shared_ptr<SlamDevice>& device) {
    items.push_back(std::make_unique<SlamItemController>(deps(), device));
    items.back()->onInit();
    return *items.back();
  }
  [[nodiscard]] static QStringList pathsOf(const emulator::ScannerEmulator& peer,
                                           std::size_t from = 0) {
    QStringList all;
    const auto& log = peer.requests();
    for (std::size_t index = from; index < log.size(); ++index) all << log[index].path();
    return all;
  }
  // Waits until the entry's attempt has ended.
  [[nodiscard]] static bool released(const SlamItemController& item) {
    return waitUntil([&] { return !item.isChecking(); }, 20s);
  }

  emulator::ScannerEmulator second{{.model = emulator::ScannerModel::pellar,
                                    .serial = QString::fromLatin1(otherSerial),
                                    .address = QHostAddress(QStringLiteral("127.0.0.2")),
                                    .port = emulator.port()}};
  DatabaseHelper database;
  DatabaseDeviceTable table{database};
  ItemRefusingCloud cloud;
  DeviceInfoUploader uploader{infoList, cloud};
  ItemBrowser browser;
  ItemNoPorts ports;
  test::ManualTimerSource managerTimers;
  SlamDeviceManagerSettings managerSettings;
  ItemLocationScript platform;
  LocationController location{platform, prefs, [] {}};
  ItemOfflineResolver resolver;
  test::ManualTimerSource helperTimers;
  WifiStateHelper helper{WifiStateHelperDeps{
      .wifi = &wifi,
      .location = location,
      .resolver = resolver,
      .timers = helperTimers,
      .probeHost = QStringLiteral("probe.veyrun.test"),
      .post = {},
  }};
  SystemRepositoryClock repositoryClock;
  std::unique_ptr<SlamDeviceStore> store;
  std::unique_ptr<SlamDeviceManager> manager;
  std::unique_ptr<ConnectionController> connection;
  std::unique_ptr<SlamRepository> repository;
  std::shared_ptr<SlamDevice> first;
  std::shared_ptr<SlamDevice> other;

  test::ManualTimerSource clock;
  Throttle throttle{clock};
  SlamItemLocationGate gate = SlamItemLocationGate::permissionAndService;
  test::ManualTimerSource dialogTimers;
  OvDialog dialogs{dialogTimers};
  ItemDialogLayer layer;
  std::unique_ptr<CalibrationHelper> calibration;
  std::vector<ItemPush> pushes;
  std::vector<std::unique_ptr<SlamItemController>> items;
};

TEST_F(SlamItemControllerTest, anIdleConnectedScannerIsCheckedAndOpensOnTheWorkPage) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  SlamItemController& item = itemOf(other);
  const std::size_t before = second.requests().size();
  const std::size_t firstBefore = emulator.requests().size();
  item.press();
  ASSERT_TRUE(waitUntil([&] { return !pushes.empty(); }, 20s));
  ASSERT_TRUE(released(item));
  const QStringList asked = pathsOf(second, before);
  EXPECT_TRUE(asked.contains("/slam/get_work_status")) << asked.join(' ').toStdString();
  EXPECT_TRUE(asked.contains("/slam/get_error_status")) << asked.join(' ').toStdString();
  EXPECT_EQ(
      asked.lastIndexOf("/slam/get_error_status") > asked.lastIndexOf("/slam/get_work_status"),
      true);
  // The other scanner was never asked.
  EXPECT_EQ(emulator.requests().size(), firstBefore);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].name, "/slam");
  EXPECT_EQ(pushes[0].argument, other.get());
  EXPECT_EQ(repository->currentDevice(), other);
  EXPECT_TRUE(toasts.shown.isEmpty()) << toasts.shown.join('|').toStdString();
  EXPECT_TRUE(appLog().join('\n').contains(QString::fromLatin1(otherSerial) + " 连接设备成功"));
}

TEST_F(SlamItemControllerTest, aSilentScannerReleasesTheEntryAfterThirtySecondsAndOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  emulator::ScriptedReply silent;
  silent.action = emulator::ScriptedReply::Action::silent;
  silent.sticky = true;
  second.script().add("/slam/get_version", silent);
  second.script().add("/slam/get_work_status", silent);
  SlamItemController& item = itemOf(other);
  item.press();
  ASSERT_TRUE(waitUntil([&] { return !second.requestsTo("/slam/get_version").empty(); }, 10s));
  EXPECT_TRUE(item.isChecking());
  clock.advance(29s);
  EXPECT_TRUE(item.isChecking());
  clock.advance(1s);
  EXPECT_FALSE(item.isChecking());
  EXPECT_TRUE(pushes.empty());
  EXPECT_EQ(repository->currentDevice(), nullptr);
}

TEST_F(SlamItemControllerTest, oneThrottleForAllEntriesAndNoSecondAttemptWhileChecking) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  emulator::ScriptedReply slow;
  slow.delay = 400ms;
  slow.sticky = true;
  second.script().add("/slam/get_version", slow);
  SlamItemController& pressed = itemOf(other);
  SlamItemController& neighbour = itemOf(first);
  pressed.press();
  clock.advance(200ms);
  neighbour.press();
  ASSERT_TRUE(waitUntil([&] { return pressed.isChecking(); }, 5s));
  QTest::qWait(50);
  EXPECT_FALSE(neighbour.isChecking());
  // The pressed entry ignores itself while checking, even past the throttle.
  clock.advance(400ms);
  pressed.openDevice();
  ASSERT_TRUE(waitUntil([&] { return !pushes.empty(); }, 20s));
  ASSERT_TRUE(released(pressed));
  EXPECT_EQ(pushes.size(), 1u);
  EXPECT_TRUE(appLog().join('\n').contains("校验设备状态中，忽略本次。"));
  EXPECT_TRUE(emulator.requestsTo("/slam/get_work_status").empty());
}

TEST_F(SlamItemControllerTest, aFailedCheckShowsItsToastAndOpensNothing) {
  struct Case {
    const char* name;
    std::function<void(emulator::ScannerEmulator&, SlamDevice&)> script;
    QString toast;
  };
  const std::vector<Case> cases{
      {"serial null and unreadable",
       [](emulator::ScannerEmulator& peer, SlamDevice& device) {
         device.sn = QStringLiteral("null");
         peer.state().serial = QStringLiteral("null");
       },
       "Failed to get device serial number"},
      {"clock not readable",
       [](emulator::ScannerEmulator& peer, SlamDevice&) {
         auto refused = emulator::ScriptedReply::withEnvelope(
             {{"status", 1}, {"message", "busy"}, {"data", QJsonValue()}});
         refused.sticky = true;
         peer.script().add("/slam/get_sys_time", refused);
       },
       "System: Synchronizing time"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
    row.script(second, *other);
    toasts.shown.clear();
    pushes.clear();
    SlamItemController& item = itemOf(other);
    clock.advance(1s);
    item.press();
    ASSERT_TRUE(waitUntil([&] { return toasts.shown.contains(row.toast); }, 20s))
        << toasts.shown.join('|').toStdString();
    EXPECT_TRUE(released(item));
    EXPECT_TRUE(pushes.empty());
    EXPECT_EQ(repository->currentDevice(), nullptr);
    second.script().clearAll();
    second.state().serial = QString::fromLatin1(otherSerial);
  }
}

TEST_F(SlamItemControllerTest, aLinkThatDropsDuringTheChecksShowsOneConnectionDialog) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  // From the first request of the checks on, the repository sees the link down whatever the
  // answers say.
  bool dropping = false;
  QObject::connect(&second, &emulator::ScannerEmulator::requestReceived, &second,
                   [&](const emulator::HttpRequest& request) {
                     if (request.path() != "/slam/get_version" || dropping) return;
                     dropping = true;
                     other->setConnectState(SlamConnectErrorState::disconnected);
                   });
  QObject::connect(other.get(), &SlamDevice::connectStateChanged, other.get(),
                   [&](SlamConnectErrorState state) {
                     if (dropping && state == SlamConnectErrorState::connected) {
                       other->setConnectState(SlamConnectErrorState::disconnected);
                     }
                   });
  SlamItemController& item = itemOf(other);
  for (int press = 0; press < 2; ++press) {
    clock.advance(1s);
    dropping = false;
    other->setConnectState(SlamConnectErrorState::connected);
    item.press();
    ASSERT_TRUE(waitUntil([&] { return item.isChecking(); }, 5s));
    ASSERT_TRUE(released(item));
  }
  ASSERT_EQ(layer.shown.size(), 1u);
  EXPECT_EQ(layer.shown[0].first, "Connection Failed");
  EXPECT_EQ(layer.shown[0].second,
            "Failed to get current state of the device, please try again later");
  EXPECT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(pushes.empty());
}

TEST_F(SlamItemControllerTest, aWorkingScannerOpensAtOnceEvenUnconnected) {
  other->state = DeviceState::Working;
  SlamItemController& item = itemOf(other);
  item.press();
  ASSERT_TRUE(waitUntil([&] { return !pushes.empty(); }, 20s));
  ASSERT_TRUE(released(item));
  EXPECT_EQ(pushes[0].argument, other.get());
  EXPECT_TRUE(toasts.shown.contains("No connected device"));
  EXPECT_EQ(repository->currentDevice(), other);
  EXPECT_TRUE(second.requestsTo("/slam/get_sys_time").empty());
}

TEST_F(SlamItemControllerTest, anUnconnectedScannerIsJoinedByModelAndOpensNothing) {
  SlamItemController& item = itemOf(other);
  item.press();
  ASSERT_TRUE(waitUntil([&] { return !wifi.joins.empty(); }, 10s));
  ASSERT_TRUE(released(item));
  EXPECT_EQ(wifi.joins[0].ssid, "PELLAR_0090");
  EXPECT_TRUE(pushes.empty());
  EXPECT_TRUE(toasts.shown.isEmpty());
  // No log line carries the access point's password.
  EXPECT_FALSE(appLog().join('\n').contains("wifi-secret"));
}

TEST_F(SlamItemControllerTest, theLocationGateRefusesOrLetsThrough) {
  struct Case {
    const char* name;
    SlamItemLocationGate gate;
    bool granted;
    bool serviceOn;
    bool opens;
  };
  const std::vector<Case> cases{
      {"permission refused", SlamItemLocationGate::permissionAndService, false, true, false},
      {"service off", SlamItemLocationGate::permissionAndService, true, false, false},
      {"both", SlamItemLocationGate::permissionAndService, true, true, true},
      {"desktop without a position source", SlamItemLocationGate::permissionOnly, true, false,
       true},
      {"desktop, permission refused", SlamItemLocationGate::permissionOnly, false, false, false},
  };
  other->state = DeviceState::Working;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    gate = row.gate;
    platform.granted = row.granted;
    platform.serviceOn = row.serviceOn;
    pushes.clear();
    clock.advance(1s);
    SlamItemController& item = itemOf(other);
    item.press();
    if (row.opens) {
      EXPECT_TRUE(waitUntil([&] { return !pushes.empty(); }, 20s));
      EXPECT_TRUE(released(item));
    } else {
      QTest::qWait(100);
      EXPECT_FALSE(item.isChecking());
      EXPECT_TRUE(pushes.empty());
    }
  }
}

TEST_F(SlamItemControllerTest, offTheScannersWifiARefusedCalibrationShowsItsToastAndGoesOn) {
  calibration = std::make_unique<CalibrationHelper>(CalibrationHelperDeps{
      .preferences = prefs,
      .cloud = cloud,
      .deviceTypeOf = [](const QString&) { return SlamDeviceType::pellar; },
      .documents = folders.get().documents,
  });
  SlamItemController& item = itemOf(other);
  item.press();
  ASSERT_TRUE(waitUntil(
      [&] {
        return toasts.shown.contains("Calibration file failed to download, please try again later");
      },
      10s));
  ASSERT_TRUE(released(item));
  EXPECT_TRUE(cloud.asked.contains(calibUpgradePath));
  // The attempt went on: the unconnected scanner's access point was joined.
  EXPECT_EQ(wifi.joins.size(), 1u);
}

TEST_F(SlamItemControllerTest, reachableFollowsTheWifiNameAndDiscovery) {
  SlamItemController& item = itemOf(other);
  EXPECT_FALSE(item.isReachable());
  wifi.current = QStringLiteral("\" pellar_0090 \"");
  await(connection->handleNetState(NetState::Wifi));
  ASSERT_TRUE(waitUntil([&] { return item.isReachable(); }, 5s));
  EXPECT_TRUE(item.isLinked());
  wifi.current = QStringLiteral("Office");
  await(connection->handleNetState(NetState::Wifi));
  ASSERT_TRUE(waitUntil([&] { return !item.isReachable(); }, 5s));
  // Discovery lists the serial: reachable again.
  manager->init();
  emit browser.serviceFound(DiscoveredService{.name = QString::fromLatin1(otherSerial),
                                              .type = QStringLiteral("_slam._tcp"),
                                              .port = second.port(),
                                              .txt = {QByteArrayLiteral("ips=127.0.0.2")}});
  ASSERT_TRUE(waitUntil([&] { return item.isReachable(); }, 10s));
}

TEST_F(SlamItemControllerTest, theEntryShowsNameSerialAndPicture) {
  SlamItemController& item = itemOf(other);
  EXPECT_EQ(item.nameText(), "PELLAR_0090");
  other->name = QStringLiteral("Lab scanner");
  EXPECT_EQ(item.nameText(), "Lab scanner");
  EXPECT_EQ(item.idText(), QStringLiteral("ID：") + otherSerial);
  EXPECT_EQ(item.picture(), "images/pellar.webp");
  other->name.reset();
  other->ssid.reset();
  EXPECT_EQ(item.nameText(), "");
}

TEST_F(SlamItemControllerTest, aClosedEntrysAttemptStillOpensTheWorkPage) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  emulator::ScriptedReply slow;
  slow.delay = 300ms;
  second.script().add("/slam/get_version", slow);
  auto item = std::make_unique<SlamItemController>(deps(), other);
  item->onInit();
  item->press();
  ASSERT_TRUE(waitUntil([&] { return item->isChecking(); }, 5s));
  item.reset();
  ASSERT_TRUE(waitUntil([&] { return !pushes.empty(); }, 20s));
  EXPECT_EQ(repository->currentDevice(), other);
  // Its guard went with it.
  clock.advance(31s);
}

}  // namespace
}  // namespace veyrun
