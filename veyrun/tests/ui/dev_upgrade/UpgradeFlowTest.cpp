// From a downloaded package to the scanner's "/OTA/" folder, as the app composes it: the
// scanner control layer's start-up with its checks, the firmware repository of the run, the
// firmware pages' routes on the app's navigator, the prompt tapped on the shell's dialog layer,
// and the upgrade page's state on the pushed scanner, against the pellar emulator, the release
// cloud, the file server and Apache.
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "app/Global.h"
#include "common/range_download/DownloadFixture.h"
#include "common/range_download/TestFileServer.h"
#include "common/webdav/ApacheDav.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/ControllerFixture.h"
#include "slam/controllers/NetworkManagerWifi.h"
#include "slam/controllers/SlamControlStartup.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/firmware/FakeReleaseCloud.h"
#include "slam/firmware/FirmwareStartup.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/firmware/SlamFirmwareStore.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/service/HttpPortRegistrar.h"
#include "slam/service/ServiceBrowser.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/src/protocol/SlamRpc.h"
#include "slam/src/rtk/RtkManager.h"
#include "support/ManualTimerSource.h"
#include "support/TestGlobal.h"
#include "ui/dev_upgrade/DevUpgradePageController.h"
#include "ui/dev_upgrade/SlamFirmwarePages.h"
#include "utils/AppInstance.h"
#include "utils/KeepAwake.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/OvDialog.h"
#include "widgets/dialog/QmlDialogLayer.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

constexpr const char* flowPackage = "pellar_ota_v2.bin";

class QuietBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
};

class FreePorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16) override { return {}; }
};

// The device cloud beside the releases: nothing in this flow reaches it.
class IdleDeviceCloud final : public CloudHttpClient {
 public:
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

class UpgradeFlowTest : public test::ControllerFixture {
 protected:
  void SetUp() override {
    test::ControllerFixture::SetUp();
    ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
    QDir(QDir(dav.documentRoot()).filePath("OTA")).removeRecursively();
    Global::install(std::make_unique<Global>(test::globalDeps(folders, secrets)));
    ASSERT_TRUE(await(FirmwareStartup::initStore()).has_value());
    SoftwareVersion release;
    // Above the emulator's versions.
    release.version = 2000;
    release.versionStr = QStringLiteral("V2.0.0");
    release.fileUrl = files.url().toString();
    release.content = QStringLiteral("fixes");
    release.md5 = test::md5Of(packageBytes);
    SlamFirmwareStore::instance().setSoftwareVersion(SlamFirmwareType::pellar, release);

    control.emplace(SlamControlStartup::Links{.devices = devices,
                                              .wifi = wifiLayer,
                                              .cloud = deviceCloud,
                                              .quietCloud = releaseCloud,
                                              .timers = layerTimers,
                                              .rtk = rtk,
                                              .navigator = navigator,
                                              .keepAwake = keepAwake,
                                              .firmwareDialogs = firmwareDialogs});
    repository = &control->repository();
    composeFirmwarePages(controllers, *engine.rootContext(), layerTimers, keepAwake);
    FirmwareStartup::composeShell(*engine.rootContext(), firmwareDialogs);

    dialogs.attachLayer(layer);
    provideAll(*view.rootContext()->engine(), layer, toasts, dimens);
    view.setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_CHECKS_TEST_QML_DIR)).filePath("ConnectChecksWindow.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    dimens.setWindowSize(900, 640);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // The controllers read the releases of the run, as start-up gives them.
    context.firmware = SlamFirmwareRepo::installed();
    // No serial number: the calibration step would use the file service's fixed port.
    BaseSlamDevice record;
    record.ssid = QStringLiteral("PELLAR_0089");
    scanner = SlamControllerFactory::createController(record, context);
    ASSERT_TRUE(scanner);
    scanner->setIp(QStringLiteral("127.0.0.1"));
    // What the known-device store's change hands the firmware repository: this scanner is
    // known, so its family's tool exists.
    SlamFirmwareRepo::instance().setKnownDevices({scanner});
  }
  void TearDown() override {
    page.reset();
    if (repository) repository->setCurrentDevice(nullptr);
    dialogs.detachLayer();
    Routes::clearRegistrations();
    repository = nullptr;
    control.reset();
    Global::install(nullptr);
  }

  [[nodiscard]] QString localPackage() const {
    return QDir(folders.get().documents).filePath(flowPackage);
  }
  [[nodiscard]] QString onScanner() const {
    return QDir(dav.documentRoot()).filePath(QString("OTA/") + flowPackage);
  }
  [[nodiscard]] QQuickItem* item(const char* name) const {
    return view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
  }
  void tap(const char* name) {
    QQuickItem* button = item(name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << name;
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
  }

  // The package downloaded and proven by the family's tool of the run.
  void downloadAndProve() {
    FirmwareTool* tool = SlamFirmwareRepo::instance().tool(SlamFirmwareType::pellar);
    ASSERT_NE(tool, nullptr);
    await(tool->onUpdate());
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(localPackage()); }, test::longWait));
    ASSERT_TRUE(await(tool->getDownloadState()));
    EXPECT_TRUE(tool->isDownloaded());
  }

  // The scanner made current; the prompt's "Confirm" pushes "/upgrade" with it, and the page's
  // state is made on the pushed scanner.
  void openUpgradeFromThePrompt() {
    repository->setCurrentDevice(scanner);
    ASSERT_TRUE(waitUntil([&] { return layer.showing(); }, test::longWait));
    ASSERT_TRUE(
        waitUntil([&] { return item("dialogConfirm") && item("dialogConfirm")->isVisible(); }));
    tap("dialogConfirm");
    ASSERT_TRUE(waitUntil(
        [&] {
          return !navigator.routes().empty() && navigator.routes().back().page.page ==
                                                    QUrl("qrc:/ui/dev_upgrade/DevUpgradePage.qml");
        },
        test::longWait));
    const Route& pushed = navigator.routes().back();
    auto* device =
        qobject_cast<SlamDevice*>(pushed.page.properties.value("device").value<QObject*>());
    ASSERT_EQ(device, scanner.get());
    page = std::make_unique<DevUpgradePageController>(pageDeps(), device);
    page->onInit();
    ASSERT_TRUE(waitUntil([&] { return page->needsUpdate(); }, test::longWait))
        << page->currentText().toStdString();
  }

  // The page's services of the run; its clock is the test's, and the scanner's file service is
  // this process's Apache.
  DevUpgradePageDeps pageDeps() {
    WebDavSettings webDav = WebDavSettings::fromPreferences(Global::instance().prefs());
    webDav.port = dav.port();
    return DevUpgradePageDeps{
        .firmware = SlamFirmwareRepo::instance(),
        .dialogs = OvDialog::instance(),
        .overlay = ToastService::instance(),
        .timers = pageTimers,
        .keepAwake = keepAwake,
        .webDav = webDav,
        .documents = [] { return AppFolders::current().documents; },
        .currentWifiName = []() -> QCoro::Task<std::optional<QString>> {
          co_return ConnectionController::instance().currentWifi();
        },
    };
  }

  test::ApacheDav& dav = test::ApacheDav::shared();
  std::map<QString, QString> secrets;
  const QByteArray packageBytes = test::packageBytes(256 * 1024, 5);
  test::TestFileServer files{packageBytes};
  test::FakeReleaseCloud cloud;
  test::LoopbackCloudClient releaseCloud{cloud.base()};
  IdleDeviceCloud deviceCloud;
  test::ManualTimerSource timers;
  test::ManualTimerSource pageTimers;
  OvDialog dialogs{timers};
  AppInstance<OvDialog>::Scope dialogsInstalled{dialogs};
  ToastService toasts{timers};
  AppInstance<ToastService>::Scope toastsInstalled{toasts};
  RecordingKeepAwake awakeBackend;
  KeepAwake keepAwake{awakeBackend};
  QuietBrowser browser;
  FreePorts ports;
  SlamHttp scannerHttp{test::testHttpSettings()};
  SlamDeviceManager devices{browser, ports, scannerHttp,
                            [](const QString& host, int port) {
                              return std::make_unique<SlamRpc>(host, port, SlamRpcSettings{});
                            },
                            timers};
  // No system bus: no Wi-Fi name is known, as on this desktop today.
  NetworkManagerWifi wifiLayer{QDBusConnection::connectToBus(
      "unix:path=" + folders.path("no-system-bus"), QStringLiteral("upgrade-flow-no-bus"))};
  // The scanner layer's timers and datagram link, as the composition gives them.
  QtTimerSource layerTimers;
  RtkManager rtk{layerTimers, RtkLinkSettings{}, [] { return QDateTime::currentDateTime(); }};
  FirmwareDialogLayer firmwareDialogs;
  QQmlEngine engine;
  ControllerRegistry controllers;
  Navigator navigator;
  std::optional<SlamControlStartup> control;
  QmlDialogLayer layer;
  UiDimens dimens;
  QQuickView view;
  SlamRepository* repository = nullptr;
  SlamDevicePtr scanner;
  std::unique_ptr<DevUpgradePageController> page;
};

TEST_F(UpgradeFlowTest, theProvenPackageGoesFromThePromptToTheScannersOtaFolder) {
  downloadAndProve();
  openUpgradeFromThePrompt();

  await(page->upgrade());

  EXPECT_EQ(test::md5sumOf(onScanner()), test::md5Of(packageBytes));
  ASSERT_TRUE(page->isResultShown());
  EXPECT_EQ(page->resultText(),
            "Firmware has been uploaded successfully, please wait for 35 seconds and restart the "
            "instrument to upgrade");
  for (int second = 0; second < 35; ++second) pageTimers.advance(1s);
  EXPECT_EQ(page->resultText(), "Please restart the instrument to upgrade");
}

TEST_F(UpgradeFlowTest, aPackageAlteredOnDiskIsDeletedAndTheNextTapOffersTheDownload) {
  downloadAndProve();
  openUpgradeFromThePrompt();
  QByteArray altered = packageBytes;
  altered[4096] = static_cast<char>(altered[4096] ^ 0x33);
  ASSERT_TRUE(test::writeFile(localPackage(), altered));

  await(page->upgrade());

  EXPECT_FALSE(QFile::exists(onScanner()));
  EXPECT_FALSE(QFile::exists(localPackage()));
  ASSERT_TRUE(page->isResultShown());
  EXPECT_EQ(page->resultText(), "Failed to upload firmware, please try again!");
  page->closeResult();
  await(page->upgrade());
  // Without a package the tool's dialog downloads it.
  EXPECT_TRUE(page->isBusy());
  EXPECT_TRUE(waitUntil([&] { return QFile::exists(localPackage()); }, test::longWait));
  EXPECT_FALSE(QFile::exists(onScanner()));
}

}  // namespace
}  // namespace veyrun
