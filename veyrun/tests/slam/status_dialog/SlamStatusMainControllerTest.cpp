// The second-generation status dialog and its main status view against the scanner emulator
// of each model, on the shell's manual timers.
#include <gtest/gtest.h>

#include "common/webdav/ApacheDav.h"
#include "slam/controllers/SlamSeries2nd.h"
#include "slam/status_dialog/MotorSpeedControl.h"
#include "slam/status_dialog/SlamGen2StatusController.h"
#include "slam/status_dialog/SlamStatusDialogs.h"
#include "slam/status_dialog/SlamStatusMainController.h"
#include "slam/status_dialog/StatusWorld.h"
#include "widgets/slam/SorvikBatteryStateController.h"

namespace veyrun::work {
namespace {

using namespace std::chrono_literals;
using emulator::ScannerModel;
using test::rowValue;

// Fixes each battery field except the safety word, so a difference between two cases can come from
// that mask alone.
QJsonObject batteryWith(qint64 safety) {
  return {{"app_version", 3},        {"sn", "BAT0001"},
          {"cycle_count", 42},       {"temperature", 305},
          {"voltage", 16250},        {"battery_vol_1", 4060},
          {"battery_vol_2", 4070},   {"battery_vol_3", 4050},
          {"current", 1500},         {"rsoc", 87},
          {"remain_capacity", 5200}, {"full_charge_capacity", 6000},
          {"safety_status", safety}, {"other_status", 0},
          {"power_status", 0}};
}

// Flattens the view's rows to their states in row order, so index 0 is the first row. A row
// without a "state" key gives an empty string, which fails the comparisons instead of shortening
// the list.
QStringList rowStates(const SorvikBatteryStateController& view) {
  QStringList states;
  for (const QVariant& row : view.rows()) states << row.toMap().value("state").toString();
  return states;
}

// The world owns the device, and views made by openMain() work on that device by reference. A
// Gen2World must therefore outlive its views; the tests get this by declaring it first, since
// locals are destroyed in reverse order.
struct Gen2World {
  explicit Gen2World(ScannerModel model, QString serial,
                     std::optional<WebDavSettings> webDav = std::nullopt)
      : world(model, std::move(serial), std::move(webDav)) {}
  // Holds for second-generation models alone: the cast gives null for any other device class and
  // is dereferenced unchecked.
  SlamSeries2nd& device() { return *qobject_cast<SlamSeries2nd*>(world.device.get()); }
  // Opens the view on a device in whatever connection state the test left it, so connect() and
  // scripted answers come before this call. With settle false it returns right after onInit(),
  // while requests may still be out.
  std::unique_ptr<SlamStatusMainController> openMain(bool settle = true) {
    auto view = std::make_unique<SlamStatusMainController>(device(), world.deps());
    view->onInit();
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and does
    // not compile in a function that returns one.
    if (settle) {
      EXPECT_TRUE(world.quiet());
    }
    return view;
  }
  test::StatusWorld world;
};

TEST(SlamStatusMainTest, identityRowsByModel) {
  // The serial is the first identity row for all three models. The second differs: the sorvik
  // shows its SSID, the other two an IP address.
  const struct {
    ScannerModel model;
    const char* serial;
    const char* second;
    const char* value;
  } cases[] = {
      {ScannerModel::sorvik, "SORVIK2204001", "SSID", "SORVIK_0001"},
      {ScannerModel::quillon, "QUILLON2204001", "IP", "127.0.0.1"},
      {ScannerModel::tormund, "TORMUND2204001", "IP", "127.0.0.1"},
  };
  for (const auto& c : cases) {
    Gen2World gen2(c.model, c.serial);
    ASSERT_TRUE(gen2.world.started);
    // The rows are read straight after onInit(), so they can't depend on any answer that arrives
    // later.
    const auto view = gen2.openMain(false);
    // Not connected: the identity alone.
    EXPECT_EQ(test::sectionTitles(view->sectionList()), QStringList{"ID"}) << c.serial;
    EXPECT_EQ(rowValue(view->sectionList(), "ID", "ID"), c.serial);
    EXPECT_EQ(rowValue(view->sectionList(), "ID", c.second), c.value) << c.serial;
  }
}

TEST(SlamStatusMainTest, sectionsOfEachModelWhileConnected) {
  // The tormund is the odd one out: "Device Info" stands where the others have "Motor", there are
  // two version rows instead of six, no "Turns" row, and no speed control.
  const struct {
    ScannerModel model;
    const char* serial;
    QStringList titles;
    std::size_t versionRows;
    bool turns;
    const char* controls;
  } cases[] = {
      {ScannerModel::sorvik,
       "SORVIK2204001",
       {"ID", "SDK Info", "Versions", "Motor", "Battery", "Maintenance", "Storage", "Controls"},
       6,
       true,
       "speed"},
      {ScannerModel::quillon,
       "QUILLON2204001",
       {"ID", "SDK Info", "Versions", "Motor", "Battery", "Maintenance", "Storage", "Controls"},
       6,
       true,
       "speed"},
      {ScannerModel::tormund,
       "TORMUND2204001",
       {"ID", "SDK Info", "Versions", "Device Info", "Battery", "Maintenance", "Storage",
        "Controls"},
       2,
       false,
       "none"},
  };
  for (const auto& c : cases) {
    Gen2World gen2(c.model, c.serial);
    ASSERT_TRUE(gen2.world.connect());
    // Scripted once connected but before the view opens, so the view's own reads get these values.
    // The checks below trace some of them: total_voltage 16250 is shown as "16.25V", temp_fpga 48
    // as "48℃" and rotate_speed 0.8 as "0.8".
    gen2.world.script("/sorvik/get_motor_board_state", {{"total_voltage", 16250},
                                                        {"battery_voltage", 16.2},
                                                        {"lidar_voltage", 12000},
                                                        {"mc_ph_current_1", 0.5},
                                                        {"mc_ph_current_2", 0.5},
                                                        {"mc_ph_current_3", 0.5},
                                                        {"rotate_speed", 0.8},
                                                        {"motor_state", 1},
                                                        {"raster_num", 0},
                                                        {"temp_rk", 127},
                                                        {"temp_fpga", 48},
                                                        {"pps_count", 0}});
    const auto view = gen2.openMain();
    // The tormund has no "Motor" section, so its system temperature is looked up under "Device
    // Info".
    const QString temperatureSection = c.model == ScannerModel::tormund ? "Device Info" : "Motor";
    // A quiet scanner may still have answers on their way to the view on a loaded machine.
    EXPECT_TRUE(test::waitUntil([&] {
      // Taken again at each poll, so the condition sees answers that came in since the last one.
      const StatusSections now = view->sectionList();
      return rowValue(now, "Versions", "System software") == "30021" &&
             rowValue(now, temperatureSection, "System temperature") == "异常" &&
             rowValue(now, "Battery", "Temperature") == "3.0℃" &&
             rowValue(now, "Maintenance", "Time") == "10 hours0 minutes" &&
             (c.model == ScannerModel::tormund || view->speed()->text() == "0.8");
    })) << c.serial;
    // One copy serves the exact checks, so they describe the same moment even if another refresh
    // comes in between.
    const StatusSections sections = view->sectionList();
    EXPECT_EQ(test::sectionTitles(sections), c.titles) << c.serial;
    EXPECT_EQ(test::section(sections, "Versions")->children.size(), c.versionRows) << c.serial;
    EXPECT_EQ(rowValue(sections, "Versions", "System software"), "30021") << c.serial;
    // Compares whether the row exists, not its text: rowValue() is empty for a row that isn't
    // there.
    EXPECT_EQ(rowValue(sections, "Maintenance", "Turns").has_value(), c.turns) << c.serial;
    EXPECT_EQ(view->controlsMode(), c.controls) << c.serial;
    EXPECT_EQ(rowValue(sections, temperatureSection, "System temperature"), "异常") << c.serial;
    if (c.model != ScannerModel::tormund) {
      EXPECT_EQ(rowValue(sections, "Motor", "Logic temperature"), "48℃");
      EXPECT_EQ(rowValue(sections, "Motor", "Total voltage"), "16.25V");
      EXPECT_EQ(view->speed()->text(), "0.8");
    }
    EXPECT_EQ(rowValue(sections, "Battery", "Temperature"), "3.0℃") << c.serial;
    EXPECT_EQ(rowValue(sections, "Maintenance", "Time"), "10 hours0 minutes") << c.serial;
    // This test leaves the environment as the world starts it, and there the section must be
    // absent altogether, not just empty.
    EXPECT_EQ(test::section(sections, "Run State"), nullptr);
  }
}

TEST(SlamStatusMainTest, runStateOnlyInTheDevelopmentEnvironment) {
  Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001");
  ASSERT_TRUE(gen2.world.connect());
  // Set before the view opens and before its list is read, since the section's presence hangs on
  // this value.
  gen2.world.env = Env::DEV;
  const auto view = gen2.openMain();
  const StatusSections sections = view->sectionList();
  // No run state is scripted here, so the expected values are the emulator's own defaults.
  EXPECT_EQ(rowValue(sections, "Run State", "名称"), "sorvik");
  EXPECT_EQ(rowValue(sections, "Run State", "CPU temperature"), "52.5℃");
  EXPECT_EQ(rowValue(sections, "Run State", "Memory usage"), "41.2%");
  EXPECT_EQ(rowValue(sections, "Run State", "SSD mount state"), "连接USB");
}

// A protocol version the scanner left empty is a fault of its own, even without errors.
TEST(SlamStatusMainTest, anEmptyProtocolVersionLeadsTheErrorLines) {
  Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001");
  // Scripted before connect(), because the SDK status is already required right after it, with no
  // view open yet. The version under config.Status is present but empty, which is a different case
  // from a missing record.
  gen2.world.script("/",
                    {{"version", "2.1.0"},
                     {"config", QJsonObject{{"Status", QJsonObject{{"RuleJsonVersion", ""}}}}}});
  ASSERT_TRUE(gen2.world.connect());
  // Rules out that the error below comes from having no status record at all.
  ASSERT_TRUE(gen2.device().sdkStatus().has_value());
  // value(0) gives an empty string for an empty list, so without any error line the check fails
  // instead of reading out of range. Index 0 also pins the order: this line comes first.
  EXPECT_EQ(errorLinesOf(gen2.device()).value(0), "协议版本异常");
  const auto view = gen2.openMain();
  EXPECT_EQ(rowValue(view->sectionList(), "SDK Info", "SDK"), "2.1.0");
  // The row must be there with empty text; an absent row would give no value and not match.
  EXPECT_EQ(rowValue(view->sectionList(), "SDK Info", "Protocol"), "");
}

// The section stands on the status record's own errors; its lines leave out the texts of a
// camera that is off, so it can show its title alone.
TEST(SlamStatusMainTest, errorsOfACameraThatIsOffLeaveTheTitleAlone) {
  // The camera error code is the same in both cases; the optical camera's state alone decides
  // whether its text is listed.
  const struct {
    int opticalState;
    QStringList lines;
  } cases[] = {
      {0, {}},
      {1, {"Optical Cam: Error pipeline"}},
  };
  for (const auto& c : cases) {
    Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001");
    QJsonObject camera{{"name", "cameras"}, {"optCamState", c.opticalState}, {"corCamState", 0}};
    // Crosses two prefixes with seven suffixes into fourteen fields, from "optCamOpen" to
    // "corCamInter", all set to 1. That leaves optCamState as the one camera field that differs
    // between the cases.
    for (const char* prefix : {"opt", "cor"}) {
      for (const char* key : {"CamOpen", "CamRecMode", "CamEncShareMode", "CamYuvShareMode",
                              "CamContShootMode", "CamExpos", "CamInter"}) {
        camera.insert(QString::fromLatin1(prefix) + QString::fromLatin1(key), 1);
      }
    }
    gen2.world.script("/sorvik/get_camera_info", camera);
    // code_camera is the single code that isn't zero, so the "Errors" section can't owe its
    // presence to another part of the scanner.
    gen2.world.script("/slam/get_error_status", {{"code_command", 0},
                                                 {"code_mcu", 0},
                                                 {"code_fpga", 0},
                                                 {"code_i2000", 0},
                                                 {"code_imu", 0},
                                                 {"code_raster", 0},
                                                 {"code_time_sync", 0},
                                                 {"code_lidar", 0},
                                                 {"code_camera", 0x1}});
    ASSERT_TRUE(gen2.world.connect());
    const auto view = gen2.openMain();
    const auto* errors = test::section(view->sectionList(), "Errors");
    // Required for both cases: with optical state 0 the section must still exist, and only its
    // lines are empty.
    ASSERT_NE(errors, nullptr) << c.opticalState;
    EXPECT_EQ(errors->kind, StatusSectionKind::errors);
    EXPECT_EQ(errors->lines, c.lines) << c.opticalState;
  }
}

// A slow scanner: the 2 s error refresh skips while its last request is out.
TEST(SlamStatusMainTest, aSlowErrorRequestIsNotAskedAgainUntilItAnswered) {
  Gen2World gen2(ScannerModel::quillon, "QUILLON2204001");
  ASSERT_TRUE(gen2.world.connect());
  auto slow = emulator::ScriptedReply::withEnvelope({{"status", 0},
                                                     {"message", "success"},
                                                     {"data", QJsonObject{{"code_command", 0},
                                                                          {"code_mcu", 0},
                                                                          {"code_fpga", 0},
                                                                          {"code_i2000", 0},
                                                                          {"code_imu", 0},
                                                                          {"code_raster", 0},
                                                                          {"code_time_sync", 0},
                                                                          {"code_lidar", 0},
                                                                          {"code_camera", 0}}}});
  // Out while the test moves the clock on, answered well before the client gives up.
  slow.delay = std::chrono::milliseconds(300);
  slow.sticky = true;
  // Put in place after connect(), so the connection itself isn't slowed and the delay applies to
  // the view's requests.
  gen2.world.scriptReply("/slam/get_error_status", slow);
  // Connecting may already have asked for the errors, so the later counts are relative to this
  // one.
  const std::size_t before = gen2.world.count("/slam/get_error_status");
  // Built directly rather than through openMain(), whose default wait for quiet would let the
  // first request finish before the clock moves.
  SlamStatusMainController view(gen2.device(), gen2.world.deps());
  view.onInit();
  // The request has to reach the emulator before the clock is advanced; otherwise the ticks below
  // might not fall while it is out.
  ASSERT_TRUE(
      test::waitUntil([&] { return gen2.world.count("/slam/get_error_status") == before + 1; }));
  // Three refreshes come due within these 6 s of manual time, which pass at once, while the answer
  // takes 300 ms of real time. Each must be skipped, so the count stays at before + 1.
  for (int i = 0; i < 3; ++i) gen2.world.timers.advance(2s);
  ASSERT_TRUE(gen2.world.quiet());
  EXPECT_EQ(gen2.world.count("/slam/get_error_status"), before + 1);
  // The first tick after the answer asks again, giving before + 2: a skipped refresh must not stop
  // the timer or leave the request marked as out.
  gen2.world.timers.advance(2s);
  ASSERT_TRUE(
      test::waitUntil([&] { return gen2.world.count("/slam/get_error_status") == before + 2; }));
}

TEST(SlamStatusMainTest, safetyStatusButtonAndBatteryView) {
  // 0x1001 has bits 0 and 12, which set the first and last rows. 0x2C0 has bits 6, 7 and 9, which
  // set no row, yet the button is still accented. So the accent follows the whole word being
  // non-zero, while the rows follow chosen bits.
  const struct {
    qint64 safety;
    bool accent;
    QStringList states;
  } cases[] = {
      {0x1001,
       true,
       {"set", "clear", "clear", "clear", "clear", "clear", "clear", "clear", "clear", "set"}},
      {0x2C0, true, QStringList(10, "clear")},
      {0, false, QStringList(10, "clear")},
  };
  for (const auto& c : cases) {
    Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001");
    gen2.world.script("/sorvik/get_battery_state", batteryWith(c.safety));
    ASSERT_TRUE(gen2.world.connect());
    const auto view = gen2.openMain();
    const auto* battery = test::section(view->sectionList(), "Battery");
    ASSERT_NE(battery, nullptr);
    // Found by position, so the button has to stay the last child of the battery section.
    const StatusInfoItem& safety = battery->children.back();
    EXPECT_EQ(safety.kind, StatusValueKind::safetyButton);
    EXPECT_EQ(safety.accent, c.accent) << c.safety;
    // Holds for safety 0 as well, so the battery view can be opened when nothing is wrong.
    EXPECT_TRUE(safety.enabled);
    view->openBattery();
    auto* opened = qobject_cast<SorvikBatteryStateController*>(view->batteryView());
    ASSERT_NE(opened, nullptr);
    // The battery view does its own read when it opens and its rows are "unknown" until that is
    // answered, so the states are compared after the traffic has settled.
    ASSERT_TRUE(gen2.world.quiet());
    EXPECT_EQ(rowStates(*opened), c.states) << c.safety;
    // Together with the 0x1001 case, these two texts tie bit 0 to "Battery failure" and bit 12 to
    // "Charging low-temperature". Reordering the rows breaks them.
    EXPECT_EQ(opened->rows().value(0).toMap().value("text"), "Battery failure");
    EXPECT_EQ(opened->rows().value(9).toMap().value("text"), "Charging low-temperature");
  }
}

TEST(SlamStatusMainTest, withoutABatteryRecordTheButtonIsRedAndTheViewUnknown) {
  Gen2World gen2(ScannerModel::quillon, "QUILLON2204001");
  // Sticky and set before connect(), so no battery request gets an answer at any point. The
  // connection must succeed all the same, which means it can't wait for the battery record.
  auto silent = emulator::ScriptedReply::doing(emulator::ScriptedReply::Action::silent);
  silent.sticky = true;
  gen2.world.scriptReply("/sorvik/get_battery_state", silent);
  ASSERT_TRUE(gen2.world.connect());
  const auto view = gen2.openMain();
  EXPECT_TRUE(test::section(view->sectionList(), "Battery")->children.back().accent);
  // Without a record the temperature falls back to zero; the row is neither dropped nor blank.
  EXPECT_EQ(rowValue(view->sectionList(), "Battery", "Temperature"), "0.0℃");
  const auto battery = SorvikBatteryStateController::show(gen2.device(), gen2.world.timers);
  ASSERT_NE(battery, nullptr);
  // "unknown" must stay distinct from "clear", or a battery that never answered would look like
  // one without faults.
  EXPECT_EQ(rowStates(*battery), QStringList(10, "unknown"));
}

TEST(SlamStatusMainTest, theBatteryViewPollsEveryThreeSecondsOneAtATimeUntilClosed) {
  Gen2World gen2(ScannerModel::tormund, "TORMUND2204001");
  // The false makes this answer good for one request; the sticky slow reply queued after it then
  // serves the later ones. The first read thus sets row 0, and the second sets row 9 instead.
  gen2.world.script("/sorvik/get_battery_state", batteryWith(0x1), false);
  auto slow = emulator::ScriptedReply::withEnvelope(
      {{"status", 0}, {"message", "success"}, {"data", batteryWith(0x1000)}});
  // Out while the test moves the clock on, answered well before the client gives up.
  slow.delay = std::chrono::milliseconds(300);
  slow.sticky = true;
  gen2.world.scriptReply("/sorvik/get_battery_state", slow);
  // connect() isn't called in this test. The view opens and reads without it, and the exact
  // request counts below hold because nothing else has asked for the battery.
  const auto battery = SorvikBatteryStateController::show(gen2.device(), gen2.world.timers);
  ASSERT_NE(battery, nullptr);
  EXPECT_EQ(rowStates(*battery), QStringList(10, "unknown"));  // read at once, not yet answered
  ASSERT_TRUE(test::waitUntil([&] { return battery->status().has_value(); }));
  EXPECT_EQ(rowStates(*battery).value(0), "set");
  EXPECT_EQ(gen2.world.count("/sorvik/get_battery_state"), 1u);
  gen2.world.timers.advance(3s);
  // Waits for the second request to arrive, so the next 3 s tick surely falls while it is out.
  ASSERT_TRUE(test::waitUntil([&] { return gen2.world.count("/sorvik/get_battery_state") == 2; }));
  gen2.world.timers.advance(3s);  // skipped: the last one is still out
  ASSERT_TRUE(test::waitUntil([&] { return rowStates(*battery).value(9) == "set"; }));
  // The new record replaces the old one whole: bit 0 from the first answer must not linger beside
  // bit 12 from the second.
  EXPECT_EQ(rowStates(*battery).value(0), "clear");
  // Still two: the skipped poll is dropped, not made up for when the slow answer arrives.
  EXPECT_EQ(gen2.world.count("/sorvik/get_battery_state"), 2u);
  gen2.world.timers.advance(3s);
  ASSERT_TRUE(test::waitUntil([&] { return gen2.world.count("/sorvik/get_battery_state") == 3; }));
  battery->close();  // while that one is out
  // Long enough for ten more polls if the timer had survived close().
  gen2.world.timers.advance(30s);
  // Lets the request that was out at close() finish, so its late answer also reaches a closed view
  // without starting a new poll.
  ASSERT_TRUE(gen2.world.quiet());
  EXPECT_EQ(gen2.world.timers.pendingCount(), 0u);
  EXPECT_EQ(gen2.world.count("/sorvik/get_battery_state"), 3u);
}

TEST(SlamStatusMainTest, aFirstGenerationScannerNeverOpensTheBatteryView) {
  // Uses the plain StatusWorld, because Gen2World::device() can't serve a device that isn't a
  // SlamSeries2nd.
  test::StatusWorld pellar(ScannerModel::pellar, "PELLAR220400089");
  EXPECT_EQ(SorvikBatteryStateController::show(*pellar.device, pellar.timers), nullptr);
}

TEST(SlamStatusMainTest, speedRangesByEnvironmentAndTheToastsOfTheAnswer) {
  Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001");
  ASSERT_TRUE(gen2.world.connect());
  const auto view = gen2.openMain();
  MotorSpeedControl& speed = *view->speed();
  speed.open();
  speed.edit("1.5");
  EXPECT_EQ(speed.errorText(), "The motor speed should be 0.5 ~ 1");
  // The range is looked up when the error text is read, not when the text is edited: the same
  // "1.5" is refused as above 1, then accepted up to 2.0, with no edit in between.
  gen2.world.env = Env::DEV;
  EXPECT_EQ(speed.errorText(), "");
  speed.edit("0.05");
  EXPECT_EQ(speed.errorText(), "0.1-2.0");
  speed.edit("1.5");
  speed.confirm();
  // The dialog closes once the request has ended, so the emulator's speed and the toast are
  // checked after this point.
  ASSERT_TRUE(test::waitUntil([&] { return !speed.dialogOpen(); }));
  EXPECT_EQ(gen2.world.emulator.state().rotateSpeed, 1.5);
  EXPECT_EQ(gen2.world.toasts.toastText(), "Succeed!");

  // The scanner answers normally here, but a status of 1 in the envelope means it refused the
  // command.
  auto refused = emulator::ScriptedReply::withEnvelope(
      {{"status", 1}, {"message", "busy"}, {"data", QJsonValue()}});
  refused.sticky = true;
  gen2.world.scriptReply("/sorvik/set_motor_speed", refused);
  speed.open();
  // Allowed only because the environment is still DEV; the other range ends at 1.
  speed.edit("1.2");
  speed.confirm();
  ASSERT_TRUE(test::waitUntil([&] { return !speed.dialogOpen(); }));
  EXPECT_EQ(gen2.world.toasts.toastText(), "Operation failed!");
  // After a refusal the speed text is empty: it shows neither the refused 1.2 nor the 1.5 set
  // before.
  EXPECT_EQ(speed.text(), "");

  auto closed = emulator::ScriptedReply::doing(emulator::ScriptedReply::Action::closeWithoutAnswer);
  closed.sticky = true;
  // The refusal is sticky and would keep answering, so it is removed before the dropped connection
  // is scripted.
  gen2.world.emulator.script().clear("/sorvik/set_motor_speed");
  gen2.world.scriptReply("/sorvik/set_motor_speed", closed);
  // The next failure shows the same words, so a toast left over from the refusal would let the
  // check pass on its own.
  gen2.world.toasts.hideToast();
  speed.open();
  speed.edit("0.9");
  speed.confirm();
  ASSERT_TRUE(test::waitUntil([&] { return !speed.dialogOpen(); }, test::longWait));
  EXPECT_EQ(gen2.world.toasts.toastText(), "Operation failed!");
  // The busy state has to end on a broken connection too, not just when an answer arrives.
  EXPECT_FALSE(gen2.world.toasts.busy());
}

TEST(SlamStatusMainTest, timersSkipADisconnectedScannerAndStopWhenClosed) {
  Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001");
  ASSERT_TRUE(gen2.world.connect());
  const auto view = gen2.openMain();
  const std::size_t asked = gen2.world.count("/sorvik/get_run_state");
  gen2.world.timers.advance(3s);
  ASSERT_TRUE(gen2.world.quiet());
  EXPECT_EQ(gen2.world.count("/sorvik/get_run_state"), asked + 1);
  // The state is set by hand while the emulator keeps running, so the silence that follows comes
  // from the view's own check and not from requests that fail.
  gen2.device().setConnectState(SlamConnectErrorState::disconnected);
  ASSERT_TRUE(gen2.world.quiet());
  // Counts requests to all paths, so a refresh other than the run state would show up as well. The
  // 9 s that follow cover three run-state periods.
  const std::size_t total = gen2.world.emulator.requests().size();
  gen2.world.timers.advance(9s);
  ASSERT_TRUE(gen2.world.quiet());
  EXPECT_EQ(gen2.world.emulator.requests().size(), total);
  view->onClose();
  EXPECT_EQ(gen2.world.timers.pendingCount(), 0u);
}

// The dialog: a version that never comes is asked again every 2 s while open, none after.
TEST(SlamGen2StatusTest, anUnansweredVersionIsAskedAgainUntilTheDialogCloses) {
  Gen2World gen2(ScannerModel::quillon, "QUILLON2204001");
  auto failing = emulator::ScriptedReply::withStatus(500, "no");
  failing.sticky = true;
  gen2.world.scriptReply("/slam/get_version", failing);
  auto opened = openStatusDialog(gen2.device(), gen2.world.deps(), false, {});
  auto* dialog = qobject_cast<SlamGen2StatusController*>(opened.controller.get());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(opened.view.fileName(), "SlamGen2Status.qml");
  ASSERT_TRUE(test::waitUntil([&] { return gen2.world.count("/slam/get_version") >= 1; }));
  ASSERT_TRUE(gen2.world.quiet());
  // Counts are compared with each other rather than with fixed numbers, as the wait above already
  // allows for more than one request.
  const std::size_t first = gen2.world.count("/slam/get_version");
  EXPECT_EQ(dialog->firmwareText(), " -- ");
  gen2.world.timers.advance(2s);
  ASSERT_TRUE(gen2.world.quiet());
  const std::size_t second = gen2.world.count("/slam/get_version");
  EXPECT_GT(second, first);
  dialog->close();
  // Time for five more retries at 2 s each; the count must stay where it was at close().
  gen2.world.timers.advance(10s);
  ASSERT_TRUE(gen2.world.quiet());
  EXPECT_EQ(gen2.world.count("/slam/get_version"), second);
  EXPECT_EQ(gen2.world.timers.pendingCount(), 0u);
}

TEST(SlamGen2StatusTest, theBodyFollowsTheConnectionAtEachRebuild) {
  Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001");
  ASSERT_TRUE(gen2.world.connect());
  // Declared before the dialog, whose callback holds a reference to it, so it is still alive when
  // the dialog is destroyed.
  std::vector<bool> logChanges;
  SlamGen2StatusController dialog(gen2.device(), gen2.world.deps(), true,
                                  [&logChanges](bool v) { logChanges.push_back(v); });
  dialog.onInit();
  ASSERT_TRUE(gen2.world.quiet());
  EXPECT_EQ(dialog.firmwareText(), "Firmware Version: v3.0.21");
  ASSERT_NE(dialog.mainView(), nullptr);
  EXPECT_TRUE(dialog.mainView()->logEnabled());
  dialog.mainView()->setLogEnabled(false);
  // Exactly one entry: the initial true passed to the constructor isn't reported, and the switch
  // reports once. The same change also goes out as a single channel write with "param" false.
  EXPECT_EQ(logChanges, std::vector<bool>{false});
  ASSERT_EQ(gen2.world.logWrites.size(), 1u);
  EXPECT_TRUE(gen2.world.logWrites[0].arguments == EncodableValue(EncodableMap{{"param", false}}));
  gen2.device().setConnectState(SlamConnectErrorState::disconnected);
  ASSERT_TRUE(gen2.world.quiet());
  EXPECT_NE(dialog.mainView(), nullptr);  // not before the next rebuild
  dialog.rebuild();
  EXPECT_EQ(dialog.mainView(), nullptr);
  EXPECT_FALSE(dialog.isConnected());
  const QVariantList identity = dialog.identity();
  // With the main view gone, the dialog itself still supplies the identity: one section whose rows
  // are the serial and then the SSID.
  ASSERT_EQ(identity.size(), 1);
  const QVariantList rows = identity[0].toMap().value("rows").toList();
  EXPECT_EQ(rows.value(0).toMap().value("value"), "SORVIK2204001");
  EXPECT_EQ(rows.value(1).toMap().value("value"), "SORVIK_0001");
}

// The calibration line on Apache's calibration root: the version of the scanner's file,
// "None" without one, and reads tried again every 2 s while the service is down.
TEST(SlamGen2StatusTest, calibrationVersionFromTheScannersFileService) {
  test::ApacheDav& dav = test::ApacheDav::shared();
  ASSERT_TRUE(dav.isRunning()) << dav.errorLog().toStdString();
  WebDavSettings webDav;
  webDav.port = dav.calibrationPort();
  webDav.dav.transferTimeout = std::chrono::milliseconds(3000);
  webDav.dav.allowRequest = [](const QUrl& url) { return QHostAddress(url.host()).isLoopback(); };
  const QString file = QDir(dav.calibrationRoot()).filePath("slam_calib.yaml");
  {
    // The inner scope closes the file, which flushes it, before handOver() and the first read.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write("version: 4\nparameters:\n  hardware:\n    sn: SORVIK2204001\n");
  }
  dav.handOver(file);
  {
    Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001", webDav);
    SlamGen2StatusController dialog(gen2.device(), gen2.world.deps(), false, {});
    dialog.onInit();
    ASSERT_TRUE(test::waitUntil([&] { return dialog.calibText() == "Calibration Version: 4"; },
                                test::longWait))
        << dialog.calibText().toStdString();
  }
  // Removed while Apache is still running, so the next dialog meets a missing file and not a dead
  // service.
  QFile::remove(file);
  {
    Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001", webDav);
    SlamGen2StatusController dialog(gen2.device(), gen2.world.deps(), false, {});
    dialog.onInit();
    // The text can't show that the read has ended, since "None" is also what a failed read leaves.
    // The cached preference is the sign that the missing file was noticed.
    ASSERT_TRUE(test::waitUntil(
        [&] { return gen2.world.prefs.text("cachedCalib").value_or("").contains("-2"); },
        test::longWait));
    EXPECT_EQ(dialog.calibText(), "Calibration Version: None");
    // Only the main status view's two timers: no calibration retry.
    EXPECT_EQ(gen2.world.timers.pendingCount(), dialog.mainView() ? 2u : 0u);
  }
  // Has to stay the last phase, as the two before it need the server.
  dav.stop();
  {
    Gen2World gen2(ScannerModel::sorvik, "SORVIK2204001", webDav);
    SlamGen2StatusController dialog(gen2.device(), gen2.world.deps(), false, {});
    dialog.onInit();
    // The version read and the failed calibration read each wait 2 s to try again.
    ASSERT_TRUE(
        test::waitUntil([&] { return gen2.world.timers.pendingCount() >= 1; }, test::longWait));
    EXPECT_EQ(dialog.calibText(), "Calibration Version: None");
    // Whichever retries are waiting at this moment, one or more, must all be cancelled by close().
    dialog.close();
    EXPECT_EQ(gen2.world.timers.pendingCount(), 0u);
  }
}

}  // namespace
}  // namespace veyrun::work
