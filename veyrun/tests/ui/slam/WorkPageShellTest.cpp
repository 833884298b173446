// The work page where it meets the rest of the shell, composed as main does it: the firmware
// list with its change log and its way back, the scanner's RTK module behind the status items,
// the RTK module's receiver behind the odometry warning, the stand-by page made anew on each
// visit, the catalogue's texts of a failed test shot, and the settings menu's Wi-Fi form. The
// quillon emulator, the receiver simulator and the viewer double stand in for the hardware.
#include <gtest/gtest.h>

#include <QFont>
#include <QTest>

#include "app/AppController.h"
#include "app/Messages.h"
#include "kavo/rtk/core/Command.h"
#include "kavo/rtk/device/KavoReceiverFeed.h"
#include "kavo/rtk/device/KavoRepository.h"
#include "slam/firmware/FirmwareTool.h"
#include "slam/src/rtk/RtkManager.h"
#include "slam/src/rtk/SlamRtkDevice.h"
#include "ui/capture/CaptureController.h"
#include "ui/dev_upgrade/SlamFirmwarePages.h"
#include "ui/settings/SettingsPageComposition.h"
#include "ui/slam/StandbyPageState.h"
#include "ui/slam/WorkPageWorld.h"
#include "ui/slam/control/SlamPageController.h"
#include "ui/slam/control/StandByController.h"
#include "utils/AppInstance.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/overlay/ToastService.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;

// A GGA sentence of the receiver with its fix quality and satellites in use.
QString ggaSentence(int quality, int satellites) {
  return kavo::toRtkCmd(kavo::Command{.name = QStringLiteral("$GPGGA"),
                                      .body = kavo::fieldsOf(
                                          {"065638.00", "2233.16980787", "N", "11354.15179804", "E",
                                           QString::number(quality), QString::number(satellites),
                                           "1.1", "22.6301", "M", "-3.8591", "M", ""})},
                        false) +
         QStringLiteral("\r\n");
}

class WorkPageShellTest : public test::WorkPageWorld {
 protected:
  WorkScreensLinks links() override { return {.receiver = &receiverFeed}; }
  void composeMore(Navigator& navigator, QQmlContext& context) override {
    composeFirmwarePages(ControllerRegistry::instance(), context, layerTimers, keepAwake);
    composeSettingsShell(navigator, context, layerTimers, rtk,
                         [this]() -> CloudEnginManager& { return *engine; });
  }

  [[nodiscard]] StandByController* standBy() const {
    return qobject_cast<StandByController*>(
        ControllerRegistry::instance().find(QString::fromLatin1(StandByController::registryName)));
  }
  [[nodiscard]] CaptureController* capture() const {
    return qobject_cast<CaptureController*>(
        ControllerRegistry::instance().find(QString::fromLatin1(CaptureController::registryName)));
  }
  // A finger's drag upwards across the item.
  void dragUp(QQuickItem& item) {
    const QPoint start = item.mapToScene(QPointF(item.width() / 2, item.height() * 0.9)).toPoint();
    QTest::mousePress(view.get(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 8; ++step) {
      QTest::mouseMove(view.get(), start - QPoint(0, step * int(item.height() * 0.1)), 10);
    }
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, start - QPoint(0, int(item.height() * 0.8)),
                        10);
  }
  // The clock syncs the stand-by page ran: a write, or a read that found the clock right.
  [[nodiscard]] int clockSyncRequests() const {
    return requestsTo("/slam/sync_time") + requestsTo("/slam/get_sys_time");
  }

  // The RTK module's receiver as main hands it to the work screens.
  kavo::KavoReceiverFeed receiverFeed = kavo::KavoReceiverFeed::ofInstalledRepository();
};

TEST_F(WorkPageShellTest, theFirmwareListShowsALongChangeLogToItsEndAndLeadsBack) {
  FirmwareTool* tool = SlamFirmwareRepo::instance().tool(SlamFirmwareType::quillon);
  ASSERT_NE(tool, nullptr) << "the known quillon has a firmware family";
  QStringList lines;
  for (int line = 1; line <= 200; ++line) lines << QStringLiteral("line %1 of the notes").arg(line);
  SoftwareVersion release;
  release.version = 300;
  release.versionStr = QStringLiteral("V3.0.0");
  // With a link the change log opens without the online check; nothing downloads it here.
  release.fileUrl = QStringLiteral("http://127.0.0.1:9/quillon_ota.bin");
  release.content = lines.join(QLatin1Char('\n'));
  tool->setVersion(release);

  const auto before = navigator->routes().size();
  navigator->pushNamed(QStringLiteral("/slamFirmware"));
  ASSERT_TRUE(waitUntil([&] { return shown("firmwareCard_QUILLON") != nullptr; }, test::shortWait));
  tap("firmwareCard_QUILLON");
  ASSERT_TRUE(waitUntil([&] { return shown("changeLogBox") != nullptr; }, test::shortWait));
  EXPECT_EQ(text("changeLogTitle"), "Change Log");
  EXPECT_EQ(shown("changeLogTitle")->property("font").value<QFont>().weight(), 700);
  EXPECT_EQ(text("changeLogText"), release.content.value_or(QString()));
  QQuickItem* box = shown("changeLogBox");
  const qreal w = UiDimens::provided(*root->engine())->property("w").toReal();
  EXPECT_LE(box->height(), 300 * w + 0.5);
  EXPECT_GE(box->height(), 50 * w - 0.5);
  ASSERT_GT(box->property("contentHeight").toReal(), box->height()) << "200 lines overflow";
  EXPECT_NE(shown("changeLogScrollBar"), nullptr);
  screenshot("change-log-top");

  // Dragging the text up brings the last line into the box.
  for (int drag = 0; drag < 100 && !box->property("atYEnd").toBool(); ++drag) {
    dragUp(*box);
    waitUntil([&] { return !box->property("moving").toBool(); }, 2s);
  }
  ASSERT_TRUE(box->property("atYEnd").toBool());
  EXPECT_GT(box->property("contentY").toReal(), 0);
  screenshot("change-log-end");
  tap("dialogConfirm");
  ASSERT_TRUE(waitUntil([&] { return shown("changeLogBox") == nullptr; }, test::shortWait));

  // The title bar leads back, as the desktop has no back key.
  tap("pageHeaderBack");
  ASSERT_TRUE(waitUntil([&] { return navigator->routes().size() == before; }, test::shortWait));
  EXPECT_EQ(shown("slamFirmwarePage"), nullptr);
}

TEST_F(WorkPageShellTest, theStatusItemsShowTheFixOfTheScannersRtkModule) {
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitUntil([&] { return text("rtkFixName") == "No data"; }, test::shortWait));
  EXPECT_EQ(text("rtkSatellites"), "--");
  EXPECT_FALSE(slamPage->page().gnss() && slamPage->page().gnss()->quality);

  // What the scanner datagram link decodes into the current scanner's module.
  RtkModule* module = rtk.getRtkModule(SlamRtkDevice(*device));
  ASSERT_NE(module, nullptr);
  module->addRtkData(ggaSentence(4, 12));
  ASSERT_TRUE(waitUntil([&] { return text("rtkFixName") == "Fixed"; }, test::shortWait));
  EXPECT_EQ(text("rtkSatellites"), "12");
  ASSERT_TRUE(slamPage->page().gnss());
  EXPECT_EQ(slamPage->page().gnss()->quality, kavo::GpsState::fixedSolution);
  EXPECT_EQ(slamPage->page().gnss()->sats, 12);
  screenshot("rtk-fixed");
  module->addRtkData(ggaSentence(5, 9));
  ASSERT_TRUE(waitUntil([&] { return text("rtkSatellites") == "9"; }, test::shortWait));
  EXPECT_EQ(text("rtkFixName"), "Float");
}

TEST_F(WorkPageShellTest, theOdometryWarningHearsTheModulesReceiver) {
  QtTimerSource receiverTimers;
  kavo::KavoRepository receivers(kavo::KavoRepositoryDeps{.timers = receiverTimers});
  const AppInstance<kavo::KavoRepository>::Scope installed(receivers);
  // The simulated receiver reports a differential fix every second: no reset, no exception.
  kavo::KavoDevice& receiver = receivers.newTestDevice();
  static_cast<void>(receiver.connect());
  ASSERT_TRUE(waitUntil([&] { return receivers.state() == kavo::ConnectState::connected; },
                        test::shortWait));

  openPage();
  ASSERT_FALSE(HasFatalFailure());
  // The first reading is where the count starts; the scanner then moves 20 m sideways.
  fake.script("posXMilli", 1000);
  fake.script("posYMilli", 0);
  ASSERT_TRUE(
      waitUntil([&] { return !fake.callsOf("apiGetCurrentPos").isEmpty(); }, test::shortWait));
  waitUntil([] { return false; }, 1200ms);
  fake.script("posXMilli", 21000);
  ASSERT_TRUE(waitUntil([&] { return shown("waringPill") != nullptr; }, test::longWait));
  EXPECT_TRUE(text("waringTitle").contains("20.00 m")) << text("waringTitle").toStdString();
  screenshot("odometry-warning");

  // Without the receiver's connection the warning goes.
  static_cast<void>(receiver.disconnect());
  ASSERT_TRUE(waitUntil([&] { return shown("waringPill") == nullptr; }, test::longWait));
}

TEST_F(WorkPageShellTest, everyVisitOfTheStandbyPageSyncsTheClockAndWatchesForTheJob) {
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitUntil([&] { return requestsTo("/slam/sync_time") == 1; }, test::shortWait));
  ASSERT_TRUE(waitUntil([&] { return standBy() && standBy()->isTimerRunning(); }, test::shortWait));
  const int firstVisit = clockSyncRequests();

  startJobOnScanner(0);
  scanner->state().advanceJob(30);
  ASSERT_TRUE(follow([&] { return shown("slamWorkingPage") != nullptr; }));
  EXPECT_EQ(standBy(), nullptr) << "the stand-by page's controller goes with it";

  // The job ends on the scanner; nothing reached the viewer, so the stand-by page comes back.
  scanner->state().workStatus = 0;
  ASSERT_TRUE(follow([&] { return shown("standbyPage") != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return clockSyncRequests() > firstVisit; }, test::shortWait));
  ASSERT_TRUE(waitUntil([&] { return standBy() && standBy()->isTimerRunning(); }, test::shortWait));
  EXPECT_TRUE(standBy()->isConnected());
}

TEST_F(WorkPageShellTest, aRefusedTestShotIsToldInTheLanguageOfTheApp) {
  auto* app = qobject_cast<AppController*>(
      ControllerRegistry::instance().find(QString::fromLatin1(AppController::registryName)));
  ASSERT_NE(app, nullptr);
  app->setLocale(SupportedLocale{"de", ""});
  ASSERT_TRUE(waitUntil(
      [] {
        return Messages::text("operationFailed", "Operation failed!") == "Vorgang fehlgeschlagen!";
      },
      5s));
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(waitUntil([&] { return capture() != nullptr; }, test::shortWait));
  // A second shot while the first asks for the cameras is refused.
  capture()->toCapture();
  capture()->toCapture();
  ASSERT_TRUE(
      waitUntil([&] { return ToastService::instance().toastText() == "Vorgang fehlgeschlagen!"; },
                test::shortWait))
      << ToastService::instance().toastText().toStdString();
}

TEST_F(WorkPageShellTest, theSettingsMenusWifiPageIsTheScannersWifiForm) {
  openPage();
  ASSERT_FALSE(HasFatalFailure());
  QMetaObject::invokeMethod(shown("slamPage"), "openSettingsMenu");
  ASSERT_TRUE(waitUntil([&] { return shown("slamSettingsMenu") != nullptr; }, test::shortWait));
  tap("settingsRail2");
  ASSERT_TRUE(waitUntil([&] { return shown("wifiConfigForm") != nullptr; }, test::shortWait));
  EXPECT_NE(shown("wifiCountryRow"), nullptr);
  EXPECT_NE(shown("wifiBandRow"), nullptr);
  EXPECT_EQ(text("wifiHint"),
            "Please select the country code and Wi-Fi frequency band of your current SLAM "
            "device.");
  screenshot("settings-wifi-form");
  // The computer is not on the scanner's access point: nothing was read, and Save says so.
  tap("wifiSave");
  ASSERT_TRUE(waitUntil(
      [&] { return ToastService::instance().toastText() == "Please connect to SLAM's Wi-Fi"; },
      test::shortWait))
      << ToastService::instance().toastText().toStdString();
}

}  // namespace
}  // namespace veyrun
