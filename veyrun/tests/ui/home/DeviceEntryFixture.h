/*
 * Builds a scripted surrounding for the controllers behind the home page's device entries and
 * hands them out ready to press. SetUp starts the second emulator, opens the database, then builds
 * the store, device manager, connection controller and repository in that order, since the
 * repository takes references to the other three. Two scanners are saved through the store and
 * read back as shared devices, each pointed at its emulator by IP address. Tests get entries from
 * itemOf, which wires them to the fixture's members through deps(), and then look at the recorded
 * pushes, dialogs, cloud paths and emulator requests. TearDown drops the entries before the
 * repository they refer to.
 */
#pragma once

// The world of the device entries' tests: two first-generation emulators on distinct loopback
// addresses sharing one port, stored through the real store on the in-memory device table, a
// Wi-Fi double on a network that is no scanner's, the real repository, connection controller,
// throttle, location service and dialog queue.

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
#include "ui/home/SlamItemController.h"
#include "ui/home/WifiStateHelper.h"
#include "utils/Throttle.h"
#include "utils/location/LocationController.h"
#include "widgets/dialog/OvDialog.h"

namespace veyrun::test {

using namespace std::chrono_literals;

// The second emulator reports this serial and its stored record carries it too. It has to differ
// from the base fixture's serial, because deviceOf returns the first match.
constexpr const char* otherSerial = "PELLAR220400090";

// The cloud as a calibration request meets it: refused, or never asked.
class ItemRefusingCloud final : public CloudHttpClient {
 public:
  QCoro::Task<CloudReply> post(QString path, QVariantMap) override { return refuse(path); }
  QCoro::Task<CloudReply> get(QString path, QVariantMap) override { return refuse(path); }
  // Paths in the order they were requested, noted before the refusal is returned; an empty list
  // proves the cloud was not asked.
  QStringList asked;

 private:
  QCoro::Task<CloudReply> refuse(QString path) {
    asked << path;
    co_return CloudReply{.isSuccess = false, .message = "refused", .code = 500, .data = {}};
  }
};

// Fails every lookup without touching the network, so the tests don't depend on the machine's DNS.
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
  // Fails with ServiceOff whatever the two flags below say: a test can script permission and
  // service, but not a position.
  QCoro::Task<Result<LocationPosition, LocationError>> currentPosition(
      std::optional<std::chrono::milliseconds>) override {
    co_return tl::unexpected(Error<LocationError>{LocationError::ServiceOff, {}});
  }
  void openAppSettings() override {}
  // The callback is dropped, so a change of serviceOn is noticed only when serviceEnabled is asked
  // again.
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
  // Copies the two texts at presentation; nothing is drawn and no button is pressed, so a test has
  // to answer the dialog itself.
  void present(const DialogRequest& request) override {
    shown.push_back({request.dialog->title(), request.dialog->content()});
  }
  std::vector<std::pair<QString, QString>> shown;
};

// The real device table, whose deletion of one chosen serial fails as a locked database would.
class EntryFailingTable final : public DeviceTable {
 public:
  // Keeps a reference, so the wrapped table must outlive this one; the fixture declares it first
  // for that reason.
  explicit EntryFailingTable(DeviceTable& real) : real(real) {}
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
    // With failing set to "PELLAR220400090", deleting that serial is refused and its row stays,
    // while another serial is deleted as usual. Left empty, the table only forwards.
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
  // A coroutine of its own, because deleteDeviceBySn passes on finished tasks with a plain return
  // and cannot co_return the error itself.
  static QCoro::Task<StoreResult<qint64>> refused() {
    co_return tl::unexpected(Error<StoreCode>{StoreCode::unavailable, QStringLiteral("locked")});
  }
  DeviceTable& real;
};

struct ItemPush {
  QString name;
  // Not owned; null when the route's argument holds no QObject.
  QObject* argument = nullptr;
};

class DeviceEntryFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    second.state().serial = QString::fromLatin1(otherSerial);
    ASSERT_TRUE(second.start()) << second.errorString().toStdString();
    ASSERT_TRUE(await(database.initDb()).has_value());
    wifi.current = QStringLiteral("\"Office\"");
    // Must be set before the manager is built from these settings below. One port is enough for
    // both scanners, as they differ by address.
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
    // The ASSERT inside storeScanner leaves only that helper, so the wrapper is what stops SetUp
    // when a save fails.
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
    // Does nothing when a derived fixture has already moved the repository out, as the pointer is
    // then null.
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
    // Null for a serial that isn't stored; SetUp checks for it before using the devices.
    return nullptr;
  }
  // Marks the device's link up and waits until the connected sequence has settled.
  void connectDevice(SlamDevice& device) {
    device.setConnectState(SlamConnectErrorState::connected);
    ASSERT_TRUE(waitUntil([&] { return device.status() != nullptr; }, longWait));
    // The status can arrive before the last step of the sequence, so the event loop runs a little
    // longer.
    QTest::qWait(50);
  }
  // Dereferences the connection, manager and repository, so it can't be called before SetUp has
  // built them or after a derived fixture has moved them away.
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
              // Records the push and reports success without opening a page.
              pushes.push_back({name, argument.value<QObject*>()});
              return true;
            },
        .calibration = [this]() -> QCoro::Task<CalibrationHelper*> { co_return calibration.get(); },
    };
  }
  // The reference stays valid while more entries are added, since the vector holds pointers; it
  // ends with items.clear() in TearDown.
  SlamItemController& itemOf(const std::shared_ptr<SlamDevice>& device) {
    items.push_back(std::make_unique<SlamItemController>(deps(), device));
    items.back()->onInit();
    return *items.back();
  }
  [[nodiscard]] static QStringList pathsOf(const emulator::ScannerEmulator& peer,
                                           std::size_t from = 0) {
    QStringList all;
    const auto& log = peer.requests();
    // Starting at from leaves out earlier traffic: with five requests logged and from = 3, the
    // paths at indexes 3 and 4 are returned. A from at or past the end gives an empty list.
    for (std::size_t index = from; index < log.size(); ++index) all << log[index].path();
    return all;
  }
  // Waits until the entry's attempt has ended.
  [[nodiscard]] static bool released(const SlamItemController& item) {
    // Also true at once for an entry that has not started checking, so call it after the press;
    // false means the wait ran out.
    return waitUntil([&] { return !item.isChecking(); }, longWait);
  }

  emulator::ScannerEmulator second{{.model = emulator::ScannerModel::pellar,
                                    .serial = QString::fromLatin1(otherSerial),
                                    .address = QHostAddress(QStringLiteral("127.0.0.2")),
                                    .port = emulator.port()}};
  DatabaseHelper database;
  DatabaseDeviceTable realTable{database};
  EntryFailingTable table{realTable};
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

  // Drives both the entries' timers and their throttle, so advancing it moves the two together,
  // while the dialogs, manager and Wi-Fi helper run on sources of their own.
  test::ManualTimerSource clock;
  Throttle throttle{clock};
  SlamItemLocationGate gate = SlamItemLocationGate::permissionAndService;
  test::ManualTimerSource dialogTimers;
  OvDialog dialogs{dialogTimers};
  ItemDialogLayer layer;
  // Null unless a test fills it; the deps' calibration callback reads it when called, so it may be
  // set after the entry is made.
  std::unique_ptr<CalibrationHelper> calibration;
  std::vector<ItemPush> pushes;
  // Declared last so that the entries are destroyed before the members they refer to, even when
  // TearDown has not cleared them.
  std::vector<std::unique_ptr<SlamItemController>> items;
};

}  // namespace veyrun::test
