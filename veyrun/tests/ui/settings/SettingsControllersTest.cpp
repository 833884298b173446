// The settings screens' controllers against the scanner emulators of both generations, the real
// device table and store, the dialog queue and the test's clock.
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "SettingsFixture.h"
#include "app/Global.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"
#include "route/Routes.h"
#include "slam/controllers/PellarController.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "slam/helper/PushClient.h"
#include "support/TestGlobal.h"
#include "ui/settings/AreaCodeController.h"
#include "ui/settings/PointCloudSettingsController.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsPageComposition.h"
#include "ui/settings/WifiConfigController.h"
#include "ui/settings/camera/CameraSettingsController.h"
#include "ui/settings/camera/ExposureTable.h"
#include "ui/settings/camera/PellarCameraController.h"
#include "ui/settings/camera/SorvikCameraController.h"
#include "utils/AppInstance.h"
#include "widgets/NumberStepController.h"
#include "widgets/dialog/QtTimerSource.h"
#include "widgets/intl_input_phone_number/src/widgets/CountrySearchListModel.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using Entry = RegularSettingsController::Entry;
using test::await;
using test::waitUntil;

// One call of entriesFor with the list it must return. The keys are compared in order, so a row
// that moves in the list fails as well as one that is missing.
struct EntriesRow {
  const char* name;
  SlamDeviceType model;
  bool onPellarWifi;
  bool connected;
  QStringList keys;
};

// Needs no fixture, because entriesFor is a static function of its three arguments and touches
// neither a scanner nor a store.
class EntriesTest : public ::testing::TestWithParam<EntriesRow> {};

// The entries are turned into their keys first, so a failure prints readable names in place of
// enum numbers.
TEST_P(EntriesTest, listsTheModelsEntriesTopToBottom) {
  QStringList keys;
  for (const Entry entry : RegularSettingsController::entriesFor(
           GetParam().model, GetParam().onPellarWifi, GetParam().connected)) {
    keys << RegularSettingsController::entryKey(entry);
  }
  EXPECT_EQ(keys, GetParam().keys);
}

// The rows differ from each other in few arguments, so each shows one rule. Off its Wi-Fi the
// pellar loses camera but keeps wifi, and a disconnected scanner loses firmware. The sorvik lists
// both camera and wifi, and an unknown model keeps only the entries that need no knowledge of it.
INSTANTIATE_TEST_SUITE_P(
    Models, EntriesTest,
    ::testing::Values(
        EntriesRow{"pellarOnItsWifi",
                   SlamDeviceType::pellar,
                   true,
                   true,
                   {"name", "camera", "wifi", "pointCloud", "firmware"}},
        EntriesRow{"pellarElsewhere",
                   SlamDeviceType::pellar,
                   false,
                   true,
                   {"name", "wifi", "pointCloud", "firmware"}},
        EntriesRow{"pellarDisconnected",
                   SlamDeviceType::pellar,
                   true,
                   false,
                   {"name", "camera", "wifi", "pointCloud"}},
        EntriesRow{"quillon",
                   SlamDeviceType::quillon,
                   false,
                   true,
                   {"name", "rtk", "camera", "countryCode", "format", "pointCloud", "firmware"}},
        // A second-generation scanner shows no first-generation row on a pellar network.
        EntriesRow{"quillonOnPellarWifi",
                   SlamDeviceType::quillon,
                   true,
                   false,
                   {"name", "rtk", "camera", "countryCode", "format", "pointCloud"}},
        EntriesRow{"tormund",
                   SlamDeviceType::tormund,
                   false,
                   true,
                   {"name", "camera", "countryCode", "format", "pointCloud", "firmware"}},
        EntriesRow{"sorvik",
                   SlamDeviceType::sorvik,
                   true,
                   true,
                   {"name", "camera", "wifi", "format", "pointCloud", "firmware"}},
        EntriesRow{"unknown", SlamDeviceType::unknown, true, false, {"name", "pointCloud"}},
        EntriesRow{"unknownConnected",
                   SlamDeviceType::unknown,
                   false,
                   true,
                   {"name", "pointCloud", "firmware"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The error is the text shown to the operator, and an empty string stands for an accepted name.
struct NameRow {
  const char* name;
  QString text;
  const char* error;
};

class NameRuleTest : public ::testing::TestWithParam<NameRow> {};

// The length is the QString's size, which counts UTF-16 units and not visible characters.
TEST_P(NameRuleTest, countsUtf16Units) {
  EXPECT_EQ(RegularSettingsController::nameError(GetParam().text), GetParam().error);
}

// The rows stand on both sides of each limit: 1 and 2 units, then 20 and 21. The empty name has a
// message of its own, so it must be recognised before the length rule. The markup row shows that
// angle brackets are ordinary characters.
INSTANTIATE_TEST_SUITE_P(
    Lengths, NameRuleTest,
    ::testing::Values(NameRow{"empty", QString(), "The device name can't be empty"},
                      NameRow{"one", QStringLiteral("a"),
                              "Length of the device's alias name should be 2 ~20"},
                      NameRow{"two", QStringLiteral("ab"), ""},
                      NameRow{"twenty", QString(20, QLatin1Char('x')), ""},
                      NameRow{"twentyOne", QString(21, QLatin1Char('x')),
                              "Length of the device's alias name should be 2 ~20"},
                      // One character outside the BMP is two units.
                      NameRow{"astral", QString::fromUtf8("\xF0\x9F\x98\x80"), ""},
                      NameRow{"markup", QStringLiteral("<b>x</b>"), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The table is not symmetric. Codes 0 and 255 both read as "Off", but "Off" is written back as 0,
// so a scanner that reports 255 gets 0 when that text is picked again.
TEST(ExposureTableTest, codesTextsAndPositions) {
  const std::vector<std::pair<qint64, QString>> rows{{0, "Off"},   {1, "50Hz"}, {2, "60Hz"},
                                                     {255, "Off"}, {3, ""},     {-1, ""}};
  // Codes outside the table, such as 3 and -1, give an empty text and not an error. The pages show
  // that as nothing selected.
  for (const auto& [code, text] : rows) EXPECT_EQ(getExposureValue(code), text) << code;
  EXPECT_EQ(tempList(), (QStringList{"Off", "50Hz", "60Hz"}));
  EXPECT_EQ(exposureCodeOf("Off"), 0);
  EXPECT_EQ(exposureCodeOf("60Hz"), 2);
  // Nothing selected: no code at all, never -1.
  EXPECT_EQ(exposureCodeOf(""), std::nullopt);
  // A text that is not in the list has no code either, so no caller can send a made-up number.
  EXPECT_EQ(exposureCodeOf("70Hz"), std::nullopt);
}

// Common ground for the tests of the general settings. The fixture's clock moves only when a test
// advances it, while the emulator answers in real time. Hence the mix of timers.advance for delays
// and waitUntil for answers.
class RegularSettingsTest : public test::SettingsFixture {
 protected:
  // onInit starts the screen's work, as opening the page does. The caller owns the controller, and
  // resetting the pointer is how a test closes the screen.
  std::unique_ptr<RegularSettingsController> open(SlamDevicePtr device, bool lead = false) {
    auto made = std::make_unique<RegularSettingsController>(deps(), *device, lead);
    made->onInit();
    return made;
  }
  // The first-generation camera page, opened through the general settings' camera flow.
  CameraSettingsController* openPellarCamera(RegularSettingsController& settings) {
    // Awaiting the flow is enough to know whether it opened a page: cameraPage is null if it was
    // refused. The page's own load goes on afterwards, hence the second wait.
    await(settings.pressSetCameraParams());
    auto* page = qobject_cast<CameraSettingsController*>(settings.cameraPage());
    // The function returns a value, so it can use only non-fatal checks. Callers must test the
    // pointer before they use it.
    EXPECT_NE(page, nullptr);
    if (page) {
      EXPECT_TRUE(waitUntil([&] { return page->isLoaded(); }, test::longWait));
    }
    return page;
  }
  void confirmDialog() {
    // The list keeps dialogs that have been confirmed, so this wait helps only with the first
    // dialog of a test. A later one must be up before the call, as it is once
    // handleSetCameraStatus has been awaited.
    ASSERT_TRUE(waitUntil([&] { return !layer.shown.empty(); }, test::longWait));
    layer.top().confirm();
  }
};

// The registration is bound to the screen's lifetime. Each block opens one model and closes it at
// the brace, so the check after the brace sees the registry without that screen.
TEST_F(RegularSettingsTest, theModelsCameraControllerIsRegisteredWhileTheScreenLives) {
  auto pellar = pellarDevice();
  {
    auto settings = open(pellar);
    EXPECT_NE(controllers.find(PellarCameraController::registryName), nullptr);
    // The other generation's controller must be absent too, because other code finds the camera
    // controller by its registered name.
    EXPECT_EQ(controllers.find(SorvikCameraController::registryName), nullptr);
  }
  EXPECT_EQ(controllers.find(PellarCameraController::registryName), nullptr);

  auto gen2 = sorvikDevice();
  {
    auto settings = open(gen2);
    EXPECT_NE(controllers.find(SorvikCameraController::registryName), nullptr);
    EXPECT_EQ(controllers.find(PellarCameraController::registryName), nullptr);
    EXPECT_EQ(settings->entryKeys(),
              (QStringList{"name", "camera", "wifi", "format", "pointCloud", "firmware"}));
  }
  EXPECT_EQ(controllers.find(SorvikCameraController::registryName), nullptr);
}

TEST_F(RegularSettingsTest, thePellarCameraRowFollowsTheRegisteredController) {
  // The network is joined before the screen opens, because the camera row depends on it.
  joinWifi("pellar_00089");
  auto device = pellarDevice();
  auto settings = open(device);
  EXPECT_TRUE(settings->showPellarCamera());
  // The text comes from the first camera read, which starts when the screen opens and needs time
  // to be answered.
  ASSERT_TRUE(
      waitUntil([&] { return settings->cameraValueText() == "2 seconds"; }, test::longWait));

  // The state is changed at the scanner and read through the registered controller, not through
  // the screen. The row's text follows, which shows that both work on the same object.
  emulator.state().cameraOn = false;
  auto* camera =
      qobject_cast<PellarCameraController*>(controllers.find(PellarCameraController::registryName));
  ASSERT_NE(camera, nullptr);
  EXPECT_FALSE(await(camera->getCameraStatus()));
  EXPECT_EQ(settings->cameraValueText(), "OFF");

  // The same device and the same screen, only the network has changed: the row is decided anew at
  // each call.
  joinWifi("HomeNet");
  EXPECT_FALSE(settings->showPellarCamera());
}

TEST_F(RegularSettingsTest, anAbsentVersionIsAskedEveryThreeSecondsUntilTheScreenCloses) {
  // Each attempt ends in a connection reset, and the sticky reply keeps doing so. The version thus
  // stays absent for the whole test and the repeat never has a reason to stop.
  auto never = emulator::ScriptedReply::doing(emulator::ScriptedReply::Action::reset);
  never.sticky = true;
  emulator.script().add("/slam/get_version", never);
  auto device = pellarDevice(false);
  // Guards the premise: with a version already known, the screen would have nothing to ask for.
  ASSERT_FALSE(device->version());
  const auto asked = [&] { return pathsOf(emulator).count("/slam/get_version"); };
  // A round of attempts has ended once no request has come for a while.
  const auto roundEnded = [&] {
    // One round may hold several attempts, so the tests count by rounds. They compare with the
    // count at the end of the last round and not with a fixed number.
    return waitUntil([&] { return asked() > 0; }, test::longWait) && quiet(emulator);
  };
  auto settings = open(device);
  ASSERT_TRUE(roundEnded());
  const auto first = asked();
  // Nothing more before the 3 s have passed.
  timers.advance(2900ms);
  // Lets a request that was wrongly started reach the emulator, so that the unchanged count means
  // something.
  settle();
  EXPECT_EQ(asked(), first);
  // 2900 and 100 ms make the full 3 s, and now the next round must start.
  timers.advance(100ms);
  ASSERT_TRUE(waitUntil([&] { return asked() > first; }, test::longWait));
  ASSERT_TRUE(roundEnded());
  const auto second = asked();
  timers.advance(3000ms);
  ASSERT_TRUE(waitUntil([&] { return asked() > second; }, test::longWait));
  ASSERT_TRUE(roundEnded());
  // Closing the screen must stop the repeat. The 10 s that follow would have held three more
  // rounds, and the count stays where it was.
  settings.reset();
  settle();
  const auto atClose = asked();
  timers.advance(10000ms);
  settle();
  EXPECT_EQ(asked(), atClose);
}

// The dot shows only if the latest release is higher than the device's version. An equal version
// or an unknown release shows none.
TEST_F(RegularSettingsTest, theFirmwareDotComparesTheFamilysLatestRelease) {
  auto device = pellarDevice();
  ASSERT_TRUE(device->version());
  auto settings = open(device);
  // The release is changed while the screen stays open, so showUpdateDot must compare at each call
  // and not keep an earlier result.
  firmware.latest = *device->version() + 1;
  EXPECT_TRUE(settings->showUpdateDot());
  firmware.latest = *device->version();
  EXPECT_FALSE(settings->showUpdateDot());
  firmware.latest.reset();
  EXPECT_FALSE(settings->showUpdateDot());
  // The release is asked for by the scanner's family, so a second-generation release can't light
  // the dot of a pellar.
  EXPECT_EQ(firmware.asked.back(), SlamDeviceType::pellar);
}

TEST_F(RegularSettingsTest, theWifiLeadOpensTheWifiPageAfter300ms) {
  auto settings = open(pellarDevice(), true);
  // The delay is checked from both sides: at 299 ms no page is open, and one millisecond more
  // opens it.
  timers.advance(299ms);
  EXPECT_EQ(settings->subPage(), "");
  timers.advance(1ms);
  EXPECT_EQ(settings->subPage(), "wifi");
  settings->back();
  EXPECT_EQ(settings->subPage(), "");
}

// The alias belongs to the app. A rename writes one row in the device table and sends nothing to
// the scanner.
TEST_F(RegularSettingsTest, aValidNameIsStoredInTheDeviceTableOnly) {
  auto device = pellarDevice();
  auto settings = open(device);
  settings->pressName();
  EXPECT_TRUE(settings->renameOpen());
  // One unit is below the minimum of two, so the dialog stays open with its error.
  settings->confirmRename("x");
  EXPECT_TRUE(settings->renameOpen());
  EXPECT_EQ(settings->renameError(), "Length of the device's alias name should be 2 ~20");
  // The request count is taken just before the accepted rename and compared at the end. That
  // proves the rename caused no request, while those from opening the screen don't matter.
  const auto before = emulator.requests().size();
  settings->confirmRename("<b>Lab</b>");
  EXPECT_FALSE(settings->renameOpen());
  // The dialog closes at once but the table is written asynchronously, so the new name is waited
  // for. The angle brackets must come back unchanged.
  ASSERT_TRUE(waitUntil([&] { return settings->nameText() == "<b>Lab</b>"; }, test::longWait));
  const auto rows = await(database.findAllDevice());
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 1);
  EXPECT_EQ(rows->front().value("name").toString(), "<b>Lab</b>");
  EXPECT_EQ(emulator.requests().size(), before);
}

// Two separate refusals, each with its own toast and without a page. The first depends on the
// connection, the second on the work status at the scanner.
TEST_F(RegularSettingsTest, theCameraFlowRefusesADisconnectedOrWorkingScanner) {
  auto disconnected = pellarDevice(false);
  auto settings = open(disconnected);
  await(settings->pressSetCameraParams());
  EXPECT_EQ(overlay.toastText(), "No connected device");
  EXPECT_EQ(settings->cameraPage(), nullptr);

  // The first screen is closed before the device's state changes, so that the second one starts
  // from the connected state and nothing of the first is left running.
  settings.reset();
  disconnected->setConnectState(SlamConnectErrorState::connected);
  settle();
  emulator.state().workStatus = 2;
  settings = open(disconnected);
  await(settings->pressSetCameraParams());
  EXPECT_EQ(overlay.toastText(), "The camera parameters cannot be modified at work.");
  EXPECT_EQ(settings->cameraPage(), nullptr);
}

// The order of the two writes matters: the scanner must first allow work without a camera. If it
// refuses that, the camera has to stay on.
TEST_F(RegularSettingsTest, turningOffStopsWhenWorkWithoutCameraIsRefused) {
  auto settings = open(pellarDevice());
  auto* page = openPellarCamera(*settings);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isCameraOn());
  // Scripted after the page has loaded, so only the write meets the refusal.
  script("/slam/set_optional_settings", refused("no"));
  forget(emulator);

  // The await ends once the dialog is up, not when the writes are done. The dialog is therefore
  // confirmed afterwards, and the outcome is seen in the toast and the overlay.
  await(page->handleSetCameraStatus(false));
  ASSERT_NO_FATAL_FAILURE(confirmDialog());
  ASSERT_TRUE(toastShows("Operation failed!"));
  ASSERT_TRUE(waitUntil([&] { return !overlay.busy(); }, test::longWait));
  // The second write was never sent, and both the emulator and the page still have the camera on.
  EXPECT_FALSE(pathsOf(emulator).contains("/slam/set_camera_status"));
  EXPECT_TRUE(pathsOf(emulator).contains("/slam/set_optional_settings"));
  EXPECT_TRUE(emulator.state().cameraOn);
  EXPECT_TRUE(page->isCameraOn());
}

// The two directions are mirror images. Off writes workWithoutCamera=1 and then the camera status.
// On writes the camera status and only then clears the setting. A failure between the two writes
// thus never leaves the camera off while work without it is forbidden.
TEST_F(RegularSettingsTest, turningOffAllowsWorkWithoutCameraFirstAndTurningOnClearsItLast) {
  auto settings = open(pellarDevice());
  auto* page = openPellarCamera(*settings);
  ASSERT_NE(page, nullptr);
  forget(emulator);

  await(page->handleSetCameraStatus(false));
  EXPECT_EQ(layer.shown.back().type, DialogType::setCameraOnToOff);
  ASSERT_NO_FATAL_FAILURE(confirmDialog());
  ASSERT_TRUE(waitUntil([&] { return !page->isCameraOn() && !overlay.busy(); }, test::longWait));
  QStringList writes;
  // Only the writes are collected, with their whole targets, because the page may read the status
  // in between and those reads don't belong to the order under test.
  for (const auto& request : requestsOf(emulator)) {
    if (request.path().startsWith("/slam/set_")) writes << QString::fromUtf8(request.target);
  }
  ASSERT_EQ(writes.size(), 2);
  EXPECT_TRUE(writes[0].startsWith("/slam/set_optional_settings")) << writes[0].toStdString();
  EXPECT_TRUE(writes[0].contains("workWithoutCamera=1"));
  EXPECT_EQ(writes[1], "/slam/set_camera_status?status=false");
  EXPECT_EQ(emulator.state().optionalSettings.value("workWithoutCamera").toInt(), 1);
  // The camera content stays as it was at load.
  EXPECT_TRUE(page->showCameraContent());
  // The camera content stays visible while its stepper is locked, so showing the content and
  // allowing changes are two separate states.
  EXPECT_FALSE(page->stepper()->enabled());

  // On again, refused at its first step: work-without-camera stays on.
  script("/slam/set_camera_status", refused("no"));
  forget(emulator);
  await(page->handleSetCameraStatus(true));
  EXPECT_EQ(layer.shown.back().type, DialogType::setCameraOffToOn);
  ASSERT_NO_FATAL_FAILURE(confirmDialog());
  ASSERT_TRUE(toastShows("Operation failed!"));
  ASSERT_TRUE(waitUntil([&] { return !overlay.busy(); }, test::longWait));
  // The refused status write comes first in this direction, so the optional settings must not have
  // been touched.
  EXPECT_FALSE(pathsOf(emulator).contains("/slam/set_optional_settings"));
  EXPECT_FALSE(page->isCameraOn());
}

// Each step restarts the 500 ms debounce. From 2.0, three steps of 0.5 make 3.5. The last step
// comes at 300 ms, so nothing is sent up to 799 ms, and at 800 ms one request carries the final
// value.
TEST_F(RegularSettingsTest, aBurstOfStepsSendsOneIntervalAfterTheDebounce) {
  auto settings = open(pellarDevice());
  auto* page = openPellarCamera(*settings);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->stepper()->enabled());
  EXPECT_EQ(page->stepper()->text(), "2.0");
  // Forgets the requests of the load, so that the counts below hold only what the steps send.
  forget(emulator);
  page->stepper()->plus();
  page->stepper()->plus();
  timers.advance(300ms);
  page->stepper()->plus();
  timers.advance(499ms);
  EXPECT_TRUE(targetsOf(emulator, "/slam/set_take_photo_interval").isEmpty());
  timers.advance(1ms);
  // originState is the last value the scanner has accepted, so waiting for it also waits for the
  // answer to the write.
  ASSERT_TRUE(waitUntil([&] { return page->originState().photoInterval == 3.5; }, test::longWait));
  EXPECT_EQ(targetsOf(emulator, "/slam/set_take_photo_interval"),
            QStringList{"/slam/set_take_photo_interval?interval=3.5"});

  // Away and back within the debounce: nothing is sent.
  forget(emulator);
  page->stepper()->plus();
  // One step up and one down end at 3.5 again, which equals the stored value. The debounce then
  // has nothing to send.
  page->stepper()->minus();
  timers.advance(500ms);
  settle();
  EXPECT_TRUE(targetsOf(emulator, "/slam/set_take_photo_interval").isEmpty());

  // A refused write shows the stored interval again.
  script("/slam/set_take_photo_interval", refused("no"));
  // The step shows 4.0 until the refusal comes, and then the stepper goes back to the 3.5 that the
  // scanner still has.
  page->stepper()->plus();
  timers.advance(500ms);
  ASSERT_TRUE(toastShows("Failed to set photo interval."));
  ASSERT_TRUE(waitUntil([&] { return page->stepper()->text() == "3.5"; }, test::longWait));
}

// What the scanner reports, and the text that the stepper must show for it.
struct ReadIntervalRow {
  double reported;
  const char* shown;
};

TEST_F(RegularSettingsTest, anIntervalOffTheRangeOrGridIsShownOnIt) {
  // The range is 0.5 to 5.0 in steps of 0.5. A reported 7 is cut to 5.0 and 0.3 is raised to 0.5.
  // The value 2.3 goes to its nearest step, 2.5, and 4.5 is on the grid already and stays.
  for (const auto& row : {ReadIntervalRow{7, "5.0"}, ReadIntervalRow{0.3, "0.5"},
                          ReadIntervalRow{2.3, "2.5"}, ReadIntervalRow{4.5, "4.5"}}) {
    emulator.state().photoInterval = row.reported;
    auto settings = open(pellarDevice());
    auto* page = openPellarCamera(*settings);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->stepper()->text(), row.shown) << row.reported;
    // Each row needs a fresh read. The screen is closed and the registry emptied, so that the next
    // round makes a new controller and does not find the values of the last one.
    settings.reset();
    controllers.clear();
  }
}

TEST_F(RegularSettingsTest, antiFlickerCodesWithoutTextWriteNothingAndOffWritesZero) {
  // Code 3 has no text in the exposure table, so the page shows an empty choice and confirming it
  // has no code to send.
  emulator.state().exposure = 3;
  auto settings = open(pellarDevice());
  auto* page = openPellarCamera(*settings);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->showExposure());
  EXPECT_EQ(page->exposureText(), "");
  forget(emulator);
  page->pickExposure(page->exposureText());
  settle();
  EXPECT_TRUE(targetsOf(emulator, "/slam/set_cam_exposure_param").isEmpty());

  settings.reset();
  controllers.clear();
  emulator.state().exposure = 255;
  settings = open(pellarDevice());
  page = openPellarCamera(*settings);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->exposureText(), "Off");
  // 255 is shown as "Off", whose code is 0. Picking the text already shown still writes, because
  // the stored 255 is not 0, and after it the scanner holds 0.
  page->pickExposure(page->exposureText());
  ASSERT_TRUE(waitUntil([&] { return page->originState().exposureFreq == 0; }, test::longWait));
  EXPECT_EQ(targetsOf(emulator, "/slam/set_cam_exposure_param"),
            QStringList{"/slam/set_cam_exposure_param?param=0"});
  EXPECT_EQ(emulator.state().exposure, 0);
}

// cameraFault is what the scanner's status says, and reported is what the page must make of it.
// They differ only where an old version has its camera off.
struct PellarFaultRow {
  const char* name;
  qint64 version;
  bool cameraOn;
  bool cameraFault;
  bool reported;
};

// Takes the helpers of the general settings tests and adds the rows. The emulator's state is set
// in the test body, before the screen opens and reads it.
class PellarFaultTest : public RegularSettingsTest,
                        public ::testing::WithParamInterface<PellarFaultRow> {};

// Up to version 1445 a camera that is switched off also looks like a faulty one, so the fault is
// dropped there. From 1446 on it counts in either state.
TEST_P(PellarFaultTest, oldVersionsWithTheCameraOffReportNoFault) {
  emulator.state().firmwareVersion = GetParam().version;
  emulator.state().cameraOn = GetParam().cameraOn;
  // Bit 0 of the second code is camera 1's success.
  script("/slam/get_error_status", ok(QJsonObject{{"statusCode1", 0},
                                                  {"statusCode2", GetParam().cameraFault ? 6 : 7},
                                                  {"statusCode3", 0x600},
                                                  {"statusCode4", 0xEF},
                                                  {"statusCode5", 0},
                                                  {"devStatus", "ok"}}));
  auto settings = open(pellarDevice());
  auto* page = openPellarCamera(*settings);
  ASSERT_NE(page, nullptr);
  // The awaited result and the two page properties must agree, since the notice and the locks are
  // driven by the same finding.
  EXPECT_EQ(await(page->detectCameraError()), GetParam().reported);
  EXPECT_EQ(page->cameraHasError(), GetParam().reported);
  EXPECT_EQ(page->showNotice(), GetParam().reported);
  if (GetParam().reported) {
    // A fault locks each control that would write to the camera, and the notice gives the reason.
    EXPECT_FALSE(page->canPickExposure());
    EXPECT_FALSE(page->stepper()->enabled());
    EXPECT_EQ(page->noticeText(),
              "The camera is abnormal, the parameters cannot be modified temporarily.");
    EXPECT_FALSE(await(page->cameraErrors()).isEmpty());
  }
}

// 1445 and 1446 stand on both sides of the version limit with the camera off. The third row shows
// that an old version with its camera on does report, and the last that a status of 7, with bit 0
// set, is no fault.
INSTANTIATE_TEST_SUITE_P(
    Versions, PellarFaultTest,
    ::testing::Values(PellarFaultRow{"v1445CameraOff", 1445, false, true, false},
                      PellarFaultRow{"v1446CameraOff", 1446, false, true, true},
                      PellarFaultRow{"v1445CameraOn", 1445, true, true, true},
                      PellarFaultRow{"v1464NoFault", 1464, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The same helpers, used with a second-generation scanner. Its requests go to the sorvik emulator,
// so the script and request helpers are given that one.
class SorvikSettingsTest : public RegularSettingsTest {};

TEST_F(SorvikSettingsTest, switchingTheOpticalCameraOffWritesItAndReadsItBack) {
  auto device = sorvikDevice();
  auto settings = open(device);
  await(settings->pressSetCameraParams());
  auto* camera = qobject_cast<SorvikCameraController*>(settings->sorvikCameraObject());
  ASSERT_NE(camera, nullptr);
  // The switches are filled by the first read. Without this wait the test would act on a camera
  // whose state is not known yet.
  ASSERT_TRUE(waitUntil([&] { return camera->isOpticalOn(); }, test::longWait));
  EXPECT_TRUE(camera->showOptical());
  forget(sorvik);

  await(camera->setCameraConfigByType(CameraType::optical, CameraControlType::open, 0));
  // One request names the camera, the kind of change and the value: optical is 4, open is 1, and 0
  // switches it off.
  EXPECT_EQ(targetsOf(sorvik, "/sorvik/set_camera_configs"),
            QStringList{"/sorvik/set_camera_configs?camType=4&controlType=1&param=0"});
  EXPECT_EQ(overlay.toastText(), "Succeed!");
  EXPECT_FALSE(camera->isOpticalOn());
  // The colour camera must keep its state, since the write named only the optical one.
  EXPECT_TRUE(camera->isColorOn());
  EXPECT_FALSE(overlay.busy());

  camera->pickExposure(1, "50Hz");
  ASSERT_TRUE(waitUntil([&] { return camera->colorExposureText() == "50Hz"; }, test::longWait));
  // The last request is compared, because the list still holds the earlier switch-off. The colour
  // camera is 2 here, and "50Hz" is sent as its code 1.
  EXPECT_EQ(targetsOf(sorvik, "/sorvik/set_camera_configs").last(),
            "/sorvik/set_camera_configs?camType=2&controlType=6&param=1");
}

// Two ways to leave the camera unchanged: the app refuses before it sends anything, or the scanner
// refuses the write. The toast tells them apart.
TEST_F(SorvikSettingsTest, aWorkingScannerOrARefusalChangesNothing) {
  auto device = sorvikDevice();
  auto settings = open(device);
  auto* camera =
      qobject_cast<SorvikCameraController*>(controllers.find(SorvikCameraController::registryName));
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(waitUntil([&] { return camera->isColorOn(); }, test::longWait));

  // The state is set on the device object itself, so the check uses what the app already knows.
  // The empty request list proves that the scanner was not even asked.
  device->state = DeviceState::Working;
  forget(sorvik);
  await(camera->setCameraConfigByType(CameraType::color, CameraControlType::open, 0));
  EXPECT_EQ(overlay.toastText(), "The camera parameters cannot be modified at work.");
  EXPECT_TRUE(requestsOf(sorvik).empty());

  device->state = DeviceState::StandBy;
  // Scripted only now, after the first half, which must not reach the emulator at all.
  scriptOn(sorvik, "/sorvik/set_camera_configs", refused("no"));
  await(camera->setCameraConfigByType(CameraType::color, CameraControlType::open, 0));
  EXPECT_EQ(overlay.toastText(), "Operation failed!");
  EXPECT_TRUE(camera->isColorOn());
  EXPECT_FALSE(overlay.busy());
}

// Two reads are out at once and their answers arrive in reverse order. The later question must
// win, whichever answer comes last.
TEST_F(SorvikSettingsTest, anOlderCameraAnswerNeverPutsTheSwitchBack) {
  auto device = sorvikDevice();
  auto settings = open(device);
  auto* camera =
      qobject_cast<SorvikCameraController*>(controllers.find(SorvikCameraController::registryName));
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(waitUntil([&] { return camera->isColorOn(); }, test::longWait));
  // The reads of the opening must not take the scripted answers.
  ASSERT_TRUE(quiet(sorvik));
  // The first read is slow and reports the colour camera on; the second, quick one off.
  auto slow = emulator::ScriptedReply::withEnvelope(ok(sorvik.state().camera));
  slow.delay = 600ms;
  sorvik.script().add("/sorvik/get_camera_info", slow);
  QJsonObject off = sorvik.state().camera;
  off.insert("corCamOpen", 0);
  scriptOn(sorvik, "/sorvik/get_camera_info", ok(off), false);
  camera->refresh();
  // Lets the first read reach the emulator before the second is sent. The scripted answers are
  // handed out in order, so this is what gives the slow one to the first read.
  settle();
  camera->refresh();
  ASSERT_TRUE(waitUntil([&] { return !camera->isColorOn(); }, test::longWait));
  // The condition is never true, so this is simply a pause that keeps the event loop running. Its
  // 900 ms outlast the 600 ms delay, so the old answer has arrived by the time of the last check.
  waitUntil([] { return false; }, 900ms);
  EXPECT_FALSE(camera->isColorOn());
}

// A field that should be a number comes as the text "off". The answer is not half applied: the
// switch and the exposure text both keep the values from the good read before it.
TEST_F(SorvikSettingsTest, aMistypedCameraAnswerKeepsTheLastValues) {
  auto device = sorvikDevice();
  auto settings = open(device);
  auto* camera =
      qobject_cast<SorvikCameraController*>(controllers.find(SorvikCameraController::registryName));
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(waitUntil([&] { return camera->isOpticalOn(); }, test::longWait));
  QJsonObject broken = sorvik.state().camera;
  broken.insert("optCamOpen", "off");
  // The false makes this answer good for one read only, so later reads get the emulator's normal
  // state again.
  scriptOn(sorvik, "/sorvik/get_camera_info", ok(broken), false);
  await(camera->getCameraStatus());
  EXPECT_TRUE(camera->isOpticalOn());
  EXPECT_EQ(camera->opticalExposureText(), "60Hz");
}

// The format request only starts the work. Whether it succeeded is judged by reading the storage
// until little of it is used: 12 is still too much and 3 is accepted.
TEST_F(SorvikSettingsTest, aFormatIsVerifiedByStorageReadsThreeSecondsApart) {
  auto device = sorvikDevice();
  auto settings = open(device);
  scriptOn(sorvik, "/sorvik/format_storage", ok(1));
  // Free and used space always add up to the same total, so the used part is the only thing that
  // differs between the reads.
  const auto ssd = [](int used) {
    return ok(
        QJsonObject{{"total_space", 976762}, {"free_space", 976762 - used}, {"used_space", used}});
  };
  // Three single answers in order. The two with 12 make the check go on, and the third ends it.
  scriptOn(sorvik, "/sorvik/get_ssd_info", ssd(12), false);
  scriptOn(sorvik, "/sorvik/get_ssd_info", ssd(12), false);
  scriptOn(sorvik, "/sorvik/get_ssd_info", ssd(3), false);
  forget(sorvik);

  settings->pressFormat();
  ASSERT_NO_FATAL_FAILURE(confirmDialog());
  EXPECT_EQ(layer.shown.back().type, DialogType::formatSsdWarn);
  const auto reads = [&] { return pathsOf(sorvik).count("/sorvik/get_ssd_info"); };
  // The first read comes without any advance of the clock. Only the repeats wait for their 3 s.
  ASSERT_TRUE(waitUntil([&] { return reads() == 1; }, test::longWait));
  EXPECT_TRUE(overlay.busy());
  ASSERT_TRUE(waitUntil(
      [&] {
        // The clock is moved inside the polled condition, because the next timer is set only once
        // the last answer has arrived. One big advance beforehand would fire no more than one
        // step.
        timers.advance(3000ms);
        return toastsShown.contains("Succeed!");
      },
      test::longWait))
      << reads();
  // Three reads and one format: the wait repeats the check and never the format itself.
  EXPECT_EQ(reads(), 3);
  EXPECT_FALSE(overlay.busy());
  EXPECT_EQ(pathsOf(sorvik).count("/sorvik/format_storage"), 1);
}

// Two failures with different texts. If the storage never empties, the check gives up after its
// sixth read. If the format is refused, no read is made at all.
TEST_F(SorvikSettingsTest, sixFullReadsOrARefusedFormatFail) {
  auto device = sorvikDevice();
  auto settings = open(device);
  scriptOn(sorvik, "/sorvik/format_storage", ok(1));
  // This answer is sticky, so each read finds 10 in use, which still counts as full.
  scriptOn(sorvik, "/sorvik/get_ssd_info",
           ok(QJsonObject{{"total_space", 976762}, {"free_space", 0}, {"used_space", 10}}));
  forget(sorvik);
  const auto reads = [&] { return pathsOf(sorvik).count("/sorvik/get_ssd_info"); };
  settings->pressFormat();
  ASSERT_NO_FATAL_FAILURE(confirmDialog());
  ASSERT_TRUE(waitUntil(
      [&] {
        timers.advance(3000ms);
        return toastsShown.contains("Operation failed!");
      },
      test::longWait))
      << reads();
  EXPECT_FALSE(overlay.busy());
  // More than three intervals pass after the failure, and the count stays at six, so the check has
  // really ended.
  timers.advance(10000ms);
  settle();
  EXPECT_EQ(reads(), 6);

  // The earlier answer is sticky and would still be given first, so the path is cleared before the
  // refusing answer is added.
  sorvik.script().clear("/sorvik/format_storage");
  scriptOn(sorvik, "/sorvik/format_storage", ok(0));
  forget(sorvik);
  // Takes away the toast of the first half, so that the text read below is a new one. formatSsd is
  // called directly here, which skips the confirming dialog.
  overlay.hideToast();
  await(settings->formatSsd());
  EXPECT_EQ(overlay.toastText(), "Format SSD Operation failed!");
  EXPECT_EQ(reads(), 0);
  EXPECT_FALSE(overlay.busy());
}

// Adds a viewer engine over the fake library, whose recorded calls show what the page asked of it.
class PointCloudSettingsTest : public RegularSettingsTest {
 protected:
  void SetUp() override {
    RegularSettingsTest::SetUp();
    // The settings' dependencies take the viewer from this pointer, so it must be set before a
    // test opens a screen.
    viewer = &engine;
  }
  void TearDown() override {
    // The publishing flag is static. Without this reset, a test that turned it on would leave it
    // on for the next test in the same process.
    PushClient::setPublishing(false);
    RegularSettingsTest::TearDown();
  }
  // The page, opened from the general settings as the operator does.
  PointCloudSettingsController* openPage(RegularSettingsController& settings) {
    settings.pressPointCloud();
    return qobject_cast<PointCloudSettingsController*>(settings.pointCloudPage());
  }
  void tapAfter(PointCloudSettingsController& page, qint64 ms) {
    // The page measures the pauses between taps with the fixture's nowMs and not with the timers,
    // so the tap is timed exactly and no real time passes.
    nowMs += ms;
    page.onTap();
  }

  testing::FakeViewer fake{FAKE_RAVLO_UI_PATH};
  CloudEnginManager engine{
      {.libraryPath = FAKE_RAVLO_UI_PATH, .cacheFolder = folders.path("viewer-cache")}, prefs};
};

// The level goes two ways at once: as a cache size to the viewer and as text to the preferences.
// Level 4 becomes 128 and level 1 becomes 32, and the last one set is the one stored.
TEST_F(PointCloudSettingsTest, theSliderSetsTheViewersRenderCacheAndStoresTheLevel) {
  auto settings = open(pellarDevice(false));
  auto* page = openPage(*settings);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(settings->subPage(), "pointCloud");
  // Nothing stored and the viewer's 64 MB: Normal.
  EXPECT_EQ(page->renderLevel(), 2);
  page->setRenderLevel(4.0);
  page->setRenderLevel(1.0);
  EXPECT_EQ(fake.callsOf("apiSetRenderCacheSize"),
            (QStringList{"apiSetRenderCacheSize 128", "apiSetRenderCacheSize 32"}));
  EXPECT_EQ(prefs.text(CloudEnginManager::renderLevelKey), "1");
  EXPECT_EQ(page->renderLevel(), 1);

  page->setGlobalPreviewEnabled(false);
  EXPECT_FALSE(page->globalPreviewEnabled());
  EXPECT_EQ(engine.isGlobalPreviewEnabled().value_or(true), false);
  EXPECT_EQ(prefs.text(CloudEnginManager::globalPreviewKey), "false");
  // Going back drops the page, and opening it again makes a new one. The disabled preview must
  // therefore have been kept outside the page.
  settings->back();
  EXPECT_EQ(settings->pointCloudPage(), nullptr);
  page = openPage(*settings);
  EXPECT_FALSE(page->globalPreviewEnabled());
}

// A row without a stored level makes the page derive it from the viewer's cache size.
struct LevelRow {
  const char* name;
  std::optional<const char*> stored;
  std::int64_t cacheSize;
  int shown;
};

class PointCloudLevelTest : public PointCloudSettingsTest,
                            public ::testing::WithParamInterface<LevelRow> {};

TEST_P(PointCloudLevelTest, aLevelOffTheSliderIsShownAtItsNearestEnd) {
  // Both sources are prepared before the page opens, since the level is worked out then.
  if (GetParam().stored) prefs.setText(CloudEnginManager::renderLevelKey, *GetParam().stored);
  fake.script("renderCacheSize", GetParam().cacheSize);
  auto settings = open(pellarDevice(false));
  auto* page = openPage(*settings);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->renderLevel(), GetParam().shown);
}

// The slider runs from 1 to 4, so a stored 0 is shown as 1 and a stored 9 as 4. The cache sizes
// 320 and 16 end at 4 and 1 in the same way. In the first row the stored 3 wins over a cache of
// 64, which alone would give level 2.
INSTANTIATE_TEST_SUITE_P(Rows, PointCloudLevelTest,
                         ::testing::Values(LevelRow{"storedThree", "3", 64, 3},
                                           LevelRow{"storedZero", "0", 64, 1},
                                           LevelRow{"storedNine", "9", 64, 4},
                                           LevelRow{"largeCache", std::nullopt, 320, 4},
                                           LevelRow{"smallCache", std::nullopt, 16, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Five taps, each less than 500 ms after the one before, toggle the hidden row. A pause of 500 ms
// or more starts the count again.
TEST_F(PointCloudSettingsTest, fiveQuickTapsToggleThePublishRowAndItsPreference) {
  EXPECT_FALSE(PushClient::isPublishing());
  auto settings = open(pellarDevice(false));
  auto* page = openPage(*settings);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isShowPointCloud());
  EXPECT_FALSE(page->cloudPreviewEnabled());
  EXPECT_EQ(page->cloudPreviewLabel(), "Cloud Preview(Experimental)");

  // Four quick taps, a pause of 500 ms, one tap: the count starts again.
  for (int tap = 0; tap < 4; ++tap) tapAfter(*page, 100);
  // The fifth tap comes exactly 500 ms after the fourth, which is already too late.
  tapAfter(*page, 500);
  EXPECT_FALSE(page->isShowPointCloud());
  // That tap counts as the first of five.
  for (int tap = 0; tap < 3; ++tap) tapAfter(*page, 499);
  // One tap after the pause and three more make four, so the row is still hidden. The next tap,
  // again 499 ms later, is the fifth.
  EXPECT_FALSE(page->isShowPointCloud());
  tapAfter(*page, 499);
  EXPECT_TRUE(page->isShowPointCloud());
  EXPECT_EQ(prefs.text(PointCloudSettingsController::showPointCloudKey), "true");

  page->onChanged(true);
  EXPECT_TRUE(PushClient::isPublishing());
  // Ten quick taps: hidden and shown again; hiding leaves the flag as it is.
  for (int tap = 0; tap < 5; ++tap) tapAfter(*page, 10);
  // Hiding the row is only a matter of display, so the publishing flag set above must survive it.
  EXPECT_FALSE(page->isShowPointCloud());
  EXPECT_TRUE(PushClient::isPublishing());
  for (int tap = 0; tap < 5; ++tap) tapAfter(*page, 10);
  EXPECT_TRUE(page->isShowPointCloud());

  // The same preference file opened again, as after a restart.
  Preferences reopened(folders.path("prefs.ini"));
  // Read through a second Preferences object on the same file, so the value must really have been
  // written and not just held in memory.
  EXPECT_EQ(reopened.text(PointCloudSettingsController::showPointCloudKey), "true");
  PointCloudSettingsController again(engine, reopened, [this] { return nowMs; });
  again.onInit();
  EXPECT_TRUE(again.isShowPointCloud());
  EXPECT_TRUE(again.cloudPreviewEnabled());
}

// Runs the composition that the app uses, with a bare QML engine and no window. The tests look at
// the routes and at the objects provided to the engine, and no page is loaded.
class SettingsRouteTest : public test::SettingsFixture {
 protected:
  void SetUp() override {
    test::SettingsFixture::SetUp();
    // The routes are static, so they are cleared before the composition registers its own, and
    // again in TearDown.
    Routes::clearRegistrations();
    composeSettingsShell(
        navigator, *engine.rootContext(), pageTimers, rtk, [this]() -> CloudEnginManager& {
          if (!appViewer) {
            // The viewer is made on first use and then reused, so a test that never needs it does
            // not load the library.
            appViewer.emplace(ViewerSettings{.libraryPath = FAKE_RAVLO_UI_PATH,
                                             .cacheFolder = folders.path("viewer-cache")},
                              prefs);
          }
          return *appViewer;
        });
  }
  void TearDown() override {
    Routes::clearRegistrations();
    test::SettingsFixture::TearDown();
  }
  // The run's timers that the composed settings pages run on.
  QtTimerSource pageTimers;
  QQmlEngine engine;
  std::optional<CloudEnginManager> appViewer;
};

TEST_F(SettingsRouteTest, theAppsCompositionOpensTheGeneralSettingsOfAScannerOnly) {
  auto device = pellarDevice(false);
  const auto routesBefore = navigator.routes().size();
  // One new route must appear, and it must carry the very same device object and not only a route
  // of the right name.
  Routes::toSettingsPage(navigator, QVariant::fromValue<QObject*>(device.get()), true);
  ASSERT_EQ(navigator.routes().size(), routesBefore + 1);
  const PageSpec& page = navigator.routes().back().page;
  EXPECT_EQ(page.page, QUrl("qrc:/ui/settings/RegularSettings.qml"));
  EXPECT_EQ(page.properties.value("device").value<QObject*>(), device.get());
  EXPECT_EQ(page.properties.value("shouldLeadWifi"), QVariant(true));
  EXPECT_NE(SettingsPage::provided(engine), nullptr);

  // Only the boolean true leads on to the Wi-Fi settings.
  QVariantMap text = Routes::settingsArgument(QVariant::fromValue<QObject*>(device.get()), false);
  // A QVariant holding the text "true" would convert to the boolean true. The route must look at
  // the type and not at the conversion, so the property becomes false.
  text.insert("shouldLeadWifi", "true");
  ASSERT_TRUE(navigator.pushNamed("/settings", text));
  EXPECT_EQ(navigator.routes().back().page.properties.value("shouldLeadWifi"), QVariant(false));

  // Without a scanner nothing opens, and the one error line says why.
  const auto sizeBefore = navigator.routes().size();
  // The argument has the flag but no device. The push reports failure and the route list stays as
  // it was, so the caller can tell that nothing opened.
  EXPECT_FALSE(navigator.pushNamed("/settings", QVariantMap{{"shouldLeadWifi", true}}));
  EXPECT_EQ(navigator.routes().size(), sizeBefore);
  EXPECT_TRUE(waitUntil([&] { return appLog().filter("wrong argument for /settings").size() == 1; },
                        test::longWait));
}

// The app's run state the Wi-Fi forms look up: the global state in Chinese, the dialog queue
// and toasts; the connection controller is installed by the test. Taken out again at the end.
struct InstalledFormServices {
  InstalledFormServices(const test::TempFolders& folders, OvDialog& dialogs, ToastService& toasts)
      : dialogScope(dialogs), toastScope(toasts) {
    // The scopes above are already in place when the body runs, so the dialog queue and the toasts
    // can be looked up as soon as the global state is.
    Global::install(std::make_unique<Global>(test::globalDeps(folders, secrets)));
    Global::instance().setLocale(SupportedLocale{QStringLiteral("zh"), QStringLiteral("CN")});
  }
  // Uninstalls in the body, before the members go. The connection controller is taken out here
  // although the test put it in, so a test that ends early leaves nothing behind either.
  ~InstalledFormServices() {
    ConnectionController::install(nullptr);
    Global::install(nullptr);
  }
  // A copy would uninstall the same services a second time, so copying is ruled out.
  InstalledFormServices(const InstalledFormServices&) = delete;
  InstalledFormServices& operator=(const InstalledFormServices&) = delete;

  // Declared first and so destroyed last, after the global state that was built on it has been
  // uninstalled.
  std::map<QString, QString> secrets;
  AppInstance<OvDialog>::Scope dialogScope;
  AppInstance<ToastService>::Scope toastScope;
};

TEST_F(SettingsRouteTest, theAppsCompositionMakesTheWifiFormsOverTheInstalledConnection) {
  // Declared before the owner object below, so the owner is destroyed while the services are still
  // installed.
  const InstalledFormServices installed(folders, dialogs, overlay);
  auto* pages = SettingsPage::provided(engine);
  ASSERT_NE(pages, nullptr);
  auto device = pellarDevice();
  QObject owner;
  // No connection controller yet: no form, and the page keeps its empty shell.
  EXPECT_EQ(pages->wifiConfig(device.get(), &owner), nullptr);

  // The answer and the network name are prepared before the form is made, because the form reads
  // the scanner's Wi-Fi as it opens, and only on the scanner's own network.
  scriptOn(emulator, "/slam/get_wifi_status",
           ok(QJsonObject{{"countryCode", "CN"}, {"wifiMode", 1}}));
  wifiState.name = QStringLiteral("PELLAR_0089");
  ConnectionController::install(
      std::make_unique<ConnectionController>(wifiState, [](Receiver&) {}));
  auto* form = qobject_cast<WifiConfigController*>(pages->wifiConfig(device.get(), &owner));
  ASSERT_NE(form, nullptr);
  // The country arrives with the scripted answer, so its text shows that the read has finished.
  // The band can then be checked at once: wifiMode 1 is shown as "5G".
  ASSERT_TRUE(waitUntil([&] { return form->countryText() == "CN"; }, test::longWait));
  EXPECT_EQ(form->bandText(), "5G");
  EXPECT_NE(qobject_cast<AreaCodeController*>(pages->areaCode(device.get(), &owner)), nullptr);
  // The picker follows the app's language.
  auto* list = qobject_cast<CountrySearchListModel*>(pages->countryPicker(form, &owner));
  ASSERT_NE(list, nullptr);
  // The row is looked up by the country code, which is the same in each language. The name it
  // gives must be the Chinese one, as the services above set the locale to zh_CN.
  EXPECT_EQ(list->data(list->index(list->rowOf("JP")), CountrySearchListModel::NameRole).toString(),
            QString::fromUtf8("日本"));
  // The band warning goes to the app's dialog queue.
  form->pickCountry("US");
  form->chooseBand(true);
  form->save();
  // Saving does not write straight away here. It first asks through the dialog queue, and the type
  // of the dialog shows which warning was raised.
  ASSERT_TRUE(waitUntil([&] { return !layer.shown.empty(); }, test::longWait));
  EXPECT_EQ(layer.shown.back().type, DialogType::setWifiWarn);
}

}  // namespace
}  // namespace veyrun
