// The scanner control layer as the app starts it, on the app's own cloud client (reading the
// installed global state), against the fake cloud: the known-device store's upload.
#include "slam/controllers/SlamControlStartup.h"

#include <map>
#include <memory>

#include <QDBusConnection>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "api/AirportCloudClient.h"
#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Global.h"
#include "route/Navigator.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/DeviceInfoList.h"
#include "slam/controllers/NetworkManagerWifi.h"
#include "slam/controllers/SlamControllerFactory.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/firmware/FirmwareUpdateDialog.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/service/HttpPortRegistrar.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/ServiceBrowser.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/service/SlamHttp.h"
#include "slam/src/protocol/SlamRpc.h"
#include "slam/src/rtk/RtkManager.h"
#include "support/ManualTimerSource.h"
#include "support/TestGlobal.h"
#include "support/TestTimeout.h"
#include "utils/AppInstance.h"
#include "utils/KeepAwake.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using test::FakeCloud;

class SilentBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
};

class NoPorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16) override { return {}; }
};

class SlamControlStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cloud.isListening());
    GlobalDeps deps = test::globalDeps(folders, secrets);
    deps.settings.hosts.testHost = cloud.host();
    deps.prefs->setText("localEnv", "dev");
    auto made = std::make_unique<Global>(std::move(deps));
    made->loadEnv();
    made->setUrls();
    Global::install(std::move(made));
    test::await(Global::instance().setToken(QStringLiteral("dc-token-start")));
    api::HttpManager::install(nullptr);
  }
  void TearDown() override { endRun(); }

  // As main builds them: the device cloud's base read when each request is made.
  SlamRepository& startLayer() {
    const auto airportUrl = [] { return Global::instance().airportUrl(); };
    airport.emplace(api::HttpManager::getInstance(), airportUrl);
    quietAirport.emplace(api::HttpManager::getInstance(), airportUrl,
                         api::AirportCloudClient::FailureToasts::silent);
    control.emplace(SlamControlStartup::Links{.devices = devices,
                                              .wifi = wifi,
                                              .cloud = *airport,
                                              .quietCloud = *quietAirport,
                                              .timers = layerTimers,
                                              .rtk = rtk,
                                              .navigator = navigator,
                                              .keepAwake = keepAwake,
                                              .firmwareDialogs = firmwareDialogs});
    return control->repository();
  }
  void endLayer() {
    control.reset();
    quietAirport.reset();
    airport.reset();
  }
  // The run's services go, then the global state, which writes its preferences.
  void endRun() {
    endLayer();
    Global::install(nullptr);
  }

  test::TempFolders folders;
  std::map<QString, QString> secrets;
  FakeCloud cloud;
  test::ManualTimerSource timers;
  ToastService toasts{timers};
  AppInstance<ToastService>::Scope toastsInstalled{toasts};
  OvDialog dialogs{timers};
  AppInstance<OvDialog>::Scope dialogsInstalled{dialogs};
  SilentBrowser browser;
  NoPorts ports;
  SlamHttp scannerHttp{test::testHttpSettings()};
  SlamDeviceManager devices{browser, ports, scannerHttp,
                            [](const QString& host, int port) {
                              return std::make_unique<SlamRpc>(host, port, SlamRpcSettings{});
                            },
                            timers};
  // No system bus here: the layer starts without Wi-Fi, as on a desktop without NetworkManager.
  NetworkManagerWifi wifi{QDBusConnection::connectToBus(
      "unix:path=" + folders.path("no-system-bus"), QStringLiteral("startup-test-no-bus"))};
  QtTimerSource layerTimers;
  RtkManager rtk{layerTimers, RtkLinkSettings{}, [] { return QDateTime::currentDateTime(); }};
  Navigator navigator;
  RecordingKeepAwake awake;
  KeepAwake keepAwake{awake};
  FirmwareDialogLayer firmwareDialogs;
  std::optional<api::AirportCloudClient> airport;
  std::optional<api::AirportCloudClient> quietAirport;
  std::optional<SlamControlStartup> control;
};

TEST_F(SlamControlStartupTest, theStoresUploadGoesToTheDeviceCloudAndAcceptedEntriesLeaveTheFile) {
  const QJsonObject accepted{
      {"device_type", "PELLAR"}, {"id", "id-1"}, {"sn", "PELLAR220400001"}, {"work_time", 3.5}};
  const QJsonObject refused{{"device_type", "SORVIK"}, {"id", "id-2"}, {"sn", "SORVIK000002"}};
  Global::instance().prefs().setText(
      DeviceInfoList::key,
      QJsonDocument(QJsonArray{accepted, refused}).toJson(QJsonDocument::Compact));
  cloud.script({QJsonObject{{"path", "/aiot/api/device/slam/save"},
                            {"body_has", QJsonObject{{"serial_no", "SORVIK000002"}}},
                            {"json", QJsonObject{{"status", 4}, {"message", "unknown device"}}}}});

  startLayer();
  const auto summary = test::await(SlamDeviceStore::instance().uploadSlamDevicesInfo());
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->sent, 2);
  EXPECT_EQ(summary->accepted, 1);

  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const QJsonObject& request : requests) {
    EXPECT_EQ(request.value("method").toString(), "POST");
    EXPECT_EQ(request.value("path").toString(), "/aiot/api/device/slam/save");
    EXPECT_EQ(FakeCloud::header(request, "token"), "dc-token-start");
  }
  EXPECT_EQ(requests[0].value("json").toObject().value("serial_no").toString(), "PELLAR220400001");
  EXPECT_EQ(requests[1].value("json").toObject().value("serial_no").toString(), "SORVIK000002");
  // The refusal is the cloud's own message, shown by the app's toast layer.
  EXPECT_EQ(toasts.toastText(), "unknown device");

  // What the next start reads: the file the preferences leave behind.
  endRun();
  QFile prefs(folders.path("prefs.ini"));
  ASSERT_TRUE(prefs.open(QIODevice::ReadOnly));
  const QByteArray stored = prefs.readAll();
  EXPECT_FALSE(stored.contains("PELLAR220400001")) << stored.toStdString();
  EXPECT_TRUE(stored.contains("SORVIK000002")) << stored.toStdString();
  EXPECT_FALSE(stored.contains("dc-token-start"));
}

// A layer is made on what it is given when it is made, and nothing of it outlives it: a second
// layer of the same process sends the upload token the preferences hold by then.
TEST_F(SlamControlStartupTest, aLaterLayerUploadsWithWhatItWasMadeOn) {
  const QJsonObject entry{{"device_type", "PELLAR"}, {"id", "id-1"}, {"sn", "PELLAR220400001"}};
  Global::instance().prefs().setText(
      DeviceInfoList::key, QJsonDocument(QJsonArray{entry}).toJson(QJsonDocument::Compact));
  startLayer();
  endLayer();

  Global::instance().prefs().setText(QString::fromLatin1(SlamControlStartup::uploadTokenKey),
                                     "second-token");
  startLayer();
  const auto summary = test::await(SlamDeviceStore::instance().uploadSlamDevicesInfo());
  ASSERT_TRUE(summary.has_value());
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].value("json").toObject().value("save_token").toString(), "second-token");
}

TEST_F(SlamControlStartupTest, openingAScannerRunsItsChecksOnTheAppsDialogQueue) {
  emulator::ScannerEmulator scanner{{.model = emulator::ScannerModel::pellar}};
  ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();
  auto shortStorage = emulator::ScriptedReply::withEnvelope(
      {{"status", 0},
       {"message", "success"},
       {"data", QJsonObject{{"totalSpace", 61035}, {"freeSpace", 4095}, {"status", 1}}}});
  shortStorage.sticky = true;
  scanner.script().add("/slam/get_sd_card_status", shortStorage);
  SlamRepository& repository = startLayer();

  // The scanner's controller on the emulator; the checks are the ones the app composed. Without
  // a serial number the calibration step, which would use the file service's fixed port, ends.
  DeviceInfoList infoList{Global::instance().prefs()};
  SlamControlContext context{.http = scannerHttp, .deviceInfo = infoList, .lastPosition = [] {
                               return std::optional<LocationPosition>();
                             }};
  context.api.port = scanner.port();
  context.rpcPort = scanner.port();
  context.api.pellarHost = QStringLiteral("127.0.0.1");
  BaseSlamDevice record;
  record.ssid = QStringLiteral("PELLAR_0089");
  SlamDevicePtr device(SlamControllerFactory::createController(record, context));
  ASSERT_TRUE(device);
  device->setIp(QStringLiteral("127.0.0.1"));

  repository.setCurrentDevice(device);

  ASSERT_TRUE(test::waitUntil([&] { return dialogs.size() == 1; }));
  const auto storageReads = [&] {
    long reads = 0;
    for (const auto& request : scanner.requests()) {
      reads += request.path() == QStringLiteral("/slam/get_sd_card_status");
    }
    return reads;
  };
  EXPECT_GE(storageReads(), 1);
  // A network change without Wi-Fi ends the poll; the scanner stays current.
  repository.disconnect();
  EXPECT_EQ(repository.currentDevice(), device);

  // The chains let go of the controller before its context goes.
  repository.setCurrentDevice(nullptr);
  EXPECT_TRUE(test::waitUntil([&] { return device.use_count() == 1; }, test::longWait));
}

}  // namespace
}  // namespace veyrun
