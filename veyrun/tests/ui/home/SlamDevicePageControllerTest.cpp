// The device list controller over the real repository, store and device table, the connection
// controller over the Wi-Fi state helper, and the app's cloud client against the fake cloud.
#include "ui/home/SlamDevicePageController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "api/AirportCloudClient.h"
#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "common/database/DatabaseDeviceTable.h"
#include "common/database/DatabaseHelper.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/PageLifecycle.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/SystemRepositoryClock.h"
#include "slam/service/SlamDeviceManager.h"
#include "support/ManualTimerSource.h"
#include "ui/controllers/NfcController.h"
#include "ui/dev_upgrade/SlamFirmwareController.h"
#include "ui/home/HomePageState.h"
#include "ui/home/HostResolver.h"
#include "ui/home/MultiselectController.h"
#include "ui/home/WifiStateHelper.h"
#include "utils/location/LocationController.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

constexpr const char* installation = "INSTALL-0001";

// The probe's answer as the test sets it: online or a socket failure. While held, lookups
// answer only once the test lets go, as a network service slow at start does.
class SwitchedResolver final : public HostResolver {
 public:
  // Single shot, so one letGo() gives one timeout instead of a timer that keeps firing.
  SwitchedResolver() { gate.setSingleShot(true); }
  QCoro::Task<HostLookup> lookup(QString name) override {
    EXPECT_EQ(name, QStringLiteral("probe.veyrun.test"));
    // `online` is read after this wait, so a held lookup answers with what the test has set by the
    // time it resumes, not with what held when it was asked.
    if (held) co_await qCoro(&gate, &QTimer::timeout);
    if (!online) co_return tl::unexpected(HostLookupFailure{.message = "no network"});
    co_return QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))};
  }
  void letGo() {
    held = false;
    // The timeout comes on a later turn of the event loop, so nothing resumes inside letGo()
    // itself. Lookups that start afterwards do not wait, as `held` is already false.
    gate.start(0);
  }
  bool online = true;
  bool held = false;

 private:
  QTimer gate;
};

// Permission is granted and the service is on, but a position request still fails. `queries`
// counts the permission questions, which lets a test see that a location check was made.
class GrantedLocation final : public LocationPlatform {
 public:
  QCoro::Task<LocationPermission> permission() override {
    ++queries;
    co_return LocationPermission::granted;
  }
  QCoro::Task<bool> serviceEnabled() override { co_return true; }
  QCoro::Task<Result<LocationPosition, LocationError>> currentPosition(
      std::optional<std::chrono::milliseconds>) override {
    co_return tl::unexpected(Error<LocationError>{LocationError::ServiceOff, {}});
  }
  void openAppSettings() override {}
  Subscription watchServiceStatus(std::function<void(LocationServiceStatus)>) override {
    return {};
  }
  int queries = 0;
};

// The real device table, whose deletion of one chosen serial fails as a locked database would.
class FailingDeleteTable final : public DeviceTable {
 public:
  explicit FailingDeleteTable(DeviceTable& real) : real(real) {}
  QCoro::Task<StoreResult<QList<QVariantMap>>> findAllDevice() override {
    return real.findAllDevice();
  }
  QCoro::Task<StoreResult<QList<QVariantMap>>> findDevice(QString sn) override {
    return real.findDevice(std::move(sn));
  }
  QCoro::Task<StoreResult<qint64>> saveDevice(QVariantMap device) override {
    return real.saveDevice(std::move(device));
  }
  QCoro::Task<StoreResult<qint64>> deleteDeviceBySn(QString sn) override {
    // `failing` is looked at on each call, so a test can store its devices first and choose the
    // failing serial afterwards. Other serials reach the real table.
    if (failing && sn == *failing) return refused();
    return real.deleteDeviceBySn(std::move(sn));
  }
  QCoro::Task<StoreResult<qint64>> updateDeviceByKeyValue(QString sn, QString key,
                                                          std::optional<QString> value) override {
    return real.updateDeviceByKeyValue(std::move(sn), std::move(key), std::move(value));
  }
  Subscription addListener(std::function<void()> listener) override {
    return real.addListener(std::move(listener));
  }
  std::optional<QString> failing;

 private:
  // A coroutine of its own, so that deleteDeviceBySn can stay a plain function that hands on the
  // real table's task.
  static QCoro::Task<StoreResult<qint64>> refused() {
    co_return tl::unexpected(Error<StoreCode>{StoreCode::unavailable, QStringLiteral("locked")});
  }
  DeviceTable& real;
};

// Browsing succeeds but reports no scanner, so the devices in these tests come from the store
// alone.
class FakeBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
};

class NoPorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16) override { return {}; }
};

User signedIn() {
  User signedInUser;
  signedInUser.id = QStringLiteral("42");
  signedInUser.phone = QStringLiteral("13900000000");
  // Shares its ending with the auth token of the profile test, so one log filter finds a leak of
  // either.
  signedInUser.token = QStringLiteral("user-token-secret");
  return signedInUser;
}

// Builds the chain from cloud client, database and Wi-Fi helper up to the repository, and leaves
// the page controller to each test, which first sets the id, the user and the network state it
// starts from. The cloud and the event loop run in real time, while the controller's timers move
// only with `clock`; runFor() and cloudSettlesAt() bring the two together.
class SlamDevicePageControllerTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    ASSERT_TRUE(cloud.isListening());
    // The tables must exist before the store below starts to use them.
    ASSERT_TRUE(await(database.initDb()).has_value());
    managerSettings.api.port = emulator.port();
    // The store works on the table wrapper, not on the real table, so a test can make one deletion
    // fail. Its callback builds a device controller for a stored record.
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
    // The last argument is how long an online check may take before it counts as unanswered; the
    // slow-start test depends on running past it.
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
    // The repository becomes ready through the event loop. Waiting here keeps its start-up work
    // out of what the tests measure.
    ASSERT_TRUE(waitUntil([&] { return repository->isReady(); }));
  }
  void TearDown() override {
    // The controller goes first because it holds a reference to the repository.
    controller.reset();
    repository.reset();
  }

  void makeController() { makeController(*connection); }
  // Lets a test supply a connection of its own, which must then outlive the controller.
  void makeController(ConnectionController& over) {
    // `id` and `user` are read through callbacks when needed, so a test can change them after the
    // controller exists. The firmware and photo calls end in counters and lists of the fixture,
    // and the controller gets `clock`, which the Wi-Fi helper and the device manager do not share.
    controller = std::make_unique<SlamDevicePageController>(SlamDevicePageDeps{
        .repository = *repository,
        .connection = over,
        .cloud = airport,
        .location = location,
        .timers = clock,
        .installationId = [this] { return id; },
        .currentUser = [this] { return user; },
        .setUser = [this](User next) { user = std::move(next); },
        .updateFirmware = [this] { ++firmwareUpdates; },
        .calibration = {},
        .setRemainPhotoCountCallback =
            [this](std::function<void(qint64)> callback) { photoCallback = std::move(callback); },
        .showPhotoStatus = [this] { photoEvents.push_back("show"); },
        .removePhotoStatus = [this] { photoEvents.push_back("remove"); },
        .publishRemainPhotoCount = [this](int count) { published.push_back(count); },
    });
  }
  void storeScanner(const QString& sn) {
    BaseSlamDevice record;
    record.sn = sn;
    // The network name ends in the last five characters of the serial: PELLAR220400101 gives
    // PELLAR_00101.
    record.ssid = QStringLiteral("PELLAR_") + sn.right(5);
    ASSERT_TRUE(await(store->saveDevice(record)).has_value());
  }
  [[nodiscard]] QStringList storedSerials() const {
    QStringList serials;
    for (const auto& device : store->deviceList()) serials << device->sn.value_or(QString());
    return serials;
  }
  // The paths the fake cloud received, without its base.
  [[nodiscard]] QStringList cloudPaths() const {
    // The fake cloud keeps its requests for the whole test, so a later phase has to skip the ones
    // that came before it.
    QStringList paths;
    for (const QJsonObject& request : cloud.requests()) paths << request.value("path").toString();
    return paths;
  }
  // Moves the controller's clock on in steps, letting the answers come between them.
  void runFor(std::chrono::milliseconds total, std::chrono::milliseconds step = 500ms) {
    // The time is rounded up to whole steps: 300 ms in the default 500 ms steps would move the
    // clock by 500 ms. Tests that check a short delay therefore pass 100 ms steps.
    for (auto passed = 0ms; passed < total; passed += step) {
      clock.advance(step);
      // Handles what has already arrived but does not wait for more, so an answer still on its way
      // needs waitUntil() afterwards.
      QCoreApplication::processEvents();
    }
  }
  // Waits until the fake cloud has seen `count` requests and nothing more comes for a while.
  [[nodiscard]] bool cloudSettlesAt(int count) {
    // `count` is the total since the test began, not since the last call. With 0 this wait is over
    // at once and the quiet period below does the checking.
    if (!waitUntil([&] { return cloud.requests().size() >= static_cast<std::size_t>(count); })) {
      return false;
    }
    // Negated: the result is true when 300 ms of real time pass without a further request. A total
    // already above `count` makes it false.
    return !waitUntil([&] { return cloud.requests().size() > static_cast<std::size_t>(count); },
                      300ms);
  }

  test::FakeCloud cloud;
  // The addresses are callbacks that ask the fake cloud for its origin when a request is built, so
  // no port has to be fixed here.
  api::HttpManager httpManager{api::CloudDeps{
      .airportUrl = [this] { return cloud.origin() + "/aiot"; },
      .token = [] { return std::optional<QString>("dc-token"); },
      .locale = [] { return std::optional<SupportedLocale>(); },
      .toast = [](const QString&) {},
      .logOut = [] {},
      .slam = {},
      .timeouts = {},
  }};
  api::AirportCloudClient airport{httpManager, [this] { return cloud.origin() + "/aiot"; },
                                  api::AirportCloudClient::FailureToasts::silent};
  // Each of these three refers to the one before it, so their order of declaration must stay.
  DatabaseHelper database;
  DatabaseDeviceTable realTable{database};
  FailingDeleteTable table{realTable};
  DeviceInfoUploader uploader{infoList, airport};
  FakeBrowser browser;
  NoPorts ports;
  test::ManualTimerSource managerTimers;
  SlamDeviceManagerSettings managerSettings;
  GrantedLocation platform;
  LocationController location{platform, prefs, [] {}};
  SwitchedResolver resolver;
  // Not moved by runFor(), which advances `clock` alone.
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
  // The repository refers to the three objects above it, so it is declared after them and
  // destroyed before them.
  std::unique_ptr<SlamDeviceStore> store;
  std::unique_ptr<SlamDeviceManager> manager;
  std::unique_ptr<ConnectionController> connection;
  std::unique_ptr<SlamRepository> repository;

  test::ManualTimerSource clock;
  std::optional<QString> id;
  std::optional<User> user;
  int firmwareUpdates = 0;
  std::function<void(qint64)> photoCallback;
  std::vector<QString> photoEvents;
  std::vector<int> published;
  std::unique_ptr<SlamDevicePageController> controller;
};

// The cloud is first asked for the installation's info. An answer with data ends it there; one
// without data, or a refusal, is followed by a save. A refused save is not repeated, so the last
// case also stops at two requests.
TEST_F(SlamDevicePageControllerTest, theInstallationIsRegisteredOnceWhenItsIdComesWhileOnline) {
  const struct {
    const char* name;
    QJsonArray rules;
    QStringList expected;
  } cases[] = {
      {"known to the cloud", {}, {"/aiot/api/device/slam/info"}},
      {"unknown to the cloud",
       {QJsonObject{{"path", "/aiot/api/device/slam/info"},
                    {"json", QJsonObject{{"status", 0}, {"message", "success"}, {"data", {}}}}}},
       {"/aiot/api/device/slam/info", "/aiot/api/device/slam/save"}},
      {"refusing",
       {QJsonObject{{"path", "/aiot/api/device/slam/info"},
                    {"json", QJsonObject{{"status", 1}, {"message", "no"}, {"data", {}}}}},
        QJsonObject{{"path", "/aiot/api/device/slam/save"},
                    {"json", QJsonObject{{"status", 1}, {"message", "no"}, {"data", {}}}}}},
       {"/aiot/api/device/slam/info", "/aiot/api/device/slam/save"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cloud.script(c.rules);
    // Requests add up over the cases, so each case counts from here. In the second case the total
    // must settle at before + 2, the info request and the save.
    const std::size_t before = cloud.requests().size();
    // Without an id there is nothing to register, and without a user there is no profile to ask
    // for, so the first quiet check can expect no request at all.
    id.reset();
    user.reset();
    makeController();
    controller->onInit();
    ASSERT_TRUE(waitUntil([&] { return connection->online(); }));
    // The refresh's own upload has nothing to send: no request of it.
    runFor(3s);
    EXPECT_TRUE(cloudSettlesAt(static_cast<int>(before)));
    // Set once the connection is known to be online: the running timer has to notice the new id by
    // itself.
    id = QString::fromLatin1(installation);
    runFor(5s);
    ASSERT_TRUE(cloudSettlesAt(static_cast<int>(before) + c.expected.size()));
    EXPECT_EQ(cloudPaths().mid(static_cast<int>(before)), c.expected);
    const auto requests = cloud.requests();
    EXPECT_EQ(test::FakeCloud::query(requests[before]),
              (std::vector<std::pair<QString, QString>>{{"serial_no", installation}}));
    if (c.expected.size() > 1) {
      EXPECT_EQ(requests[before + 1].value("json").toObject(),
                (QJsonObject{{"serial_no", installation}, {"device_type_name", "VEYRUN"}}));
    }
    // The timer ended with its one attempt.
    EXPECT_EQ(clock.pendingCount(), 0u);
    // Ends the old controller before the next case. Assigning in makeController() would destroy it
    // only after the new one had been built.
    controller.reset();
  }
}

TEST_F(SlamDevicePageControllerTest, anIdKnownWhileOfflineIsNeverRegisteredByThisController) {
  resolver.online = false;
  id = QString::fromLatin1(installation);
  // Makes "offline" a known answer before the controller starts. The next test differs in just
  // this point: there the answer is still unknown, and the id is registered later.
  static_cast<void>(await(connection->getOnline()));
  makeController();
  controller->onInit();
  runFor(1s);
  resolver.online = true;
  runFor(10s);
  // The connection has recovered, so the silence checked below is the controller's decision and
  // not a missing network. The further 4 s give a late timer its chance to send something.
  ASSERT_TRUE(waitUntil([&] { return connection->online(); }));
  runFor(4s);
  EXPECT_TRUE(cloudSettlesAt(0));
  EXPECT_EQ(cloudPaths(), QStringList{});
}

TEST_F(SlamDevicePageControllerTest, anIdKnownBeforeTheFirstOnlineAnswerIsRegisteredOnceItComes) {
  resolver.held = true;
  // Its own start-up check, like the app's, gets no answer within the limit.
  ConnectionController slowStart(
      helper, [](Receiver&) {}, 300ms);
  id = QString::fromLatin1(installation);
  makeController(slowStart);
  controller->onInit();
  // The page's own check ran out of time too and set its retry beside the registration tick.
  ASSERT_TRUE(waitUntil([&] { return clock.pendingCount() == 2; }));
  // Time for several ticks while the answer is still unknown. They must neither register nor give
  // up, or the request expected further down would come too early or not at all.
  runFor(2s);
  EXPECT_FALSE(slowStart.onlineKnown());
  EXPECT_TRUE(cloudSettlesAt(0));
  resolver.letGo();
  // The retry's check is answered; a tick after it registers.
  runFor(2s);
  ASSERT_TRUE(waitUntil([&] { return slowStart.onlineKnown(); }));
  runFor(2s);
  ASSERT_TRUE(cloudSettlesAt(1));
  EXPECT_EQ(cloudPaths(), QStringList{"/aiot/api/device/slam/info"});
  runFor(5s);
  EXPECT_TRUE(cloudSettlesAt(1));
  // The controller refers to `slowStart`, a local that is gone before TearDown() runs, so it must
  // be destroyed here.
  controller.reset();
}

TEST_F(SlamDevicePageControllerTest, offlineAtStartTheRefreshRunsOnceWhenOnlineAndIsNotRetried) {
  resolver.online = false;
  user = signedIn();
  // The status stands beside the path and not inside "json" as in the other scripts: the HTTP
  // request itself fails, instead of a normal answer carrying an error status.
  cloud.script({QJsonObject{{"path", "/aiot/api/system/user/info"}, {"status", 500}}});
  makeController();
  controller->onInit();
  // Several retry rounds pass offline and must send nothing. No installation id is set, so the one
  // request expected later can only be the user's.
  for (int retry = 0; retry < 3; ++retry) runFor(3s);
  EXPECT_TRUE(cloudSettlesAt(0));
  resolver.online = true;
  runFor(3s);
  ASSERT_TRUE(cloudSettlesAt(1));
  EXPECT_EQ(cloudPaths(), QStringList{"/aiot/api/system/user/info"});
  // The failed user request is not asked again, and the chain has ended.
  runFor(9s);
  EXPECT_TRUE(cloudSettlesAt(1));
  EXPECT_EQ(user->phone, "13900000000");
  // The refresh logs this message when it runs; a single entry shows that the offline rounds did
  // not run it too.
  EXPECT_EQ(appLog().filter("获取最新版本信息").size(), 1) << appLog().join('\n').toStdString();
}

TEST_F(SlamDevicePageControllerTest, theUserRefreshMergesTheProfileAndLogsNoToken) {
  user = signedIn();
  cloud.script({QJsonObject{
      {"path", "/aiot/api/system/user/info"},
      {"json", QJsonObject{{"status", 0},
                           {"message", "success"},
                           {"data", QJsonObject{{"name", "Surveyor"},
                                                {"email", "s@example.test"},
                                                {"auth_token", "auth-token-secret"}}}}}}});
  makeController();
  controller->onInit();
  ASSERT_TRUE(cloudSettlesAt(1));
  // The cloud has seen the request by now, but the answer may not have been merged yet.
  ASSERT_TRUE(waitUntil([&] { return user->nickname.has_value(); }));
  EXPECT_EQ(user->nickname, QStringLiteral("Surveyor"));
  EXPECT_EQ(user->email, QStringLiteral("s@example.test"));
  // A profile without "mobile" keeps the phone: the user stays signed in.
  EXPECT_EQ(user->phone, "13900000000");
  const QStringList log = appLog();
  EXPECT_EQ(log.filter("获取用户信息成功").size(), 1) << log.join('\n').toStdString();
  // Matches the user's own token as well as the one in the profile answer.
  EXPECT_EQ(log.filter("token-secret").size(), 0);
}

TEST_F(SlamDevicePageControllerTest, remainingPhotoCountsShowAndRemoveTheStatusAndPublishClamped) {
  makeController();
  controller->onInit();
  ASSERT_TRUE(photoCallback);
  // All six counts are published, with -1 raised to 0, but just four of them touch the status
  // display. The count remembered at the end is 0 as well.
  for (const qint64 count : {0, 5, 3, 0, -1, 0}) photoCallback(count);
  EXPECT_EQ(photoEvents, (std::vector<QString>{"show", "remove", "remove", "remove"}));
  EXPECT_EQ(published, (std::vector<int>{0, 5, 3, 0, 0, 0}));
  EXPECT_EQ(controller->lastRemainPhotoCount(), 0);
}

TEST_F(SlamDevicePageControllerTest, aClosedControllerLeavesNothingRunning) {
  resolver.online = false;
  makeController();
  controller->onInit();
  controller->onReady();
  controller->onShow();
  ASSERT_TRUE(location.onPermissionChanged);
  // Shorter than the 300 ms that a shown page waits before its re-check, so closing happens while
  // that timer is still pending.
  runFor(100ms, 100ms);
  controller->onClose();
  // The callback is taken back, the timers and the retry chain end.
  EXPECT_FALSE(photoCallback);
  EXPECT_FALSE(location.onPermissionChanged);
  // Lets work that was already queued finish before the timers are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(clock.pendingCount(), 0u);
  const int updatesBefore = firmwareUpdates;
  runFor(10s);
  EXPECT_EQ(firmwareUpdates, updatesBefore);
  controller.reset();
  // A retry that survived the closing would now find the network and send a request.
  resolver.online = true;
  runFor(4s);
  EXPECT_TRUE(cloudSettlesAt(0));
}

TEST_F(SlamDevicePageControllerTest, showingTheHomeRechecksOnlyOnceReady) {
  makeController();
  controller->onInit();
  // Starting the controller makes one firmware check by itself, so the counts below begin at 1.
  EXPECT_EQ(firmwareUpdates, 1);
  // Not ready yet: this call must not even schedule a check, which the 300 ms that follow would
  // reveal.
  controller->onShow();
  runFor(300ms, 100ms);
  EXPECT_EQ(firmwareUpdates, 1);
  const int before = platform.queries;
  controller->onReady();
  controller->onShow();
  // Pins the delay from both sides: nothing after 200 ms, the second check once 300 ms have
  // passed.
  runFor(200ms, 100ms);
  EXPECT_EQ(firmwareUpdates, 1);
  runFor(100ms, 100ms);
  EXPECT_EQ(firmwareUpdates, 2);
  // The location check asked the platform again.
  ASSERT_TRUE(waitUntil([&] { return platform.queries > before; }));
}

TEST_F(SlamDevicePageControllerTest, theDeviceListFollowsTheStore) {
  makeController();
  controller->onInit();
  EXPECT_TRUE(controller->devices().isEmpty());
  QSignalSpy changes(controller.get(), &SlamDevicePageController::devicesChanged);
  BaseSlamDevice record;
  record.sn = QString::fromLatin1(serial);
  record.ssid = QStringLiteral("PELLAR_00089");
  ASSERT_TRUE(await(store->saveDevice(record)).has_value());
  ASSERT_TRUE(waitUntil([&] { return controller->devices().size() == 1; }));
  // A lower bound, as one save may be announced more than once.
  EXPECT_GE(changes.count(), 1);
  EXPECT_EQ(controller->devices().front()->sn, QString::fromLatin1(serial));
  EXPECT_EQ(controller->deviceObjects().size(), 1);
}

TEST_F(SlamDevicePageControllerTest, removingThreeWhenTheSecondFailsKeepsTheThirdAndStops) {
  const QStringList serials{"PELLAR220400101", "PELLAR220400102", "PELLAR220400103"};
  for (const QString& sn : serials) storeScanner(sn);
  ASSERT_EQ(storedSerials().size(), 3);
  MultiselectController selection;
  selection.enter();
  // The order of selection is the order of deletion, which makes serials[1] the second to go.
  for (const QString& sn : serials) selection.toggle(sn);
  table.failing = serials[1];
  // Deletion stops at the first failure and undoes nothing: the first scanner stays deleted, the
  // second is still stored because its deletion failed, and the third because its turn never came.
  // The log confirms that, with an entry for the first and none for the third.
  const auto removed = await(selection.deleteDevices(*store));
  ASSERT_FALSE(removed.has_value());
  EXPECT_FALSE(storedSerials().contains(serials[0]));
  EXPECT_TRUE(storedSerials().contains(serials[1]));
  EXPECT_TRUE(storedSerials().contains(serials[2]));
  EXPECT_EQ(appLog().filter(QStringLiteral("删除设备") + serials[0]).size(), 1);
  EXPECT_EQ(appLog().filter(QStringLiteral("删除设备") + serials[2]).size(), 0);
}

TEST_F(SlamDevicePageControllerTest, theSelectionTogglesInOrderAndEachModeStartsEmpty) {
  MultiselectController selection;
  EXPECT_FALSE(selection.isSelecting());
  selection.enter();
  selection.toggle("A");
  selection.toggle("B");
  selection.toggle("C");
  // A second toggle takes B out again and leaves the others in their order.
  selection.toggle("B");
  EXPECT_EQ(selection.selectedSns(), (QStringList{"A", "C"}));
  EXPECT_TRUE(selection.isChecked("C"));
  EXPECT_FALSE(selection.isChecked("B"));
  selection.exit();
  EXPECT_FALSE(selection.isSelecting());
  // Made outside selection mode; it must not show up in the selection that enter() starts.
  selection.toggle("A");
  selection.enter();
  EXPECT_TRUE(selection.isSelecting());
  EXPECT_TRUE(selection.selectedSns().isEmpty());
}

TEST_F(SlamDevicePageControllerTest, theHomeStateRegistersItsControllersAndRunsTheListForItsLife) {
  ControllerRegistry registry;
  std::vector<QString> order;
  {
    // The factory runs in initState() and not in the constructor, which is why the list controller
    // is not registered yet at the checks before that call. The registry is declared outside this
    // block because it must outlive the home state.
    HomePageState home(registry, [this, &order] {
      order.push_back("controller");
      makeController();
      // makeController() fills the fixture's member; moving it out gives the home state ownership
      // and leaves the member empty.
      return std::move(controller);
    });
    EXPECT_NE(registry.find(NfcController::registryName), nullptr);
    EXPECT_NE(registry.find(MultiselectController::registryName), nullptr);
    EXPECT_EQ(home.multiselect(), registry.find(MultiselectController::registryName));
    EXPECT_EQ(registry.find(SlamDevicePageController::registryName), nullptr);

    // The controller is made before the live view callback runs, so that callback can already find
    // it in the registry.
    home.initState([&order] { order.push_back("live view"); });
    EXPECT_EQ(order, (std::vector<QString>{"controller", "live view"}));
    auto* page = qobject_cast<SlamDevicePageController*>(
        registry.find(SlamDevicePageController::registryName));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, home.controller());
    EXPECT_TRUE(photoCallback);
    // onReady comes on the next turn of the loop.
    EXPECT_FALSE(page->isReady());
    ASSERT_TRUE(waitUntil([&] { return page->isReady(); }));
    home.onVisible();
    runFor(300ms, 100ms);
    // One check from the start and one from becoming visible.
    EXPECT_EQ(firmwareUpdates, 2);

    // Disposing takes the list controller out of the registry and closes it, which also gives back
    // the photo callback.
    home.dispose();
    EXPECT_EQ(registry.find(SlamDevicePageController::registryName), nullptr);
    EXPECT_FALSE(photoCallback);
    // The delete selection and the NFC controller stay registered.
    EXPECT_NE(registry.find(MultiselectController::registryName), nullptr);
  }
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(SlamDevicePageControllerTest,
       theHomeFollowsItsRouteAndKeepsTheFirmwareControllerRegistered) {
  ControllerRegistry registry;
  int firmwareControllers = 0;
  // A plain QObject is enough, as the test looks only at how often the controller is made and
  // whether it stays registered.
  registry.registerFactory(QString::fromLatin1(SlamFirmwareController::registryName),
                           [&firmwareControllers] {
                             ++firmwareControllers;
                             return std::make_unique<QObject>();
                           });
  Navigator navigator;
  PageLifecycle lifecycle(navigator, clock);
  // The home's route must be on top before the home state starts to follow it.
  navigator.pushPage(PageSpec{QUrl(QStringLiteral("qrc:/home.qml")), {}});
  {
    HomePageState home(
        registry,
        [this] {
          makeController();
          return std::move(controller);
        },
        &lifecycle);
    home.initState({});
    EXPECT_EQ(firmwareControllers, 1);
    ASSERT_TRUE(waitUntil([&] { return home.controller()->isReady(); }));
    // Later checks are counted from here, which leaves out the one made at the start.
    const int atStart = firmwareUpdates;
    // Visible on the next turn, then the re-check 300 ms later.
    clock.advance(0ms);
    runFor(300ms, 100ms);
    EXPECT_EQ(firmwareUpdates, atStart + 1);
    // A page over the home hides it; back on top, it checks again.
    navigator.pushPage(PageSpec{QUrl(QStringLiteral("qrc:/slam.qml")), {}});
    // Twice the re-check delay, so a check wrongly scheduled by the covering page would have shown
    // up.
    runFor(600ms, 100ms);
    EXPECT_EQ(firmwareUpdates, atStart + 1);
    ASSERT_TRUE(navigator.pop());
    runFor(300ms, 100ms);
    EXPECT_EQ(firmwareUpdates, atStart + 2);

    home.dispose();
    // The same push and pop as above, now without effect: a disposed home no longer follows its
    // route.
    navigator.pushPage(PageSpec{QUrl(QStringLiteral("qrc:/slam.qml")), {}});
    ASSERT_TRUE(navigator.pop());
    runFor(600ms, 100ms);
    EXPECT_EQ(firmwareUpdates, atStart + 2);
    EXPECT_NE(registry.find(QString::fromLatin1(SlamFirmwareController::registryName)), nullptr);
  }
  // Still one after the home state is gone: the controller was neither removed nor made again.
  EXPECT_EQ(firmwareControllers, 1);
  EXPECT_NE(registry.find(QString::fromLatin1(SlamFirmwareController::registryName)), nullptr);
}

}  // namespace
}  // namespace veyrun
