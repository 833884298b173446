#pragma once

// The app's composition of the work page for tests: the shell's lifetime (navigator, dialog
// queue and layer, toasts, controls) with the work screens composed as main does, the scanner
// layer's start-up (repository, known-device store, calibration), a viewer facade and the
// quillon emulator made current, and the page's window on its real QML files.
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "app/AppLifetime.h"
#include "app/Global.h"
#include "generated/l10n/MessageSeam.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"
#include "kavo/ui/coord/GpsStateExt.h"
#include "route/ControllerRegistry.h"
#include "route/Navigator.h"
#include "route/Routes.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/NetworkManagerWifi.h"
#include "slam/controllers/SlamControlStartup.h"
#include "slam/controllers/SlamDeviceStore.h"
#include "slam/controllers/SlamRepository.h"
#include "slam/firmware/FirmwareUpdateDialog.h"
#include "slam/firmware/SlamFirmwareRepo.h"
#include "slam/helper/CalibrationHelper.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/PushClient.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/service/HttpPortRegistrar.h"
#include "slam/service/LiveHttpPorts.h"
#include "slam/service/ServiceBrowser.h"
#include "slam/service/SlamDeviceManager.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "slam/src/protocol/SlamRpc.h"
#include "slam/src/rtk/RtkManager.h"
#include "support/ManualTimerSource.h"
#include "support/QuickWaits.h"
#include "support/TestGlobal.h"
#include "ui/slam/SlamPage.h"
#include "ui/slam/WorkScreenFixture.h"
#include "ui/slam/WorkScreensStartup.h"
#include "ui/slam/control/SlamPageController.h"
#include "ui/slam/settings/SlamSettingsController.h"
#include "utils/AppInstance.h"
#include "utils/KeepAwake.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun::test {

using namespace std::chrono_literals;

class PageQuietBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString&) override { return {}; }
  void stop() override {}
};

class PageFreePorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16) override { return {}; }
};

class PageIdleCloud final : public CloudHttpClient {
 public:
  QCoro::Task<CloudReply> post(QString, QVariantMap) override { co_return CloudReply{}; }
  QCoro::Task<CloudReply> get(QString, QVariantMap) override { co_return CloudReply{}; }
};

const QJsonObject pageNoErrors{{"code_command", 0},   {"code_mcu", 0},   {"code_fpga", 0},
                               {"code_i2000", 0},     {"code_imu", 0},   {"code_raster", 0},
                               {"code_time_sync", 0}, {"code_lidar", 0}, {"code_camera", 0}};

class WorkPageWorld : public WorkScreenFixture {
 protected:
  // The viewer library the facade loads: the viewer double unless a test says otherwise.
  [[nodiscard]] virtual QString viewerLibrary() const {
    return QString::fromUtf8(FAKE_RAVLO_UI_PATH);
  }
  // The file service the work screens use; none takes the preferences'.
  [[nodiscard]] virtual WorkScreensLinks links() { return {}; }
  // The live data the work screens use: the app's servers' and LAN client's, as the app's.
  [[nodiscard]] virtual SlamDataHelper& liveHub() { return appHub; }
  // What else the shell's composition makes beside the work screens, as main does.
  virtual void composeMore(Navigator&, QQmlContext&) {}

  void SetUp() override {
    WorkScreenFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    l10n::installMessageSeam({}, {});
    Routes::clearRegistrations();
    SlamSettingsController::resetForTests();
    Global::install(std::make_unique<Global>(globalDeps(folders, secrets)));
    engine = std::make_unique<CloudEnginManager>(
        ViewerSettings{.libraryPath = viewerLibrary(), .cacheFolder = folders.path("cache")},
        Global::instance().prefs());
    run = std::make_unique<AppLifetime>(StartupHooks{});
    const ShellParts shell = run->parts();
    navigator = &shell.navigator;
    root = &shell.context;
    composeWorkScreens(
        shell.navigator, shell.context,
        {.timers = shell.timers, .rtk = rtk, .keepAwake = keepAwake}, liveHub(),
        &kavo::GpsStateExt::displayName, [this]() -> CloudEnginManager& { return *engine; },
        links());
    composeMore(shell.navigator, shell.context);
    run->openShell({});
    ASSERT_NE(root, nullptr);
    control.emplace(SlamControlStartup::Links{.devices = devices,
                                              .wifi = wifiLayer,
                                              .cloud = deviceCloud,
                                              .quietCloud = deviceCloud,
                                              .timers = layerTimers,
                                              .rtk = rtk,
                                              .navigator = shell.navigator,
                                              .keepAwake = keepAwake,
                                              .firmwareDialogs = firmwareDialogs});
    repository = &control->repository();

    useModel(quillonModel);
    ASSERT_FALSE(HasFatalFailure());
    // The scanner is a known one, under its alias.
    auto& deviceTable = DatabaseHelper::instance();
    ASSERT_TRUE(await(deviceTable.initDb()).has_value());
    ASSERT_TRUE(await(deviceTable.saveDevice({{"sn", device->sn.value_or(QString())},
                                              {"ssid", quillonModel.ssid},
                                              {"name", "Hall scanner"},
                                              {"password", "wifi-secret"}}))
                    .has_value());
    ASSERT_TRUE(await(SlamDeviceStore::instance().updateDeviceList()).has_value());
    repository->setCurrentDevice(device);
    connect();
    ASSERT_FALSE(HasFatalFailure());

    view = std::make_unique<QQuickView>(root->engine(), nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setSource(QUrl::fromLocalFile(
        QDir(QString::fromUtf8(VEYRUN_SLAM_PAGE_TEST_QML_DIR)).filePath("SlamPageWindow.qml")));
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    resize(1024, 768);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The shell's root page lies below the work page.
    navigator->pushNamed(QStringLiteral("/"));
    // The checks after connecting find no firmware package for the emulator's model; the
    // prompt is set aside once, as an operator would, so it stays away for the run. It comes
    // after the scanner's version and the package folder are read, which on a loaded machine
    // takes seconds: a prompt that came after the taps below would take them.
    if (waitUntil([&] { return text("dialogTitle") == "Firmware"; }, test::scaled(20s)))
      tap("dialogCancel");
    ASSERT_TRUE(waitUntil([&] { return text("dialogTitle").isEmpty(); }));
  }
  void TearDown() override {
    view.reset();
    if (repository) repository->setCurrentDevice(nullptr);
    run.reset();
    WorkScreenFixture::TearDown();
    engine.reset();
    Routes::clearRegistrations();
    repository = nullptr;
    control.reset();
    Global::install(nullptr);
  }

  void resize(int width, int height) {
    view->resize(width, height);
    auto* dimens = UiDimens::provided(*root->engine());
    QMetaObject::invokeMethod(dimens, "setWindowSize", Q_ARG(qreal, width), Q_ARG(qreal, height));
  }
  void openPage() {
    navigator->pushNamed(QStringLiteral("/slam"), QVariant::fromValue<QObject*>(device.get()));
    ASSERT_TRUE(waitUntil([&] { return shown("slamPage") != nullptr; }));
    slamPage = qobject_cast<SlamPage*>(shown("slamPage")->property("slam").value<QObject*>());
    ASSERT_NE(slamPage, nullptr);
  }

  [[nodiscard]] std::vector<QQuickItem*> items(const QString& name) const {
    std::vector<QQuickItem*> found;
    std::vector<QQuickItem*> open{view->contentItem()};
    while (!open.empty()) {
      QQuickItem* next = open.back();
      open.pop_back();
      if (!next->isVisible()) continue;
      if (next->objectName() == name) found.push_back(next);
      for (QQuickItem* child : next->childItems()) open.push_back(child);
    }
    return found;
  }
  [[nodiscard]] QQuickItem* shown(const QString& name) const {
    const auto found = items(name);
    return found.empty() ? nullptr : found.front();
  }
  [[nodiscard]] QString text(const QString& name) const {
    auto* item = shown(name);
    return item ? item->property("text").toString() : QString();
  }
  void tap(const QString& name) {
    ASSERT_TRUE(waitUntil([&] { return shown(name) != nullptr; })) << name.toStdString();
    // The busy overlay takes every tap while it shows (it can show just after the page opens,
    // while the page's first requests are out); a user waits for it to go, and so does the test.
    waitUntil([&] { return shown("busyOverlay") == nullptr; });
    ASSERT_TRUE(test::tapAtRest(*view, [&] { return shown(name); }))
        << name.toStdString() << " did not come to rest";
  }
  // Lets the window draw one more frame: what is shown then has been polished and laid out.
  void nextFrame() { EXPECT_TRUE(test::nextFrame(*view)) << "the window drew no frame"; }
  void typeText(const char* typed) {
    for (const char* key = typed; *key; ++key) QTest::keyClick(view.get(), *key);
  }
  void screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    waitUntil([] { return false; }, 300ms);
    EXPECT_TRUE(
        view->grabWindow().save(QDir(folder).filePath("work-page-screen-" + name + ".png")));
  }
  // Waits while the scanner's run state is read as the connection check reads it; bounded.
  template <class Pred>
  bool follow(Pred done, std::chrono::milliseconds bound = test::longWait) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < bound.count()) {
      static_cast<void>(await(device->getWorkStatus()));
      static_cast<void>(await(device->getErrorStatus()));
      waitUntil(done, 300ms);
    }
    return done();
  }
  void startJobOnScanner(int dataReadyAt) {
    auto& state = scanner->state();
    state.dataReadyAt = dataReadyAt;
    state.workStatus = 1;
    state.workSeconds = 0;
  }

  std::map<QString, QString> secrets;
  testing::FakeViewer fake{QString::fromUtf8(FAKE_RAVLO_UI_PATH)};
  std::unique_ptr<CloudEnginManager> engine;
  // No scanner is published from these pages' runs.
  PushClient push{[] { return std::optional<PushDevice>(); }};
  SlamDataHelper appHub{HttpServerManager::getInstance(),
                        SlamCloudPointDataClient::getInstance(),
                        {.publish = [this](const SlamAlgData& data) { push.publishData(data); },
                         .startPublisher = [this] { return push.init(); }}};
  PageQuietBrowser browser;
  PageFreePorts ports;
  PageIdleCloud deviceCloud;
  ManualTimerSource managerTimers;
  SlamHttp scannerHttp{testHttpSettings()};
  SlamDeviceManager devices{browser, ports, scannerHttp,
                            [](const QString& host, int port) {
                              return std::make_unique<SlamRpc>(host, port, SlamRpcSettings{});
                            },
                            managerTimers};
  NetworkManagerWifi wifiLayer{QDBusConnection::connectToBus(
      "unix:path=" + folders.path("no-system-bus"), QStringLiteral("work-page-no-bus"))};
  // The scanner layer's timers and datagram link outlive the run, as the composition's do.
  QtTimerSource layerTimers;
  RtkManager rtk{layerTimers, RtkLinkSettings{}, [] { return QDateTime::currentDateTime(); }};
  RecordingKeepAwake awake;
  KeepAwake keepAwake{awake};
  FirmwareDialogLayer firmwareDialogs;
  std::unique_ptr<AppLifetime> run;
  std::optional<SlamControlStartup> control;
  Navigator* navigator = nullptr;
  QQmlContext* root = nullptr;
  SlamRepository* repository = nullptr;
  std::unique_ptr<QQuickView> view;
  SlamPage* slamPage = nullptr;
};

}  // namespace veyrun::test
