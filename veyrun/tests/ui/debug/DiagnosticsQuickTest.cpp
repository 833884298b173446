// The diagnostics pages on their QML files and real controllers, offscreen, with both
// emulator generations behind them: taps on the entries, the prefix dialog, the command page
// and its sheet, the menu, the calibration, time, transfer and battery pages, the TCP page
// streaming and the camera test; one screenshot per page in test-artifacts/diagnostics-*.png.
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include "BuildPath.h"
#include "DiagnosticsFixture.h"
#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "channel/ChannelRegistry.h"
#include "generated/l10n/MessageSeam.h"
#include "kavo/generated/AppLocalizationsDelegate.h"
#include "route/Routes.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/SlamCalibTool.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/models/SlamWifi.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "slam/status_dialog/SlamStatusMainController.h"
#include "support/QuickWaits.h"
#include "support/ReadingDirection.h"
#include "ui/debug/DiagnosticsPages.h"
#include "ui/settings/rtk/SlamRtkDataPages.h"
#include "widgets/AppStyles.h"
#include "widgets/ControlTexts.h"
#include "widgets/UiDimens.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::DataPort;
using test::await;
using test::waitUntil;

// Each test loads a page's QML through show(), finds items by object name and works them with real
// mouse and key events. The controllers come from DiagnosticsPages, wired to the fixture's
// objects. The streaming emulator is a third one, used for the point-cloud connection.
class DiagnosticsQuickTest : public test::DiagnosticsFixture {
 protected:
  void SetUp() override {
    test::DiagnosticsFixture::SetUp();
    // The work page's control-point controls read the app's catalogue.
    static const bool seamInstalled = [] {
      l10n::installMessageSeam({}, {});
      return true;
    }();
    ASSERT_TRUE(seamInstalled);
    // The data ports are requested as 0, so their real numbers can be read only after the start.
    ASSERT_TRUE(streaming.start()) << streaming.errorString().toStdString();
    SlamCloudPointDataSettings settings;
    settings.ports = {.pointCloud = streaming.dataPorts().port(DataPort::pointCloud),
                      .pose = streaming.dataPorts().port(DataPort::pose),
                      .frame = streaming.dataPorts().port(DataPort::frame)};
    settings.documentsFolder = [this] { return folders.get().documents; };
    client = std::make_unique<SlamCloudPointDataClient>(std::move(settings));
    hub = std::make_unique<SlamDataHelper>(httpServers, *client, SlamDataHelper::Deps{});
    // The dependencies are handed over as a callable that returns an optional; here it always has
    // a value. The composition test at the end covers the state before the services exist.
    pages = std::make_unique<DiagnosticsPages>([this] {
      return std::optional<DiagnosticsDeps>(DiagnosticsDeps{
          .navigator = navigator,
          .dialogs = dialogs,
          .toasts = toastService,
          .timers = pageTimers,
          .preferences = prefs,
          .prefixes = prefixes,
          .repository = *repository,
          .connection = *connection,
          .tcpClient = *client,
          .hub = *hub,
          .calibration = []() -> QCoro::Task<CalibrationHelper*> { co_return nullptr; },
          .networkTime = [](std::chrono::milliseconds) -> QCoro::Task<std::optional<QDateTime>> {
            co_return QDateTime(QDate(2026, 12, 16), QTime(6, 0, 0, 125));
          },
          .statusView =
              [this](std::shared_ptr<SlamDevice> device) -> QCoro::Task<std::unique_ptr<QObject>> {
            // The status view needs a second-generation device. For a pellar, or for a null
            // pointer, the cast gives null and the page gets an empty result.
            auto* gen2 = dynamic_cast<SlamSeries2nd*>(device.get());
            if (!gen2) co_return std::unique_ptr<QObject>();
            auto made = std::make_unique<work::SlamStatusMainController>(
                *gen2, work::StatusViewDeps{.timers = pageTimers,
                                            .toasts = toastService,
                                            .channels = channels,
                                            .calib = calibTool,
                                            .env = [] { return Env::PROD; },
                                            .isZh = [] { return true; }});
            // Initialised before it is handed over, because the caller receives it only as a plain
            // QObject.
            made->onInit();
            co_return std::unique_ptr<QObject>(std::move(made));
          },
          .showFloatingStatus = {},
      });
    });
  }
  void TearDown() override {
    // The view goes first, as its QML items are bound to objects owned by the pages. After that
    // the order is the reverse of SetUp: pages, then hub, then the client the hub was built on.
    view.reset();
    pages.reset();
    hub.reset();
    client.reset();
    test::DiagnosticsFixture::TearDown();
  }
  void show(const QString& file) {
    // The stream page holds the work page's working view, whose pages use the module's texts.
    static const bool moduleTexts = [] {
      kavo::l10n::AppLocalizationsDelegate().registerQmlModule();
      return true;
    }();
    static_cast<void>(moduleTexts);
    // The old window and its engine are destroyed before the new ones are built, so a test can go
    // through several pages in turn without two of them living at once.
    view.reset();
    view = std::make_unique<QQuickView>();
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlContext& root = *view->rootContext();
    // Must come before setSource, because the page's bindings are evaluated while it loads and
    // look up these objects then.
    provideAll(*root.engine(), *pages, dimens, styles, texts);
    view->setSource(
        QUrl::fromLocalFile(QDir(QString::fromUtf8(VEYRUN_SOURCE_DIR)).filePath("ui/" + file)));
    // A local file loads synchronously, so the status is final here. On an error the first message
    // from QML is printed, and the failed assertion leaves only show(), not the test.
    ASSERT_EQ(view->status(), QQuickView::Ready)
        << view->errors().value(0).toString().toStdString();
    // The dimensions get the same 900 by 640 as the window below, so sizes derived from them fit
    // what is drawn.
    dimens.setWindowSize(900, 640);
    view->resize(900, 640);
    view->show();
    // Clicks and grabbed pictures need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  [[nodiscard]] QQuickItem* item(const QString& name) const {
    return find(view->contentItem(), name);
  }
  [[nodiscard]] static QQuickItem* find(QQuickItem* from, const QString& name) {
    return test::findNamed(from, name);
  }
  // Counts the visible items of that name in the whole subtree, the starting item included. An
  // item inside a hidden parent is not visible to Qt Quick and is left out, so a closed dialog's
  // rows count as 0. A null start also gives 0.
  [[nodiscard]] int count(QQuickItem* from, const QString& name) const {
    if (!from) return 0;
    int found = from->objectName() == name && from->isVisible() ? 1 : 0;
    for (QQuickItem* child : from->childItems()) found += count(child, name);
    return found;
  }
  // A missing item and an item without text both give an empty string, so a check for a non-empty
  // text also proves that the item exists.
  [[nodiscard]] QString text(const QString& name) const {
    auto* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  // The item must exist and be visible. A failed check ends only this method, so the test goes on
  // and usually fails at its next expectation.
  void tap(const QString& name) {
    QQuickItem* target = item(name);
    ASSERT_NE(target, nullptr) << name.toStdString();
    ASSERT_TRUE(target->isVisible()) << name.toStdString();
    reveal(target);
    // Rendering a frame brings the layout up to date after the scroll, so the centre worked out
    // below is where the item now stands.
    static_cast<void>(view->grabWindow());
    QTest::qWait(50);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
  }
  // Scrolls the flickable that holds the item so that the item is in view.
  static void reveal(QQuickItem* target) {
    // Walks up to the nearest enclosing flickable and scrolls only that one. Without one the item
    // stays where it is.
    for (QQuickItem* up = target->parentItem(); up; up = up->parentItem()) {
      if (!up->inherits("QQuickFlickable")) continue;
      auto* content = up->property("contentItem").value<QQuickItem*>();
      if (!content) return;
      // Measured against the content and not the window, so the result does not depend on how far
      // the page is already scrolled.
      const double y = target->mapToItem(content, QPointF(0, 0)).y();
      // The furthest useful scroll, held at 0 when the content is shorter than the view;
      // std::clamp needs its upper bound not to lie below the lower one.
      const double most = std::max(0.0, up->property("contentHeight").toDouble() - up->height());
      // Leaves 20 above the item where there is room. With content 1000 high in a view of 400, an
      // item at 700 asks for 680 and gets 600, while one at 10 asks for -10 and gets 0.
      up->setProperty("contentY", std::clamp(y - 20, 0.0, most));
      return;
    }
  }
  // Creates the folder when needed and lets the page settle for 100 ms before the grab. Called
  // with "entry" it writes diagnostics-entry.png; a failed save is reported without stopping the
  // test.
  void screenshot(const QString& name) {
    const QString folder = QString::fromUtf8(VEYRUN_TEST_ARTIFACTS_DIR);
    QDir().mkpath(folder);
    QTest::qWait(100);
    EXPECT_TRUE(view->grabWindow().save(QDir(folder).filePath("diagnostics-" + name + ".png")));
  }

  // Apart from the fixture's sorvik emulator, which is set up without explicit data ports.
  emulator::ScannerEmulator streaming{
      {.model = emulator::ScannerModel::sorvik, .dataPorts = emulator::DataPortsConfig{0, 0, 0}}};
  // Loopback with ports chosen by the system keeps the test from colliding with a server already
  // running on the machine.
  HttpServerManager httpServers{{.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true}};
  std::unique_ptr<SlamCloudPointDataClient> client;
  std::unique_ptr<SlamDataHelper> hub;
  test::ManualTimerSource pageTimers;
  // Three groups with one, two and one prefixes, which make the four rows the prefix dialog is
  // expected to show.
  SlamWifi prefixes{{"pellar"}, {"sorvik", "orvel"}, {"quillon"}};
  ChannelRegistry channels;
  CalibVersionCache calibCache{prefs};
  // The status view's calibration row reads nothing here.
  SlamCalibTool calibTool{calibCache, folders.get().documents, [] {
                            // The lambda is called on the spot, as the refusal has to be set on
                            // the settings before the constructor receives them. Every WebDAV
                            // address is turned down.
                            WebDavSettings refused;
                            refused.dav.allowRequest = [](const QUrl&) { return false; };
                            return refused;
                          }()};
  std::unique_ptr<DiagnosticsPages> pages;
  UiDimens dimens;
  AppStyles styles{dimens};
  ControlTexts texts;
  std::unique_ptr<QQuickView> view;
};

TEST_F(DiagnosticsQuickTest, theEntryPageListsItsEntriesAndOpensThePrefixDialog) {
  show("debug/DebugPage.qml");
  QStringList labels;
  // The children are read in order and an entry without a label is written as "(gap)", so the
  // comparison also pins where the gap sits.
  for (QQuickItem* entry : item("debugEntries")->childItems()) {
    const QString label = entry->property("label").toString();
    labels << (label.isEmpty() ? QStringLiteral("(gap)") : label);
  }
  EXPECT_EQ(labels, (QStringList{"Slam支持Wifi配置", "Slam调试", "点云调试", "Slam蓝牙调试",
                                 "(gap)", "KAVO调试", "清除缓存"}));
  EXPECT_EQ(text("debugTitle"), "APP调试");
  screenshot("entry");

  tap("entry_wifi");
  waitUntil([&] { return count(view->contentItem(), "prefixRow") == 4; });
  // The extra output, 1 or 0, tells whether the dialog was missing altogether or only had the
  // wrong number of rows.
  ASSERT_EQ(count(view->contentItem(), "prefixRow"), 4) << (item("prefixDialog") != nullptr);
  screenshot("prefix-dialog");
  tap("prefixAdd_quillon");
  // The input dialog goes to the recording layer and is not drawn over the page, so its content
  // path is what can be checked.
  ASSERT_EQ(layer.shown.size(), 1U);
  EXPECT_EQ(layer.top().contentPath(), "../../ui/debug/PrefixInput.qml");

  // The dialog is modal: it goes before the page takes taps again.
  QTest::keyClick(view.get(), Qt::Key_Escape);
  // The rows have to be gone before the next tap, or the click would land on the modal dialog.
  ASSERT_TRUE(waitUntil([&] { return count(view->contentItem(), "prefixRow") == 0; }));
  tap("entry_slam");
  // The navigator records the pushed route without loading it into this view, so the entry page
  // stays on screen.
  ASSERT_EQ(navigator.routes().size(), 1U);
  EXPECT_TRUE(navigator.routes().back().page.page.toString().endsWith("slam_debug/SlamDebug.qml"));
}

TEST_F(DiagnosticsQuickTest, theCommandPageSendsItsRequestAndItsSheetPicksAScanner) {
  const auto scanner = storedSorvik();
  const auto pellar = storedPellar();
  repository->setCurrentDevice(scanner);
  // Only the sorvik is connected, which puts it above the pellar in the sheet opened later.
  scanner->setConnectState(SlamConnectErrorState::connected);
  show("debug/DebugSlamGen2Page.qml");
  // The item is looked up anew on each pass, since it may not exist yet when the wait begins.
  ASSERT_TRUE(waitUntil([&] { return item("command_关机") && item("command_关机")->isVisible(); }));
  // The scanner's status view above the items.
  ASSERT_TRUE(
      waitUntil([&] { return item("commandStatus") && item("commandStatus")->isVisible(); }));
  EXPECT_FALSE(item("command_格式化SSD")->property("enabled").toBool());
  const auto from = sorvik.requests().size();
  tap("command_关机");
  ASSERT_TRUE(waitUntil([&] { return toastsShown.contains("Succeed!"); }, test::longWait));
  // The same request as in the controller's own test, here caused by a click on the drawn button.
  EXPECT_EQ(targetsOf(sorvik, "/sorvik/control_by_type", from),
            QStringList{"/sorvik/control_by_type?action_type=14&param=1"});
  // The root item exposes the page's controller as its "view" property, and the controller in turn
  // holds the status view. Going through properties tests the objects the QML is bound to.
  QObject* command = view->rootObject()->property("view").value<QObject*>();
  ASSERT_NE(command, nullptr);
  QObject* status = command->property("statusMain").value<QObject*>();
  ASSERT_NE(status, nullptr);
  // The status view exists before it has content; its sections fill in later, so they are waited
  // for.
  ASSERT_TRUE(
      waitUntil([&] { return !status->property("sections").toList().isEmpty(); }, test::longWait));
  // The status view from its top.
  item("statusMainSections")->setProperty("contentY", 0);
  screenshot("command");

  // "WIFI设置" (the second item; the heading above it has the same label) opens the scanner's
  // Wi-Fi settings in a dialog over the page, and their back arrow closes it.
  ASSERT_TRUE(QMetaObject::invokeMethod(command, "pressItem", Q_ARG(int, 1)));
  ASSERT_TRUE(
      waitUntil([&] { return item("wifiSettingsPage") && item("wifiSettingsPage")->isVisible(); }));
  // The settings page must work on the very device object the test selected, hence the comparison
  // of pointers.
  EXPECT_EQ(item("wifiSettingsPage")->property("device").value<QObject*>(), scanner.get());
  screenshot("command-wifi");
  tap("pageHeaderBack");
  ASSERT_TRUE(waitUntil([&] { return !item("commandWifiDialog")->isVisible(); }));

  tap("commandPick");
  // Two scanners were stored, so the sheet has two rows.
  ASSERT_TRUE(waitUntil([&] { return count(view->contentItem(), "sheetRow") == 2; }));
  screenshot("command-sheet");
  // Rows: the connected sorvik first, then the pellar.
  QQuickItem* list = item("deviceSheetList");
  ASSERT_NE(list, nullptr);
  auto* view2 = qobject_cast<QObject*>(view->rootObject()->property("view").value<QObject*>());
  ASSERT_NE(view2, nullptr);
  // Row 1 is the pellar, because the connected sorvik takes row 0. The pick goes through the
  // controller's method and not through a click on the row.
  QMetaObject::invokeMethod(view2, "pickDevice", Q_ARG(int, 1));
  EXPECT_EQ(repository->currentDevice(), pellar);
  // The pellar belongs to the first generation, for which the page offers no commands, so the
  // buttons have to disappear.
  ASSERT_TRUE(waitUntil([&] { return !item("command_关机")->isVisible(); }));
}

TEST_F(DiagnosticsQuickTest, theMenuAndItsPagesShowTheCurrentScannersState) {
  const auto pellar = storedPellar();
  repository->setCurrentDevice(pellar);
  show("debug/slam_debug/SlamDebug.qml");
  EXPECT_EQ(text("debugTitle"), "SLAM调试");
  // The two white-labelled buttons stand on a dark face, not on the style's light one: the
  // face just inside the left edge, half way down, is drawn dark.
  waitUntil([] { return false; }, 300ms);
  const QImage shot = view->grabWindow();
  for (const char* name : {"manageRtk", "manageJob"}) {
    QQuickItem* button = item(name);
    ASSERT_NE(button, nullptr) << name;
    // Three in from the left edge keeps the sample off the border, and away from a label in the
    // middle of the button.
    const QPointF inside = button->mapToScene(QPointF(3, button->height() / 2));
    // The grabbed picture is in device pixels while the scene is not: at a ratio of 2 the point
    // (3, 20) is pixel (6, 40).
    const QColor face = shot.pixelColor((inside * view->devicePixelRatio()).toPoint());
    // Lightness runs from 0 to 255, so below 128 is the darker half.
    EXPECT_LT(face.lightness(), 128) << name << " face " << face.name().toStdString();
  }
  screenshot("menu");
  tap("manageWork");
  EXPECT_TRUE(toastsShown.isEmpty());

  show("debug/slam_debug/SlamCalibration.qml");
  // The serial is the base fixture's, the same one storedPellar saves, so the page must be showing
  // the current device.
  EXPECT_EQ(text("calibSerial"), QString("设备SN: ") + serial);
  EXPECT_EQ(text("calibCloudVersion"), "云端标定版本: 无");
  screenshot("calibration");

  show("debug/slam_debug/TimeSettings.qml");
  // The pages run on a hand-driven clock, which stands still until the test moves it.
  pageTimers.advance(1s);
  tap("time_获取设备时间");
  // The zone comes from the scanner's answer and the network time from the stub in SetUp, so both
  // are exact.
  ASSERT_TRUE(waitUntil([&] { return text("time_SLAM时区GMT") == "GMT+8"; }, test::longWait));
  ASSERT_TRUE(waitUntil([&] { return text("time_网络时间") == "2026-12-16 06:00:00.125"; }));
  // The computer's own time zone differs between machines, so only its presence is checked.
  EXPECT_FALSE(text("time_手机时区GMT").isEmpty());
  screenshot("time");

  show("debug/slam_debug/CloudPointState.qml");
  EXPECT_EQ(text("transferStatus"), "传输状态:false");
  tap("transferOpen");
  // The line starts as false and turns to true some time after the tap, which is why it is polled
  // and not read once.
  ASSERT_TRUE(waitUntil([&] { return text("transferStatus") == "传输状态:true"; }, test::longWait));
  screenshot("transfer");

  show("debug/slam_debug/RecordPoint.qml");
  EXPECT_EQ(text("debugTitle"), "控制点");
  ASSERT_TRUE(waitUntil([&] { return item("recordPointTable") != nullptr; }));
  // The table alone does not show that the page asked the scanner. The emulator's log does, and it
  // may be read from the start because nothing earlier in this test looks at that list.
  ASSERT_TRUE(
      waitUntil([&] { return !targetsOf(emulator, "/slam/get_record_point_list").isEmpty(); },
                test::longWait));
  screenshot("control-point");

  show("debug/BatteryState.qml");
  // One stored scanner gives one card.
  EXPECT_EQ(count(view->contentItem(), "batteryCard"), 1);
  screenshot("battery");
}

TEST_F(DiagnosticsQuickTest, theMenusRtkDataButtonOpensTheDataPageOfTheFirstKnownScanner) {
  // The scanner is only stored, never made current, so the button has to find it in the store's
  // list.
  const auto pellar = storedPellar();
  show("debug/slam_debug/SlamDebug.qml");
  SlamRtkDataPages rtkPages(SlamRtkDataPagesDeps{.subscriptionOf = {}, .navigator = navigator});
  // Each show() builds a new engine, so the RTK pages have to be provided after it, and before the
  // tap that needs them.
  SlamRtkDataPages::provide(*view->engine(), rtkPages);
  const auto before = navigator.routes().size();
  tap("manageRtk");
  // Checked before the route is read, so that back() is the page just pushed.
  ASSERT_EQ(navigator.routes().size(), before + 1);
  const PageSpec& pushed = navigator.routes().back().page;
  EXPECT_EQ(pushed.page, SlamRtkDataPages::pageUrl());
  EXPECT_EQ(pushed.properties.value("device").value<QObject*>(), pellar.get());
}

TEST_F(DiagnosticsQuickTest, theControlPointPageWithoutAScannerShowsItsBarAndPollsNothing) {
  show("debug/slam_debug/RecordPoint.qml");
  // Nothing is stored in this test, so no scanner can be current. The pause that follows gives a
  // polling page time to give itself away in the log.
  const auto from = emulator.requests().size();
  QTest::qWait(300);
  EXPECT_EQ(text("debugTitle"), "控制点");
  EXPECT_EQ(item("recordPointTable"), nullptr);
  EXPECT_EQ(emulator.requests().size(), from);
}

TEST_F(DiagnosticsQuickTest, theTcpPageStreamsTheTypedHostAndTheCameraTestLogsItsCalls) {
  show("debug/SlamTcpPage.qml");
  // The first tap comes with the address field still empty and has to bring the prompt for an IP
  // address instead of a connection attempt.
  tap("tcpConnect");
  EXPECT_EQ(text("tcpSnackMessage"), "请输入IP地址");
  QQuickItem* field = item("tcpAddress");
  ASSERT_NE(field, nullptr);
  // The tap gives the field the focus; without it the key presses below would not reach it.
  tap("tcpAddress");
  for (const char key : std::string("127.0.0.1")) QTest::keyClick(view.get(), key);
  tap("tcpConnect");
  EXPECT_EQ(text("tcpSnackMessage"), "尝试连接127.0.0.1");
  // A payload sent before the client is connected would have nobody to receive it, so the
  // connection comes first.
  ASSERT_TRUE(waitUntil([&] { return client->isPointCloudConnected(); }, test::longWait));
  // Both points travel in a single payload, and the text expected for it is "data 1".
  const std::vector<payloads::XyzPoint> points{{1, 2, 3}, {4, 5, 6}};
  streaming.dataPorts().sendPayloads(DataPort::pointCloud,
                                     {payloads::toQByteArray(payloads::rawCloud(points))});
  ASSERT_TRUE(waitUntil([&] { return text("tcpReceived") == "data 1"; }, test::longWait));
  screenshot("tcp");
  // Destroying the page has to end the connection attempt as well; the client outlives the view,
  // so the wait below can check that.
  view.reset();
  ASSERT_TRUE(waitUntil([&] { return !client->isConnecting(); }));

  const auto pellar = storedPellar();
  repository->setCurrentDevice(pellar);
  // Set before the page opens, so the query from the tap finds the camera switched on and the
  // label ends in 打开.
  emulator.state().cameraOn = true;
  show("debug/TestCameraPage.qml");
  tap("cameraButton3");
  ASSERT_TRUE(
      waitUntil([&] { return text("cameraButton3") == "获取相机状态: 打开"; }, test::longWait));
  tap("cameraButton0");
  // Only the fixed beginning is compared, so the test does not pin the answer that follows it.
  ASSERT_TRUE(waitUntil([&] { return text("cameraButton0").startsWith("获取是否检测相机："); },
                        test::longWait));
  screenshot("camera");
}

// Arabic mirrors every diagnostics page with a back button: the button at the right pointing
// right, the bar's title or first control beside it to its left. English turns each back at
// once.
TEST_F(DiagnosticsQuickTest, arabicMirrorsThePagesAndEnglishTurnsThemBackAtOnce) {
  const auto pellar = storedPellar();
  repository->setCurrentDevice(pellar);
  // `back` and `beside` are object names in the page's QML, and `shot` is the base of the
  // screenshot's name, to which "-ar" is added.
  struct Page {
    const char* file;
    const char* back;
    const char* beside;
    const char* shot;
  };
  const Page pages[] = {
      {"debug/DebugPage.qml", "debugBack", "debugTitle", "entry"},
      {"debug/slam_debug/SlamDebug.qml", "debugBack", "debugTitle", "menu"},
      {"debug/DebugSlamGen2Page.qml", "commandBack", "commandPick", "command"},
      {"debug/SlamTcpPage.qml", "tcpBack", "tcpAddress", "tcp"},
      {"debug/BatteryState.qml", "debugBack", "debugTitle", "battery"},
  };
  test::AppLanguage language;
  for (const Page& page : pages) {
    // Names the page in each failure message, as all five go through the same checks.
    SCOPED_TRACE(page.file);
    // Arabic is chosen before the page loads, so it is built mirrored. The change to English
    // further down happens on the open page, so both ways into a direction are covered.
    ASSERT_TRUE(language.use("ar"));
    show(page.file);
    ASSERT_TRUE(waitUntil([&] { return item(page.back) && item(page.beside); }));
    // A value above 0.5 puts the button in the right half; in English it has to fall below 0.5
    // again.
    ASSERT_TRUE(waitUntil([&] { return test::across(*item(page.back)) > 0.5; }));
    EXPECT_LT(test::across(*item(page.beside)), test::across(*item(page.back)));
    screenshot(QString::fromLatin1(page.shot) + "-ar");
    // The picture must be taken before the language changes, because the same item is redrawn
    // afterwards.
    const QImage arabicArrow = test::shownOf(*item(page.back));
    ASSERT_TRUE(language.use("en"));
    EXPECT_TRUE(waitUntil([&] { return test::across(*item(page.back)) < 0.5; }));
    EXPECT_GT(test::across(*item(page.beside)), test::across(*item(page.back)));
    // The position alone would not show that the arrow itself has turned, so the two pictures are
    // compared as mirror images.
    EXPECT_TRUE(test::isMirrorImage(test::shownOf(*item(page.back)), arabicArrow));
  }
}

}  // namespace
}  // namespace veyrun

namespace veyrun {
namespace {

TEST(DiagnosticsCompositionTest, theShellsCompositionRegistersTheSixRoutesOnTheirPageFiles) {
  // Registrations are static and outlive a test, so they are cleared here against leftovers and
  // again at the end for whatever runs next.
  Routes::clearRegistrations();
  QtTimerSource timers;
  QQmlEngine engine;
  Navigator navigator;
  // Uses the process-wide instances, unlike the fixture above, which builds its own server manager
  // and client.
  SlamDataHelper hub(HttpServerManager::getInstance(), SlamCloudPointDataClient::getInstance(), {});
  DiagnosticsPages& pages =
      DiagnosticsPages::compose(navigator, *engine.rootContext(), timers, hub);
  // The pages must be reachable from the engine, and as the same object that compose returned.
  EXPECT_EQ(DiagnosticsPages::provided(engine), &pages);
  const std::vector<std::pair<QString, QString>> routes{
      {"/debug", "ui/debug/DebugPage.qml"},
      {"/testPage", "ui/login/TestPage.qml"},
      {"/slamTest", "ui/debug/DebugSlamGen2Page.qml"},
      {"/slamTcpCloud", "ui/debug/SlamTcpPage.qml"},
      {"/apiTest", "ui/debug/TestCameraPage.qml"},
      {"/batteryState", "ui/debug/BatteryState.qml"},
  };
  for (const auto& [name, file] : routes) {
    const auto route = Routes::route(name);
    ASSERT_TRUE(route.has_value()) << name.toStdString();
    // The route names a resource address, "/debug" giving qrc:/ui/debug/DebugPage.qml, while the
    // next check looks for the same path in the source tree. A renamed page file is caught even
    // though nothing here loads it.
    EXPECT_EQ(route->page.page.toString(), "qrc:/" + file) << name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(QString::fromUtf8(VEYRUN_SOURCE_DIR)).filePath(file)))
        << file.toStdString();
  }
  EXPECT_TRUE(navigator.pushNamed("/debug"));
  // Before the scanner services have started, the pages get no view and the shell goes on.
  QObject owner;
  // No fixture runs in this test, so the scanner services are absent. The entry page then gets
  // null, while the battery view is made without them.
  EXPECT_EQ(pages.debugPage(&owner), nullptr);
  EXPECT_NE(pages.batteryView(&owner), nullptr);
  Routes::clearRegistrations();
}

}  // namespace
}  // namespace veyrun
