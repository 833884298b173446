#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QJsonObject>

#include "ScannerEmulator.h"
#include "common/database/DatabaseDeviceTable.h"
#include "common/database/DatabaseHelper.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "slam/controllers/CloudHttpClient.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/DeviceInfoUploader.h"
#include "slam/controllers/FakeWifiState.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/src/rtk/RtkManager.h"
#include "support/ManualTimerSource.h"
#include "ui/settings/RegularSettingsController.h"
#include "utils/AppInstance.h"
#include "widgets/dialog/FakeDialogLayer.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun::test {

struct QuietCloud : CloudHttpClient {
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

// The settings screens' world: a pellar emulator (the controller fixture's) and a sorvik one
// on loopback, the real device table and known-device store, the dialog queue on a recording
// layer, the toast and overlay service and the controller registry, all on the test's clock.
class SettingsFixture : public ControllerFixture {
 protected:
  static constexpr const char* sorvikSerial = "SORVIK220400001";

  void SetUp() override {
    ControllerFixture::SetUp();
    ASSERT_TRUE(sorvikStarted) << sorvik.errorString().toStdString();
    ASSERT_TRUE(await(database.initDb()).has_value());
    dialogs.attachLayer(layer);
    QObject::connect(&overlay, &ToastService::toastChanged, [this] {
      if (overlay.toastVisible()) toastsShown << overlay.toastText();
    });
  }
  void TearDown() override {
    controllers.clear();
    dialogs.detachLayer();
  }

  // The stored scanner of `sn`, pooled by the store, connected when asked.
  SlamDevicePtr storedDevice(const QString& sn, const QString& ssid, bool connected = true) {
    EXPECT_TRUE(await(database.saveDevice(
                          {{"sn", sn}, {"ssid", ssid}, {"name", QVariant()}, {"password", "pw"}}))
                    .has_value());
    EXPECT_TRUE(await(store.updateDeviceList()).has_value());
    auto device = store.findDeviceBySn(sn);
    EXPECT_NE(device, nullptr);
    if (!device) return nullptr;
    device->setIp(QStringLiteral("127.0.0.1"));
    if (connected) {
      device->setConnectState(SlamConnectErrorState::connected);
      // The connected sequence's requests end before the test looks at its own.
      settle();
      settle();
    }
    return device;
  }
  SlamDevicePtr pellarDevice(bool connected = true) {
    return storedDevice(QString::fromLatin1(serial), QStringLiteral("PELLAR_0089"), connected);
  }
  // A second-generation scanner on the sorvik emulator.
  SlamDevicePtr sorvikDevice(bool connected = true) {
    context.api.port = sorvik.port();
    context.rpcPort = sorvik.port();
    return storedDevice(QString::fromLatin1(sorvikSerial), QStringLiteral("SORVIK_0001"),
                        connected);
  }
  // Waits until the emulator has had no new request for 300 ms: the rounds under way have ended.
  static bool quiet(const emulator::ScannerEmulator& on) {
    auto last = on.requests().size();
    return waitUntil(
        [&] {
          waitUntil([] { return false; }, std::chrono::milliseconds(300));
          const auto now = on.requests().size();
          const bool still = now == last;
          last = now;
          return still;
        },
        std::chrono::seconds(20));
  }
  // Lets answers already on their way arrive.
  static void settle() {
    waitUntil([] { return false; }, std::chrono::milliseconds(200));
  }

  RegularSettingsDeps deps() {
    return RegularSettingsDeps{
        .controllers = controllers,
        .dialogs = dialogs,
        .toasts = overlay,
        .timers = timers,
        .navigator = navigator,
        .store = store,
        .isPellarWifi = [this] { return connection.isPellar(); },
        .firmware = [this]() -> const FirmwareTools* { return &firmware; },
        .viewer = [this] { return viewer; },
        .preferences = prefs,
        .nowMs = [this] { return nowMs; },
    };
  }
  // The computer joins a Wi-Fi: the connection controller reads its name.
  void joinWifi(const QString& name) {
    wifiState.name = name;
    static_cast<void>(await(connection.getCurrentWifi()));
  }
  // Later look-ups see only the requests after this call.
  void forget(const emulator::ScannerEmulator& on) { marks[&on] = on.requests().size(); }
  [[nodiscard]] std::vector<emulator::HttpRequest> requestsOf(
      const emulator::ScannerEmulator& on) const {
    const auto it = marks.find(&on);
    const std::size_t from = it == marks.end() ? 0 : it->second;
    return {on.requests().begin() + static_cast<std::ptrdiff_t>(from), on.requests().end()};
  }
  [[nodiscard]] QStringList pathsOf(const emulator::ScannerEmulator& on) const {
    QStringList all;
    for (const auto& request : requestsOf(on)) all << request.path();
    return all;
  }
  [[nodiscard]] QStringList targetsOf(const emulator::ScannerEmulator& on,
                                      const QString& path) const {
    QStringList all;
    for (const auto& request : requestsOf(on)) {
      if (request.path() == path) all << QString::fromUtf8(request.target);
    }
    return all;
  }
  void scriptOn(emulator::ScannerEmulator& on, const QString& path, const QJsonObject& envelope,
                bool sticky = true) {
    auto reply = emulator::ScriptedReply::withEnvelope(envelope);
    reply.sticky = sticky;
    on.script().add(path, reply);
  }
  // The toast shown last, once one shows.
  [[nodiscard]] bool toastShows(const QString& text) {
    return waitUntil([&] { return overlay.toastVisible() && overlay.toastText() == text; },
                     longWait);
  }

  emulator::ScannerEmulator sorvik{
      {.model = emulator::ScannerModel::sorvik, .serial = QString::fromLatin1(sorvikSerial)}};
  bool sorvikStarted = sorvik.start();
  ManualTimerSource timers;
  OvDialog dialogs{timers};
  FakeDialogLayer layer;
  ToastService overlay{timers};
  ControllerRegistry controllers;
  Navigator navigator;
  // The run's scanner datagram link, which the settings composition is handed.
  RtkManager rtk{timers, RtkLinkSettings{}, [] { return QDateTime::currentDateTime(); }};
  DatabaseHelper database;
  DatabaseDeviceTable table{database};
  QuietCloud cloud;
  DeviceInfoUploader uploader{infoList, cloud};
  SlamDeviceStore store{table,
                        [this](const BaseSlamDevice& record) {
                          return SlamControllerFactory::createController(record, context);
                        },
                        uploader};
  FakeWifiState wifiState;
  ConnectionController connection{wifiState, [](Receiver&) {}};
  CloudEnginManager* viewer = nullptr;
  qint64 nowMs = 1'700'000'000'000;
  std::map<const emulator::ScannerEmulator*, std::size_t> marks;
  // Every toast put on screen, in order.
  QStringList toastsShown;
};

}  // namespace veyrun::test
