// The assembled work page on the app's composition (WorkPageWorld) against the quillon
// emulator, opened by pushing "/slam" with the scanner and laid out on its real QML files
// offscreen; screenshots go to test-artifacts/work-page-screen-*.png.
#include <gtest/gtest.h>

#include <algorithm>

#include <QQmlComponent>
#include <QRegularExpression>

#include "app/AppController.h"
#include "route/ControllerRegistry.h"
#include "support/ReadingDirection.h"
#include "ui/debug/DiagnosticsPages.h"
#include "ui/debug/slam_debug/SlamManageController.h"
#include "ui/slam/SlamPages.h"
#include "ui/slam/WorkPageWorld.h"
#include "ui/slam/control/SlamPageController.h"
#include "utils/ScreenOrientation.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

using WorkPageFlowTest = test::WorkPageWorld;

// A screen of the test's QML folder laid over the window's page stack; null (with the
// reason) when it does not load.
std::unique_ptr<QObject> placeOverTheWindow(QQmlContext& root, QQuickView& view, const char* file) {
  QQmlComponent component(root.engine(),
                          QUrl::fromLocalFile(QDir(QString::fromUtf8(VEYRUN_SLAM_PAGE_TEST_QML_DIR))
                                                  .filePath(QString::fromLatin1(file))));
  std::unique_ptr<QObject> host(component.beginCreate(&root));
  if (!host) {
    ADD_FAILURE() << component.errorString().toStdString();
    return nullptr;
  }
  qobject_cast<QQuickItem*>(host.get())->setParentItem(view.contentItem());
  component.completeCreate();
  return host;
}

// The texts the page shows now: every visible item's non-empty "text".
QStringList shownTexts(const QQuickItem* item) {
  QStringList texts;
  if (!item || !item->isVisible() || item->opacity() <= 0) return texts;
  const QString text = item->property("text").toString();
  if (!text.isEmpty() && item->width() > 0 && item->height() > 0) texts.append(text);
  for (const QQuickItem* child : item->childItems()) texts += shownTexts(child);
  return texts;
}

TEST_F(WorkPageFlowTest, arabicMirrorsTheWorkPageAtOnceAndEnglishDoesNot) {
  auto* app = qobject_cast<AppController*>(
      ControllerRegistry::instance().find(QString::fromLatin1(AppController::registryName)));
  ASSERT_NE(app, nullptr);
  app->setLocale({QStringLiteral("ar"), {}});
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitUntil([&] { return shown("standbyStartWork") != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return text("landscapeHeaderName") == "Hall scanner"; }));
  // The back arrow at the reading side's start, "Start work" at its end, the shot opposite.
  EXPECT_TRUE(waitUntil([&] { return test::across(*shown("landscapeHeaderBack")) > 0.5; }));
  EXPECT_LT(test::across(*shown("standbyStartWork")), 0.5);
  screenshot("standby-tablet-ar");

  app->setLocale({QStringLiteral("en"), {}});
  EXPECT_TRUE(waitUntil([&] { return test::across(*shown("landscapeHeaderBack")) < 0.5; }));
  EXPECT_GT(test::across(*shown("standbyStartWork")), 0.5);
  // Every text followed with the direction, the header's state texts too: no later poll of the
  // scanner may be what renews them.
  EXPECT_TRUE(test::withArabic(shownTexts(view->contentItem())).isEmpty())
      << test::withArabic(shownTexts(view->contentItem())).join(" | ").toStdString();
  screenshot("standby-tablet-en");

  // And back: what English showed in its words (the scanner's name aside) is gone.
  QStringList english;
  for (const QString& text : shownTexts(view->contentItem())) {
    // Words, not names or units ("RTK", "MB"): a run of small letters.
    static const QRegularExpression word(QStringLiteral("[a-z]{3}"));
    if (text != "Hall scanner" && text.contains(word)) english.append(text);
  }
  ASSERT_FALSE(english.isEmpty());
  app->setLocale({QStringLiteral("ar"), {}});
  ASSERT_TRUE(waitUntil([&] { return test::across(*shown("landscapeHeaderBack")) > 0.5; }));
  const auto left = [&] {
    QStringList still;
    for (const QString& text : shownTexts(view->contentItem())) {
      if (english.contains(text)) still.append(text);
    }
    return still;
  };
  EXPECT_TRUE(left().isEmpty()) << left().join(" | ").toStdString();
  screenshot("standby-tablet-ar-again");
}

TEST_F(WorkPageFlowTest, slamTakesOnlyAScannerAndOpensItsStandbyPage) {
  const auto before = navigator->routes().size();
  QObject other;
  navigator->pushNamed(QStringLiteral("/slam"), QVariant::fromValue<QObject*>(&other));
  navigator->pushNamed(QStringLiteral("/slam"), QStringLiteral("QUILLON2204001"));
  EXPECT_EQ(navigator->routes().size(), before);

  openPage();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(ControllerRegistry::instance().find(QString::fromLatin1(SlamPage::controllerName)),
            slamPage->controller());
  ASSERT_TRUE(waitUntil([&] { return shown("standbyPage") != nullptr; }));
  EXPECT_EQ(shown("slamWorkingPage"), nullptr);
  EXPECT_EQ(shown("jobOverlay"), nullptr);
  // The controller's connect asks the scanner for its point cloud; the stand-by page syncs its
  // clock.
  ASSERT_TRUE(waitUntil([&] { return requestsTo("/slam/start_cloud_point") > 0; }));
  ASSERT_TRUE(waitUntil([&] { return requestsTo("/slam/sync_time") > 0; }));
  ASSERT_TRUE(waitUntil([&] { return text("landscapeHeaderName") == "Hall scanner"; }));
  // Once the run state is read the header says "Standby"; before, a connected scanner in its
  // initiating state reads "Disconnected" there while the page is fully shown.
  ASSERT_TRUE(follow([&] { return text("workStateText") == "Standby"; }));
  EXPECT_DOUBLE_EQ(shown("standbyBackground")->opacity(), 1.0);
  screenshot("standby-tablet");
  resize(390, 844);
  ASSERT_TRUE(waitUntil([&] { return text("slamHeaderTitle") == "Hall scanner"; }));
  screenshot("standby-phone-portrait");
  resize(540, 300);
  ASSERT_TRUE(waitUntil([&] { return shown("landscapeHeaderName") != nullptr; }));
  screenshot("standby-phone-landscape");

  // Leaving the page removes its controller from the registry.
  const QPointer<SlamPage> leaving(slamPage);
  ASSERT_TRUE(navigator->pop());
  ASSERT_TRUE(waitUntil([&] { return shown("slamPage") == nullptr; }));
  EXPECT_TRUE(waitUntil([&] {
    // The real event loop deletes what was handed over for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return leaving.isNull();
  }));
  EXPECT_TRUE(waitUntil([&] {
    return ControllerRegistry::instance().find(QString::fromLatin1(SlamPage::controllerName)) ==
           nullptr;
  }));
}

TEST_F(WorkPageFlowTest, aJobShowsTheWorkingViewItsCountDownAndTheSavingPanel) {
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  startJobOnScanner(2);
  scanner->state().advanceJob(1);
  ASSERT_TRUE(follow([&] { return shown("slamWorkingPage") != nullptr; }));
  EXPECT_EQ(shown("standbyPage"), nullptr);
  // The working view took the hub and keeps the display awake; it settled in two dimensions.
  ASSERT_NE(slamPage->workingState(), nullptr);
  ASSERT_TRUE(follow([&] { return shown("startCountDown") != nullptr; }));
  EXPECT_NE(shown("initialising"), nullptr);
  EXPECT_NE(shown("endWorkButton"), nullptr);
  EXPECT_NE(shown("recordPointControls"), nullptr);
  screenshot("working-initialising");

  scanner->state().advanceJob(2);
  ASSERT_TRUE(follow([&] { return shown("remaining") != nullptr; }));
  screenshot("working-count-down");
  resize(390, 844);
  ASSERT_TRUE(follow([&] { return shown("panelToggle") != nullptr; }));
  screenshot("working-count-down-phone");
  resize(1024, 768);

  // Past the count-down the overlay goes and the view panel slides in.
  scanner->state().advanceJob(20);
  ASSERT_TRUE(follow([&] { return shown("jobOverlay") == nullptr; }));
  resize(390, 844);
  tap("panelToggle");
  ASSERT_TRUE(follow([&] { return slamPage->workingState()->isPanelOpen(); }));
  screenshot("working-panel-phone");
  // A phone turns to landscape without system bars by the rotation button; a tablet has none.
  auto& screen = dynamic_cast<LinuxScreenOrientation&>(ScreenOrientation::instance());
  tap("rotationButton");
  EXPECT_EQ(screen.preferredOrientations(),
            (std::vector{DeviceOrientation::landscapeLeft, DeviceOrientation::landscapeRight}));
  EXPECT_TRUE(screen.enabledSystemUiOverlays().empty());
  resize(1024, 768);
  ASSERT_TRUE(follow([&] { return shown("rotationButton") == nullptr; }));

  // "End work" asks first; Confirm stops the scanner, which then processes its data.
  scanner->state().savingFor = 6;
  tap("endWorkButton");
  ASSERT_TRUE(follow([&] { return text("dialogContent") == "Confirm to stop the device?"; }));
  screenshot("stop-question");
  tap("dialogConfirm");
  ASSERT_TRUE(follow([&] { return requestsTo("/slam/end_work") == 1; }));
  ASSERT_TRUE(follow([&] { return shown("savingPanel") != nullptr; }));
  EXPECT_EQ(text("savingTitle"), "Processing data...");
  EXPECT_EQ(text("savingNotes"),
            "🟠 Please do not start working\n🟠 Please do not turn off the device");
  screenshot("saving");
  scanner->state().advanceJob(6);
  ASSERT_TRUE(follow([&] { return shown("savingPanel") == nullptr; }));
  // Nothing reached the viewer, so the stand-by page comes back.
  ASSERT_TRUE(follow([&] { return shown("standbyPage") != nullptr; }));
  EXPECT_EQ(slamPage->workingState(), nullptr);
}

TEST_F(WorkPageFlowTest, theDeviceInfoButtonOpensTheStatusDialogByModel) {
  resize(390, 844);
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  tap("deviceInfoButton");
  ASSERT_TRUE(waitUntil([&] { return slamPage->statusDialog() != nullptr; }));
  EXPECT_EQ(slamPage->statusDialogPath(), "slam/status_dialog/SlamGen2Status.qml");
  ASSERT_TRUE(waitUntil([&] {
    auto* loader = shown("statusDialogLoader");
    return loader && loader->property("status").toInt() == 1;
  }));
  EXPECT_NE(ControllerRegistry::instance().find("LogPointCloudDataController"), nullptr);
  screenshot("device-info");
  QMetaObject::invokeMethod(slamPage->statusDialog(), "close");
  ASSERT_TRUE(waitUntil([&] { return slamPage->statusDialog() == nullptr; }));
  EXPECT_EQ(ControllerRegistry::instance().find("LogPointCloudDataController"), nullptr);
}

TEST_F(WorkPageFlowTest, threeErrorTextsShowOnTheBannerAndTheNotePage) {
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  QJsonObject codes = test::pageNoErrors;
  codes.insert("code_mcu", 0x8 | 0x100);
  codes.insert("code_lidar", 0x20);
  scanner->script().clear("/slam/get_error_status");
  auto reply = emulator::ScriptedReply::withEnvelope(
      {{"status", 0}, {"message", "success"}, {"data", codes}});
  reply.sticky = true;
  scanner->script().add("/slam/get_error_status", reply);
  ASSERT_TRUE(test::await(device->getErrorStatus()));
  ASSERT_EQ(device->errors().size(), 3);
  ASSERT_TRUE(waitUntil([&] { return shown("waringPill") != nullptr; }));
  EXPECT_EQ(text("waringTitle"), device->errors().first());
  screenshot("banner");
  tap("waringPillTap");
  ASSERT_TRUE(waitUntil([&] { return items("waringNoteEntry").size() == 3; }));
  screenshot("note");
  tap("waringNoteEntry");
  ASSERT_TRUE(waitUntil([&] { return shown("waringNote") == nullptr; }));
}

TEST_F(WorkPageFlowTest, thePhonesSettingsMenuRenamesTheScannerInTheHeader) {
  resize(540, 300);
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitUntil([&] { return text("landscapeHeaderName") == "Hall scanner"; }));
  tap("landscapeHeaderSettings");
  ASSERT_TRUE(waitUntil([&] { return shown("slamSettingsMenu") != nullptr; }));
  screenshot("settings-regular");
  tap("settingsRail1");
  ASSERT_TRUE(waitUntil([&] { return shown("viewPanel") != nullptr || shown("panelBackground"); }));
  screenshot("settings-preview");
  tap("settingsRail2");
  screenshot("settings-wifi");
  tap("settingsRail0");
  tap("deviceNameRow");
  ASSERT_TRUE(waitUntil([&] { return shown("deviceNameField") != nullptr; }));
  EXPECT_EQ(text("deviceNameField"), "Hall scanner");
  QQuickItem* field = shown("deviceNameField");
  field->setProperty("text", QString());
  field->forceActiveFocus();
  typeText("North hall");
  screenshot("rename");
  tap("deviceNameConfirm");
  ASSERT_TRUE(waitUntil([&] { return shown("deviceNameField") == nullptr; }));
  ASSERT_TRUE(
      waitUntil([&] { return text("landscapeHeaderName") == "North hall"; }, test::longWait));
}

TEST_F(WorkPageFlowTest, theInfoButtonShowsTheDashboardWhileWorking) {
  resize(390, 844);
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  startJobOnScanner(0);
  scanner->state().advanceJob(30);
  ASSERT_TRUE(follow([&] { return shown("infoButton") != nullptr; }));
  tap("infoButton");
  ASSERT_TRUE(follow([&] { return shown("statsDashboard") != nullptr; }));
  screenshot("dashboard");
  tap("infoButton");
  ASSERT_TRUE(follow([&] { return shown("statsDashboard") == nullptr; }));
}

// A quillon's "Start work" asks for the job configuration on the shell's dialog layer, over the
// whole window; its Confirm starts the job. Backing out starts nothing.
TEST_F(WorkPageFlowTest, aQuillonsStartAsksForTheJobConfigurationOverTheWholeWindow) {
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitUntil([&] { return shown("standbyPage") != nullptr; }));
  tap("standbyStartWork");
  ASSERT_TRUE(waitUntil([&] { return shown("jobConfigNavigator") != nullptr; }));
  QQuickItem* sheet = shown("jobConfigNavigator");
  EXPECT_EQ(sheet->width(), view->width());
  EXPECT_EQ(sheet->height(), view->height());
  screenshot("job-config");
  QTest::keyClick(view.get(), Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return shown("jobConfigNavigator") == nullptr; }));
  EXPECT_EQ(scanner->requestsTo("/slam/start_work").size(), 0U);

  tap("standbyStartWork");
  ASSERT_TRUE(waitUntil([&] { return shown("jobConfigNavigator") != nullptr; }));
  tap("confirmButton");
  ASSERT_TRUE(waitUntil([&] { return shown("jobConfigNavigator") == nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return scanner->requestsTo("/slam/start_work").size() == 1; }));
  QObject* toasts = ToastService::provided(*root->engine());
  EXPECT_TRUE(waitUntil([&] { return toasts->property("toastText").toString() == "Succeed!"; }));
}

// A low battery is told once, outside the dialog queue, with one confirm button.
TEST_F(WorkPageFlowTest, aLowBatteryIsToldOnceWithOneConfirmButton) {
  scanner->state().rsoc = 12;
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitUntil([&] { return text("dialogTitle") == "Low battery"; }, test::longWait));
  EXPECT_EQ(text("dialogContent"), "The battery is too low, please charge it in time.");
  EXPECT_EQ(shown("dialogCancel"), nullptr);
  screenshot("low-battery");
  tap("dialogConfirm");
  ASSERT_TRUE(waitUntil([&] { return text("dialogTitle").isEmpty(); }));
  // Further reads of the low battery show nothing more.
  const auto reads = scanner->requestsTo("/sorvik/get_battery_state").size();
  ASSERT_TRUE(
      waitUntil([&] { return scanner->requestsTo("/sorvik/get_battery_state").size() > reads; },
                test::longWait));
  EXPECT_TRUE(text("dialogTitle").isEmpty());
}

// The scanner pushes its cloud and poses to the app's live-data ports while it works; the hub
// hands them to the viewer as the desktop home's live view does. After the job the working view
// stays with the cloud; leaving the page while the scanner no longer works clears the viewer.
TEST_F(WorkPageFlowTest, aFinishedJobKeepsItsCloudUntilThePageIsLeft) {
  HttpServerManager httpServers({.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true});
  SlamCloudPointDataClient tcpClient{SlamCloudPointDataSettings{}};
  SlamDataHelper hub(httpServers, tcpClient, {});
  const LiveHttpPorts ports;
  ASSERT_TRUE(httpServers.registerPort(ports.pointCloud).has_value());
  ASSERT_TRUE(httpServers.registerPort(ports.pose).has_value());
  test::await(hub.init());
  ASSERT_TRUE(engine->init());
  const Subscription toViewer = hub.pointCloudStream().listen(
      [this](const SlamAlgData& data) { static_cast<void>(engine->pushData(data)); });
  scanner->livePush().setTargetPorts(
      {.pointCloud = httpServers.listeningPort(ports.pointCloud).value_or(0),
       .pose = httpServers.listeningPort(ports.pose).value_or(0)});

  openPage();
  ASSERT_FALSE(HasFatalFailure());
  startJobOnScanner(0);
  scanner->state().advanceJob(30);
  ASSERT_TRUE(follow([&] { return shown("endWorkButton") != nullptr; }));
  const std::vector<payloads::XyzPoint> cloud{{1.0f, 2.0f, 0.5f}, {1.5f, 2.5f, 0.7f}};
  for (int pose = 0; pose < 3; ++pose) {
    scanner->livePush().sendPose({.x = 0.5 * pose, .y = 1.0, .z = 0.2});
  }
  scanner->livePush().sendCloud(cloud);
  ASSERT_TRUE(waitUntil([&] { return scanner->livePush().pending() == 0; }, test::longWait));
  for (const QString& answer : scanner->livePush().answers()) {
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
  }
  ASSERT_TRUE(waitUntil([&] { return engine->hasPushedSinceClear(); }));

  scanner->state().savingFor = 2;
  tap("endWorkButton");
  ASSERT_TRUE(waitUntil([&] { return text("dialogContent") == "Confirm to stop the device?"; }));
  tap("dialogConfirm");
  ASSERT_TRUE(follow([&] { return shown("savingPanel") != nullptr; }));
  scanner->state().advanceJob(2);
  ASSERT_TRUE(follow([&] { return shown("savingPanel") == nullptr; }));
  // The job is over and its cloud is still in the viewer: the working view stays, to start
  // the next job from.
  ASSERT_TRUE(follow([&] { return shown("startWorkButton") != nullptr; }));
  EXPECT_NE(shown("slamWorkingPage"), nullptr);
  EXPECT_EQ(shown("standbyPage"), nullptr);
  screenshot("after-job");
  EXPECT_TRUE(fake.callsOf("apiClearAllCloud").isEmpty());

  ASSERT_TRUE(navigator->pop());
  ASSERT_TRUE(waitUntil([&] { return shown("slamPage") == nullptr; }));
  EXPECT_TRUE(waitUntil([&] {
    // The real event loop deletes what was handed over for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return fake.callsOf("apiClearAllCloud").size() == 1;
  }));
  EXPECT_FALSE(engine->hasPushedSinceClear());
}

TEST_F(WorkPageFlowTest, theWorkingViewEmbedsInAnotherScreenOverTheControllerItRegistered) {
  auto& registry = ControllerRegistry::instance();
  const QString name = QString::fromLatin1(SlamPage::controllerName);
  // Nothing registered: nothing to embed.
  auto* pages = SlamPages::provided(*root->engine());
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->embed(nullptr), nullptr);

  registry.registerFactory(name, [this] {
    return std::make_unique<SlamPageController>(*device, SlamPageDeps{.timers = timers,
                                                                      .toasts = toasts,
                                                                      .deviceTable = table,
                                                                      .dialogs = workDialogs,
                                                                      .webDav = {},
                                                                      .orientedFileRetry = {}});
  });
  const QPointer<QObject> registered = registry.findOrCreate(name);
  ASSERT_NE(registered, nullptr);
  std::unique_ptr<QObject> host = placeOverTheWindow(*root, *view, "EmbeddedWorkingPage.qml");
  ASSERT_NE(host, nullptr);

  // The view shows at once, whatever the scanner's state, with its buttons working.
  ASSERT_TRUE(waitUntil([&] { return shown("slamWorkingPage") != nullptr; }));
  EXPECT_EQ(shown("standbyPage"), nullptr);
  auto* embedded = host->findChild<SlamPage*>();
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->controller(), registered.data());
  ASSERT_NE(embedded->workingState(), nullptr);
  const bool following = embedded->workingState()->isFollowMode();
  tap("followButton");
  ASSERT_TRUE(waitUntil([&] { return embedded->workingState()->isFollowMode() != following; }));
  screenshot("embedded-working-view");

  // The screen goes; the controller stays the registering screen's, which then removes it.
  host.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(registry.find(name), registered.data());
  registry.remove(name);
  EXPECT_TRUE(registered.isNull());
}

TEST_F(WorkPageFlowTest, theTcpStreamPageShowsTheWorkingViewOverItsSampleScanner) {
  // The diagnostics beside the work screens, as main composes them.
  DiagnosticsPages::compose(*navigator, *root, layerTimers, liveHub());
  auto& registry = ControllerRegistry::instance();
  const QString name = QString::fromLatin1(SlamPage::controllerName);
  std::unique_ptr<QObject> host = placeOverTheWindow(*root, *view, "TcpPageHost.qml");
  ASSERT_NE(host, nullptr);

  ASSERT_TRUE(waitUntil([&] { return shown("slamWorkingPage") != nullptr; }));
  auto* registered = qobject_cast<SlamPageController*>(registry.find(name));
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(registered->slamDevice().sn, QString("SORVIK123456"));
  EXPECT_NE(shown("tcpConnect"), nullptr);
  // The view works over the registered controller, through a page of its own.
  auto* embedded = host->findChild<SlamPage*>();
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->controller(), registered);
  screenshot("tcp-page-working-view");

  // Leaving takes the view down first, then the controller.
  const QPointer<SlamPageController> gone(registered);
  host.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  EXPECT_EQ(registry.find(name), nullptr);
}

TEST_F(WorkPageFlowTest, theDiagnosticsJobConfigurationShowsTheDialogAndStartsNothing) {
  DiagnosticsPages::compose(*navigator, *root, layerTimers, liveHub());
  DiagnosticsPages* diagnostics = DiagnosticsPages::provided(*root->engine());
  ASSERT_NE(diagnostics, nullptr);
  QObject owner;
  QObject* manage = diagnostics->manageBlock(&owner);
  ASSERT_NE(manage, nullptr);
  ASSERT_TRUE(QMetaObject::invokeMethod(manage, "jobConfig"));
  ASSERT_TRUE(waitUntil([&] { return shown("jobConfigNavigator") != nullptr; }));
  screenshot("diagnostics-job-config");
  tap("confirmButton");
  ASSERT_TRUE(waitUntil([&] { return shown("jobConfigNavigator") == nullptr; }));
  QTest::qWait(300);
  EXPECT_EQ(scanner->requestsTo("/slam/start_work").size(), 0U);
}

}  // namespace
}  // namespace veyrun
