/*
 * Lets a page's request run through real store, device and repository code to local emulators, and
 * lets a test read back what was sent and which toasts came up. A test stores a scanner, makes it
 * current, acts, and then compares targetsOf and toastsShown. Plain members are built with the
 * fixture, while the objects behind unique_ptr are built in SetUp, once the emulators have started
 * and the database is open. A derived SetUp has to call this one first, and a derived TearDown has
 * to drop whatever uses the repository before calling this one.
 */
#pragma once

// The diagnostics pages' world: a pellar emulator on 127.0.0.1 and a sorvik one on 127.0.0.2
// on the same port, stored through the real store on the in-memory device table, the real
// repository and connection controller over a Wi-Fi double, the dialog queue on a recording
// layer, the toast service and the navigator, all on the test's clock.

#include <memory>

#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include "common/database/DatabaseDeviceTable.h"
#include "common/database/DatabaseHelper.h"
#include "route/Navigator.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/FakeWifiState.h"
#include "slam/controllers/RepositoryWifi.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/controllers/SystemRepositoryClock.h"
#include "slam/service/SlamDeviceManager.h"
#include "support/ManualTimerSource.h"
#include "widgets/dialog/FakeDialogLayer.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::test {

using namespace std::chrono_literals;

// Used both for the emulator's own serial and for the stored record, so the two agree on which
// scanner this is.
constexpr const char* sorvikSerialNo = "SORVIK220400001";

// Each call completes at once with a default reply, so the uploader has no network to wait for.
class DiagnosticsQuietCloud final : public CloudHttpClient {
 public:
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

// Browsing succeeds but reports no service, which leaves storeScanner as the way a test gets its
// scanners.
class DiagnosticsBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
};

class DiagnosticsNoPorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16) override { return {}; }
};

// The joined Wi-Fi as the repository reads it; joins are recorded, never made.
class DiagnosticsRepositoryWifi final : public RepositoryWifi {
 public:
  QCoro::Task<ConnectedWifi> getConnectedWifi() override {
    // The name is empty, meaning no Wi-Fi, until joinWifi or a test sets it.
    co_return ConnectedWifi{.wifi = name, .bssid = std::nullopt, .wifiIP = std::nullopt};
  }
  QCoro::Task<> connectSlamWifi(QString ssid, QString) override {
    joins << ssid;
    co_return;
  }
  std::optional<QString> name;
  QStringList joins;
};

// The toast service's clock: every toast put on screen starts its timer, so each one is
// recorded, a toast repeating the text on screen included.
class ToastRecordingTimers final : public TimerSource {
 public:
  Handle startSingleShot(std::chrono::milliseconds delay, std::function<void()> callback) override {
    // The text is read at the moment the timer starts, when the toast is already showing.
    // shownText is empty until SetUp fills it, and calling an empty std::function would throw.
    if (shownText) shown << shownText();
    return timers.startSingleShot(delay, std::move(callback));
  }
  void cancel(Handle handle) override { timers.cancel(handle); }

  std::function<QString()> shownText;
  QStringList shown;
  ManualTimerSource timers;
};

class DiagnosticsFixture : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    // The emulator was started while the members were being built, where a test cannot fail
    // cleanly, so the result is checked here.
    ASSERT_TRUE(sorvikStarted) << sorvik.errorString().toStdString();
    ASSERT_TRUE(await(database.initDb()).has_value());
    // Both emulators use this port, so one setting serves both generations and the address alone
    // tells them apart. It must be set before the manager is built from the settings.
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
        wifiState, [](Receiver&) {}, 300ms);
    repository = std::make_unique<SlamRepository>(SlamRepositoryDeps{
        .store = *store,
        .devices = *manager,
        .connection = *connection,
        .wifi = repositoryWifi,
        .control = context,
        .clock = repositoryClock,
    });
    // The repository becomes ready only some time after construction, so the wait keeps tests from
    // using it too early.
    ASSERT_TRUE(waitUntil([&] { return repository->isReady(); }));
    dialogs.attachLayer(layer);
    toastTimers.shownText = [this] {
      return toastService.toastVisible() ? toastService.toastText() : QString();
    };
  }
  void TearDown() override {
    // The layer is declared after the dialog queue and is therefore destroyed before it. Detaching
    // keeps the queue from being left with a layer that is gone.
    dialogs.detachLayer();
    // The repository was built on the store, manager and connection, so it goes before them.
    repository.reset();
  }

  // The stored scanner of `sn` at `address`.
  std::shared_ptr<SlamDevice> storeScanner(const QString& sn, const QString& ssid,
                                           const QString& address) {
    BaseSlamDevice record;
    record.sn = sn;
    record.ssid = ssid;
    record.password = QStringLiteral("wifi-secret");
    EXPECT_TRUE(await(store->saveDevice(record)).has_value());
    // The saved record is plain data. The live device is the object in the store's list, so it is
    // looked up by serial and given its address there.
    for (const auto& device : store->deviceList()) {
      if (device->sn == sn) {
        device->setIp(address);
        return device;
      }
    }
    ADD_FAILURE() << "not stored: " << sn.toStdString();
    // ADD_FAILURE does not end the test, so a caller can go on with this null pointer unless it
    // checks.
    return nullptr;
  }
  std::shared_ptr<SlamDevice> storedPellar() {
    return storeScanner(QString::fromLatin1(serial), QStringLiteral("PELLAR_0089"),
                        QStringLiteral("127.0.0.1"));
  }
  std::shared_ptr<SlamDevice> storedSorvik() {
    return storeScanner(QString::fromLatin1(sorvikSerialNo), QStringLiteral("SORVIK_0001"),
                        QStringLiteral("127.0.0.2"));
  }
  // Marks the device's link up and waits until the connected sequence has settled.
  void connectDevice(SlamDevice& device) {
    device.setConnectState(SlamConnectErrorState::connected);
    // A failed assertion leaves only this method; the calling test carries on.
    ASSERT_TRUE(waitUntil([&] { return device.status() != nullptr; }, longWait));
    QTest::qWait(100);
  }
  // The computer joins a Wi-Fi: the connection controller reads its name.
  void joinWifi(const QString& name) {
    // The connection controller and the repository read the Wi-Fi through separate doubles, so
    // both names have to change together.
    wifiState.name = name;
    repositoryWifi.name = name;
    static_cast<void>(await(connection->getCurrentWifi()));
  }
  // Searches all toasts recorded so far, so one from an earlier step satisfies it at once. To tell
  // a repeated text apart, compare the count instead.
  [[nodiscard]] bool toastShows(const QString& text) {
    return waitUntil([&] { return toastsShown.contains(text); }, longWait);
  }
  // Matches on the path without its query but returns the whole target, such as
  // /sorvik/control_by_type?action_type=14&param=1. Pass the log's size from before an action as
  // `from` to see only what that action sent.
  [[nodiscard]] static QStringList targetsOf(const emulator::ScannerEmulator& peer,
                                             const QString& path, std::size_t from = 0) {
    QStringList all;
    const auto& log = peer.requests();
    for (std::size_t index = from; index < log.size(); ++index) {
      if (log[index].path() == path) all << QString::fromUtf8(log[index].target);
    }
    return all;
  }

  // Takes its port from the base fixture's emulator, which exists by now because base class
  // members are built first.
  emulator::ScannerEmulator sorvik{{.model = emulator::ScannerModel::sorvik,
                                    .serial = QString::fromLatin1(sorvikSerialNo),
                                    .address = QHostAddress(QStringLiteral("127.0.0.2")),
                                    .port = emulator.port()}};
  // Has to stay directly below sorvik, since members are initialised in the order of declaration.
  bool sorvikStarted = sorvik.start();
  DatabaseHelper database;
  DatabaseDeviceTable table{database};
  DiagnosticsQuietCloud cloud;
  DeviceInfoUploader uploader{infoList, cloud};
  DiagnosticsBrowser browser;
  DiagnosticsNoPorts ports;
  ManualTimerSource managerTimers;
  SlamDeviceManagerSettings managerSettings;
  FakeWifiState wifiState;
  DiagnosticsRepositoryWifi repositoryWifi;
  SystemRepositoryClock repositoryClock;
  // Destruction runs upwards from the repository, so each of these outlives the ones built on it.
  std::unique_ptr<SlamDeviceStore> store;
  std::unique_ptr<SlamDeviceManager> manager;
  std::unique_ptr<ConnectionController> connection;
  std::unique_ptr<SlamRepository> repository;

  // Separate from the manager's and the toasts' timers, so advancing one clock leaves the others
  // still.
  ManualTimerSource timers;
  OvDialog dialogs{timers};
  FakeDialogLayer layer;
  ToastRecordingTimers toastTimers;
  ToastService toastService{toastTimers};
  // Every toast put on screen, in order.
  QStringList& toastsShown = toastTimers.shown;
  Navigator navigator;
};

}  // namespace veyrun::test
