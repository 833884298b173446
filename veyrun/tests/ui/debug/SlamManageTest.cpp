// The debug menu's manage block and camera-error checks on the real repository and store.
#include "DiagnosticsFixture.h"
#include "route/Routes.h"
#include "ui/debug/slam_debug/CameraErrorChecks.h"
#include "ui/debug/slam_debug/SlamManageController.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// Puts the manage controller on the fixture's real repository, store and navigator, with a stub
// page behind "/slam" so that opening the work page can be seen in the navigator's routes. The
// overlay is replaced by a counter.
class SlamManageTest : public test::DiagnosticsFixture {
 protected:
  void SetUp() override {
    test::DiagnosticsFixture::SetUp();
    // Registrations are static and outlive a fixture, so they are cleared here and again in
    // TearDown.
    Routes::clearRegistrations();
    Routes::registerArgumentPage(QStringLiteral("/slam"),
                                 [](const QVariant&) -> std::optional<PageSpec> {
                                   return PageSpec{QUrl(QStringLiteral("qrc:/test/Work.qml")), {}};
                                 });
    // The two page openers stay empty, so a test in this class must not reach a path that calls
    // them.
    manage = std::make_unique<SlamManageController>(
        SlamManageDeps{.repository = *repository,
                       .toasts = toastService,
                       .navigator = navigator,
                       .preferences = prefs,
                       .showFloatingStatus = [this] { ++overlays; },
                       .openRtkData = {},
                       .openJobConfig = {}});
  }
  void TearDown() override {
    // The controller refers to the base fixture's repository, toasts and navigator, so it is
    // destroyed before them.
    manage.reset();
    Routes::clearRegistrations();
    test::DiagnosticsFixture::TearDown();
  }

  std::unique_ptr<SlamManageController> manage;
  int overlays = 0;
};

TEST_F(SlamManageTest, addingTheSampleTwiceStoresItOnceAndShowsTheOverlayEachTime) {
  EXPECT_TRUE(manage->sampleText().startsWith("pellar_00089;90817263;wpa2;PELLAR220400089;0"));
  await(manage->addSampleDevice());
  await(manage->addSampleDevice());
  ASSERT_TRUE(waitUntil([&] { return store->deviceList().size() == 1; }));
  // The store may still be writing when the first device shows up; the pause gives a wrongly added
  // second one time to appear.
  QTest::qWait(200);
  EXPECT_EQ(store->deviceList().size(), 1);
  EXPECT_EQ(store->deviceList().first()->sn, "PELLAR220400089");
  EXPECT_EQ(overlays, 2);
  // The password comes from its setting.
  prefs.setText("Slam.defaultApPassword", "other-pass");
  // Section 1 is the field between the first and second semicolons, where the default text has
  // "90817263".
  EXPECT_EQ(manage->sampleText().section(u';', 1, 1), "other-pass");
}

// Four of the actions must stay silent and only the fifth may toast, so the empty checks come
// before directWork.
TEST_F(SlamManageTest, withNoKnownScannerOnlyDirectWorkReactsWithItsToast) {
  manage->standBy();
  manage->connectOnly();
  manage->rtkData();
  manage->jobConfig();
  EXPECT_TRUE(toastsShown.isEmpty());
  EXPECT_TRUE(navigator.routes().empty());
  manage->directWork();
  EXPECT_EQ(toastsShown, QStringList{"请先添加设备"});
  EXPECT_TRUE(navigator.routes().empty());
}

TEST_F(SlamManageTest, directWorkOpensTheWorkPageMarkedWorkingThenMakesItCurrent) {
  const auto first = storedPellar();
  // A second stored scanner makes the choice visible: directWork has to take the first one.
  storedSorvik();
  std::optional<bool> currentAtPush;
  // Records the state at the very moment of the push. The optional tells "never pushed", which is
  // empty, from "pushed while not yet current", which is false; checking after directWork returns
  // could not show this order.
  QObject::connect(&navigator, &Navigator::pushed,
                   [&] { currentAtPush = repository->currentDevice() == first; });
  manage->directWork();
  ASSERT_EQ(navigator.routes().size(), 1U);
  EXPECT_EQ(currentAtPush, std::optional<bool>(false));
  EXPECT_EQ(first->state, DeviceState::Working);
  EXPECT_TRUE(first->isConnected());
  EXPECT_EQ(repository->currentDevice(), first);
}

TEST_F(SlamManageTest, standByAndConnectOpenTheWorkPageWithoutChangingTheCurrentScanner) {
  const auto first = storedPellar();
  manage->standBy();
  EXPECT_EQ(first->state, DeviceState::StandBy);
  manage->connectOnly();
  EXPECT_TRUE(first->isConnected());
  // One route for each call, so connecting opens a page of its own on top of the stand-by one.
  EXPECT_EQ(navigator.routes().size(), 2U);
  EXPECT_EQ(repository->currentDevice(), nullptr);
}

TEST_F(SlamManageTest, theCameraChecksAreFalseWithoutAScannerAndReadTheErrorStatusWithOne) {
  // The same checks object serves before and after a scanner becomes current, so it has to look
  // the scanner up at each call.
  auto checks = cameraErrorChecks(*repository);
  EXPECT_FALSE(await(checks.detect()));
  EXPECT_TRUE(await(checks.errors()).isEmpty());
  const auto pellar = storedPellar();
  repository->setCurrentDevice(pellar);
  const auto from = emulator.requests().size();
  const bool detected = await(checks.detect());
  EXPECT_GE(targetsOf(emulator, "/slam/get_error_status", from).size(), 1U);
  // The two checks are compared with each other, so this holds whichever error status the emulator
  // reports.
  EXPECT_EQ(detected, !await(checks.errors()).isEmpty());
}

}  // namespace
}  // namespace veyrun

namespace veyrun {
namespace {

TEST_F(SlamManageTest, aScannerReportingACameraFaultShowsTheIndicatorWithItsText) {
  const auto pellar = storedPellar();
  // Camera 1's success bit clear: its initialisation failed.
  script("/slam/get_error_status", ok(QJsonObject{{"statusCode1", 0},
                                                  {"statusCode2", 6},
                                                  {"statusCode3", 0x600},
                                                  {"statusCode4", 0xEF},
                                                  {"statusCode5", 0},
                                                  {"devStatus", "ok"}}));
  test::ManualTimerSource pollTimers;
  // Polls through a manual timer source, so the test decides when the next check happens.
  ErrorStateController indicator("相机异常", cameraErrorChecks(*repository), dialogs, pollTimers);
  indicator.start();
  // Real time passes for any check made at the start to finish, while the poll timer stays where
  // it is.
  QTest::qWait(200);
  // Hidden while no scanner is current.
  EXPECT_FALSE(indicator.isShown());
  repository->setCurrentDevice(pellar);
  // One interval triggers the next check, but its request still travels in real time, hence the
  // wait below.
  pollTimers.advance(ErrorStateController::pollInterval);
  ASSERT_TRUE(waitUntil([&] { return indicator.isShown(); }, test::longWait));
  // The list must hold this text alone, so the other scripted codes may not add errors of their
  // own.
  EXPECT_EQ(indicator.errors(), QStringList{"Fail to initialize camera 1 of 3"});
}

}  // namespace
}  // namespace veyrun
