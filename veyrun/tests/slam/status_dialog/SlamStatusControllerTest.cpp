// The first-generation status dialog against the scanner emulator, on the shell's manual
// timers: its rows, the error decision, the timers' requests and the motor-speed control.
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "slam/controllers/PellarController.h"
#include "slam/status_dialog/MotorSpeedControl.h"
#include "slam/status_dialog/SlamStatusController.h"
#include "slam/status_dialog/SlamStatusDialogs.h"
#include "slam/status_dialog/StatusWorld.h"

namespace veyrun::work {
namespace {

using namespace std::chrono_literals;
using test::rowValue;

// Every test gets its own emulated pellar and manual timers, and starts disconnected: a test that
// needs the scanner calls world.connect() before opening the dialog, because the dialog fixes its
// layout when it opens.
class SlamStatusControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.started) << world.emulator.errorString().toStdString();
    // The dialog takes a PellarController, so this also proves that the serial led to a controller
    // of that kind.
    pellar = dynamic_cast<PellarController*>(world.device.get());
    ASSERT_NE(pellar, nullptr);
  }
  // Opens the dialog the way most tests need it: the requests made by onInit are answered before
  // it returns. Tests that must act while a request is still out build the dialog themselves.
  std::unique_ptr<SlamStatusController> open(bool logEnabled = false) {
    auto dialog = std::make_unique<SlamStatusController>(
        *pellar, world.deps(), logEnabled, [this](bool v) { logChanges.push_back(v); });
    dialog->onInit();
    EXPECT_TRUE(world.quiet());
    return dialog;
  }

  test::StatusWorld world{emulator::ScannerModel::pellar, QStringLiteral("PELLAR220400089")};
  PellarController* pellar = nullptr;
  // Filled by the callback given to the dialog, one entry for each change of the log switch.
  std::vector<bool> logChanges;
};

// Sensor sentinels, a missing key, a fraction of a second and binary fractions, as a scanner
// sends them.
TEST_F(SlamStatusControllerTest, statusRowsShowWhatTheScannerSent) {
  ASSERT_TRUE(world.connect());
  // Readings are cut to one decimal, not rounded: 12.37 gives 12.3V and 1.26 gives 1.2A. The
  // reading 127 shows as " -- " for the battery and the FPGA but as a real temperature for the
  // mother board. The second battery temperature is left out, which empties its row without
  // spoiling the record.
  world.script("/slam/get_device_status", {{"batterVoltage", 12.37},
                                           {"batteryTemp1", 127},
                                           {"batteryType", 3},
                                           {"current", 1.26},
                                           {"extVoltage", 12},
                                           {"fpgaTemp", 127},
                                           {"motherBoardTemp", 127},
                                           {"typeCVoltage", 5.0}});
  // 0.29 times 100 is slightly under 29 in binary, so a plain cut to two decimals would show 0.28.
  // No motor state is sent, so that row stays " -- ".
  world.script("/slam/get_motor_status", {{"rotateSpeed", 0.29}});
  // 93780.6 s is 86400 + 7200 + 180 and a rest of 0.6, shown as 1 day, 2 hours and 3 minutes; the
  // fraction is dropped.
  world.script("/slam/get_take_care_info", {{"rotateCount", 1200}, {"workTime", 93780.6}});
  const auto dialog = open();
  const StatusSections sections = dialog->sectionList();
  const QString s = "Status";
  const struct {
    const char* row;
    const char* value;
  } rows[] = {
      {"Battery Voltage", "12.3V"},
      {"Battery1Temperature", " -- "},
      {"Battery2Temperature", " -- "},
      {"Power Type", "typeC"},
      {"Current", "1.2A"},
      {"External Voltage", "12.0V"},
      {"FPGA Temperature", " -- "},
      {"Mother Board Temperature", "127℃"},
      {"Motor Speed", "0.29"},
      {"Motor State", " -- "},
      {"Work Status", "Power Off"},
      {"RTK", "None"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(rowValue(sections, s, row.row).value_or("<no row>"), QString::fromUtf8(row.value))
        << row.row;
  }
  // The count makes sure that the table names each row of the section, so an extra row fails as
  // well.
  EXPECT_EQ(test::section(sections, s)->children.size(), std::size(rows));
  EXPECT_EQ(rowValue(sections, "", "ID"), "PELLAR220400089");
  EXPECT_EQ(rowValue(sections, "", "SSID"), "PELLAR_0001");
  EXPECT_EQ(rowValue(sections, "Versions", "System Module"), "150");
  EXPECT_EQ(rowValue(sections, "Versions", "Motor Module"), "120");
  EXPECT_EQ(rowValue(sections, "Maintenance", "Turns"), "1200");
  EXPECT_EQ(rowValue(sections, "Maintenance", "Time"), "1 day2 hours3 minutes");
  EXPECT_FALSE(rowValue(sections, "Storage", "All Space").value_or("").isEmpty());
  EXPECT_EQ(dialog->firmwareText(), "Firmware Version: v0.14.64");
  EXPECT_EQ(dialog->calibText(), "Calibration Version: None");
  EXPECT_EQ(test::sectionTitles(sections),
            (QStringList{"", "Status", "Versions", "Maintenance", "Storage", "Controls"}));
  EXPECT_EQ(dialog->controlsMode(), "speed");
}

// A record that misses a key the scanner must send is no record: the base rows stay " -- ",
// the motor rows show their own record.
TEST_F(SlamStatusControllerTest, aBaseStatusWithoutARequiredKeyLeavesItsRowsEmpty) {
  ASSERT_TRUE(world.connect());
  // What is missing here is current: the same three keys together with it make a valid record in
  // oneRequestOfAKindAtATimeAndNoneAfterClosing.
  world.script("/slam/get_device_status",
               {{"batterVoltage", 12.37}, {"extVoltage", 12}, {"typeCVoltage", 5.0}});
  const auto dialog = open();
  ASSERT_FALSE(pellar->baseStatus().has_value());
  const StatusSections sections = dialog->sectionList();
  for (const char* row : {"Battery Voltage", "Battery1Temperature", "Power Type", "Current",
                          "External Voltage", "Mother Board Temperature"}) {
    EXPECT_EQ(rowValue(sections, "Status", row), " -- ") << row;
  }
  // These values are the emulator's own, as no motor reply is scripted. They show that one
  // rejected record does not hold back the others.
  EXPECT_EQ(rowValue(sections, "Status", "Motor Speed"), "0.8");
  EXPECT_EQ(rowValue(sections, "Status", "Motor State"), "1");
}

TEST_F(SlamStatusControllerTest, deviceCodesOnlyInTheDevelopmentEnvironment) {
  ASSERT_TRUE(world.connect());
  const auto dialog = open();
  EXPECT_EQ(test::section(dialog->sectionList(), "Device Codes"), nullptr);
  // Changed after opening: the environment is looked up when the sections are built, so the next
  // call already has the new section.
  world.env = Env::DEV;
  const StatusSections sections = dialog->sectionList();
  EXPECT_EQ(rowValue(sections, "Device Codes", "System Module1"), "L1");
  EXPECT_EQ(rowValue(sections, "Device Codes", "System Module2"), "L2");
  EXPECT_EQ(rowValue(sections, "Device Codes", "Motor Module3"), "M3");
  EXPECT_EQ(rowValue(sections, "Device Codes", "Camera Module"), "RV1");
}

// In Chinese two half-width rows share a line; a full-width row and every row in English has
// a line of its own.
TEST_F(SlamStatusControllerTest, halfWidthRowsOnlyInChinese) {
  ASSERT_TRUE(world.connect());
  const auto dialog = open();
  // Reads sections(), the variant form of the blocks, because halfWidth is looked up there by key.
  // A section that is not found also gives false; the EXPECT_TRUE below shows that Status is
  // found.
  const auto halfOf = [&dialog](const QString& section, int row) {
    for (const QVariant& block : dialog->sections()) {
      const QVariantMap map = block.toMap();
      if (map.value("title").toString() == section) {
        return map.value("rows").toList().at(row).toMap().value("halfWidth").toBool();
      }
    }
    return false;
  };
  EXPECT_FALSE(halfOf("Status", 0));
  world.zh = true;
  EXPECT_TRUE(halfOf("Status", 0));
  EXPECT_FALSE(halfOf("", 0));  // "ID" is full-width
}

// Errors on three successive refreshes: shown from the third; the first without hides them.
TEST_F(SlamStatusControllerTest, errorsShowFromTheThirdRefreshThatFindsThem) {
  ASSERT_TRUE(world.connect());
  const QJsonObject faulty{{"statusCode1", 0},
                           {"statusCode2", 0},
                           {"statusCode3", 0},
                           {"statusCode4", 0},
                           {"statusCode5", 0}};
  // Three single-use replies, one each for the refresh at opening and those after 2 s and 4 s. The
  // fourth refresh then gets the emulator's normal answer.
  for (int i = 0; i < 3; ++i) world.script("/slam/get_error_status", faulty, false);
  const auto dialog = open();
  // The controller knows the errors after the first refresh; it is the dialog that holds them back
  // until the third.
  ASSERT_FALSE(pellar->errors().isEmpty());
  EXPECT_FALSE(dialog->hasError());
  world.timers.advance(2s);
  ASSERT_TRUE(world.quiet());
  EXPECT_FALSE(dialog->hasError());
  world.timers.advance(2s);
  ASSERT_TRUE(world.quiet());
  ASSERT_TRUE(dialog->hasError());
  const StatusSections sections = dialog->sectionList();
  // The errors take two blocks of the same title, a heading and the list, placed between the
  // identity and the status rows.
  ASSERT_EQ(test::sectionTitles(sections).mid(0, 4),
            (QStringList{"", "Errors", "Errors", "Status"}));
  const StatusInfoBlock& heading = sections[1];
  const StatusInfoBlock& errors = sections[2];
  EXPECT_EQ(heading.kind, StatusSectionKind::heading);
  EXPECT_EQ(errors.kind, StatusSectionKind::errors);
  EXPECT_EQ(errors.lines, pellar->errors());
  // The text means "protocol version abnormal"; these codes must not raise it.
  EXPECT_FALSE(errors.lines.contains("协议版本异常"));
  world.timers.advance(2s);  // the scanner's own answer: nothing wrong
  ASSERT_TRUE(world.quiet());
  EXPECT_FALSE(dialog->hasError());
  EXPECT_EQ(test::section(dialog->sectionList(), "Errors"), nullptr);
}

// The state at opening decides for the whole life of the dialog: without a connection it has the
// identity block alone, and connecting later neither adds sections nor brings back the scanner's
// rows.
TEST_F(SlamStatusControllerTest, openedDisconnectedItShowsTheIdentityAndItsTimersAskNothing) {
  SlamStatusController dialog(*pellar, world.deps(), false, {});
  dialog.onInit();
  EXPECT_FALSE(dialog.connectedAtOpen());
  EXPECT_EQ(test::sectionTitles(dialog.sectionList()), QStringList{""});
  EXPECT_EQ(rowValue(dialog.sectionList(), "", "SSID"), " -- ");
  EXPECT_EQ(rowValue(dialog.sectionList(), "", "ID"), "PELLAR220400089");
  ASSERT_TRUE(world.quiet());
  const std::size_t asked = world.emulator.requests().size();
  // Long enough for several refreshes, which come at steps of 2 s and 3 s in the connected tests.
  world.timers.advance(12s);
  ASSERT_TRUE(world.quiet());
  EXPECT_EQ(world.emulator.requests().size(), asked);
  // Connected meanwhile (its opening requests answered), it keeps its layout.
  ASSERT_TRUE(world.connect());
  EXPECT_EQ(test::sectionTitles(dialog.sectionList()), QStringList{""});
}

// The work page's call: the first-generation dialog for a pellar and for a scanner of unknown
// model, each started.
TEST(SlamStatusDialogsTest, aFirstGenerationOrUnknownScannerGetsTheFirstGenerationDialog) {
  for (const char* serial : {"PELLAR220400089", "ZX0000001"}) {
    // A fresh world for each serial, so the timer counts below start from nothing. The emulator is
    // a pellar both times; the second serial fits no known model.
    test::StatusWorld world(emulator::ScannerModel::pellar, serial);
    ASSERT_TRUE(world.started);
    StatusDialog opened = openStatusDialog(*world.device, world.deps(), false, {});
    auto* dialog = qobject_cast<SlamStatusController*>(opened.controller.get());
    ASSERT_NE(dialog, nullptr) << serial;
    EXPECT_EQ(opened.view.fileName(), "SlamStatus.qml");
    ASSERT_TRUE(world.quiet());
    // Its two timers and the retry of the calibration read the file service refused.
    EXPECT_EQ(world.timers.pendingCount(), 3u);
    dialog->close();
    // Closing must also cancel the pending calibration retry, not just the two refresh timers.
    EXPECT_EQ(world.timers.pendingCount(), 0u);
    EXPECT_TRUE(dialog->isClosed());
  }
}

// Without a serial number nothing is read from the file service: no read, no retry.
TEST(SlamStatusNoSerialTest, aScannerWithoutSerialNumberIsNeverReadForItsCalibration) {
  test::StatusWorld world(emulator::ScannerModel::pellar, "");
  ASSERT_TRUE(world.started);
  auto* device = qobject_cast<PellarController*>(world.device.get());
  ASSERT_NE(device, nullptr);
  SlamStatusController dialog(*device, world.deps(), false, {});
  dialog.onInit();
  ASSERT_TRUE(world.quiet());
  EXPECT_EQ(dialog.calibText(), "Calibration Version: None");
  EXPECT_EQ(world.timers.pendingCount(), 2u);  // its two timers, no calibration retry
  // With no calibration read there is nothing to remember, so the preference stays unset.
  EXPECT_FALSE(world.prefs.text("cachedCalib").has_value());
}

// A slow scanner: a tick whose request of a kind is still out skips that kind, and closing
// ends the refreshes.
TEST_F(SlamStatusControllerTest, oneRequestOfAKindAtATimeAndNoneAfterClosing) {
  ASSERT_TRUE(world.connect());
  // The reply carries its own envelope because a delay has to be set on it. These four keys are
  // enough for a valid base status.
  auto slow = emulator::ScriptedReply::withEnvelope(
      {{"status", 0},
       {"message", "success"},
       {"data",
        QJsonObject{
            {"batterVoltage", 11.96}, {"current", 1}, {"extVoltage", 12}, {"typeCVoltage", 5}}}});
  // Out while the test moves the clock on, answered well before the client gives up.
  slow.delay = std::chrono::milliseconds(300);
  // Stays in force, so the second request is slow as well.
  slow.sticky = true;
  world.scriptReply("/slam/get_device_status", slow);
  auto dialog = std::make_unique<SlamStatusController>(*pellar, world.deps(), false,
                                                       std::function<void(bool)>());
  // Not opened through open(), which waits until the world is quiet: the clock has to move while
  // the first request is still unanswered.
  dialog->onInit();
  ASSERT_TRUE(test::waitUntil([&] { return world.count("/slam/get_device_status") == 1; }));
  // Nine seconds pass on the manual clock but hardly any real time, so the reply, delayed by 300
  // real milliseconds, is still out at each of the three steps.
  for (int i = 0; i < 3; ++i) world.timers.advance(3s);
  ASSERT_TRUE(test::waitUntil([&] { return pellar->baseStatus().has_value(); }));
  // The steps were skipped, not queued: the answer has arrived and still no second request has
  // gone out.
  EXPECT_EQ(world.count("/slam/get_device_status"), 1u);
  EXPECT_EQ(rowValue(dialog->sectionList(), "Status", "Battery Voltage"), "11.9V");
  // With the first request answered, the next tick asks again, which shows that the skipping ends
  // by itself.
  world.timers.advance(3s);
  ASSERT_TRUE(test::waitUntil([&] { return world.count("/slam/get_device_status") == 2; }));
  ASSERT_TRUE(world.quiet());
  dialog->onClose();
  const std::size_t asked = world.emulator.requests().size();
  world.timers.advance(10s);
  ASSERT_TRUE(world.quiet());
  EXPECT_EQ(world.emulator.requests().size(), asked);
  EXPECT_EQ(world.timers.pendingCount(), 0u);
}

TEST_F(SlamStatusControllerTest, disconnectedWhileOpenItKeepsItsLayoutAndTimers) {
  ASSERT_TRUE(world.connect());
  const auto dialog = open();
  // Unlike a dialog that was opened disconnected, this one goes on asking: the refreshes depend on
  // the state at opening, not on the present one.
  pellar->setConnectState(SlamConnectErrorState::disconnected);
  ASSERT_TRUE(world.quiet());
  const std::size_t asked = world.count("/slam/get_sd_card_status");
  world.timers.advance(3s);
  ASSERT_TRUE(world.quiet());
  // Compared with the count before the step, since opening has already asked for the card status.
  EXPECT_GT(world.count("/slam/get_sd_card_status"), asked);
  EXPECT_NE(test::section(dialog->sectionList(), "Status"), nullptr);
}

TEST_F(SlamStatusControllerTest, aRefusedSpeedSendsNothingAndAnAcceptedOneIsSent) {
  ASSERT_TRUE(world.connect());
  const auto dialog = open();
  MotorSpeedControl& speed = *dialog->speed();
  speed.open();
  ASSERT_TRUE(speed.dialogOpen());
  EXPECT_EQ(speed.errorText(), "");
  // Just below the lower limit of 0.5. The text is checked at each edit, before any confirm.
  speed.edit("0.4");
  EXPECT_EQ(speed.errorText(), "The motor speed should be 0.5 ~ 1");
  // Confirming a text with an error does nothing: the dialog stays open for a correction and no
  // request leaves.
  speed.confirm();
  ASSERT_TRUE(world.quiet());
  EXPECT_TRUE(speed.dialogOpen());
  EXPECT_EQ(world.count("/slam/set_state"), 0u);

  speed.edit("abc");
  EXPECT_EQ(speed.errorText(), "The motor speed should be numbers");
  speed.edit("0.8");
  EXPECT_EQ(speed.errorText(), "");
  speed.confirm();
  // The dialog closes when the answer is in, so the request, the toast and the log line can be
  // checked after this wait.
  ASSERT_TRUE(test::waitUntil([&] { return !speed.dialogOpen(); }));
  const auto sent = world.emulator.requestsTo("/slam/set_state");
  ASSERT_EQ(sent.size(), 1u);
  // The speed goes out as a number, not as the text that was typed.
  EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object(), (QJsonObject{{"rotateSpeed", 0.8}}));
  EXPECT_EQ(world.toasts.toastText(), "Succeed!");
  EXPECT_FALSE(world.toasts.busy());
  EXPECT_EQ(speed.text(), "0.8");
  // The log text means "point cloud speed set successfully", followed by the value.
  EXPECT_EQ(world.appLog().filter("设置点云转速成功0.8").size(), 1);
}

// A request that fails is told to the operator; the overlay goes and the field is cleared.
TEST_F(SlamStatusControllerTest, aFailedSpeedRequestIsToldAndClosesTheDialog) {
  ASSERT_TRUE(world.connect());
  const auto dialog = open();
  auto failing = emulator::ScriptedReply::withStatus(500, "broken");
  // Every attempt gets the 500, so a repeated request could not succeed.
  failing.sticky = true;
  world.scriptReply("/slam/set_state", failing);
  MotorSpeedControl& speed = *dialog->speed();
  speed.open();
  speed.edit("0.7");
  speed.confirm();
  ASSERT_TRUE(test::waitUntil([&] { return !speed.dialogOpen(); }, test::longWait));
  EXPECT_EQ(world.toasts.toastText(), "Operation failed!");
  EXPECT_FALSE(world.toasts.busy());
  // After a success the field keeps the value; after a failure it is emptied, so it does not show
  // a speed that the motor never took.
  EXPECT_EQ(speed.text(), "");
  EXPECT_EQ(world.appLog().filter("设置点云转速失败").size(), 1);
}

TEST_F(SlamStatusControllerTest, whileWorkingTheSpeedCannotChangeAndTheLogSwitchShows) {
  ASSERT_TRUE(world.connect());
  const auto dialog = open();
  MotorSpeedControl& speed = *dialog->speed();
  // Opened while the scanner is still idle, as the dialog does not open once it is working.
  speed.open();
  speed.edit("0.8");
  // Changed in the emulator alone: neither the controller nor the dialog knows of it yet.
  world.emulator.state().workStatus = 2;  // started meanwhile
  speed.confirm();
  // The manual clock stands still here, so the new state does not come from a refresh: confirm()
  // asks for the work status before it sends a speed.
  ASSERT_TRUE(test::waitUntil([&] { return pellar->state == DeviceState::Working; }));
  ASSERT_TRUE(world.quiet());
  EXPECT_EQ(world.toasts.toastText(), "The motor speed can't be changed on working!");
  EXPECT_TRUE(speed.dialogOpen());
  EXPECT_EQ(world.count("/slam/set_state"), 0u);
  // The same place in the dialog offers the speed control when idle and the log switch while
  // working.
  EXPECT_EQ(dialog->controlsMode(), "log");
  speed.dismiss();
  speed.open();
  // The state is known by now, so open() refuses at once.
  EXPECT_FALSE(speed.dialogOpen());

  dialog->setLogEnabled(true);
  dialog->setLogEnabled(false);
  // Each change has three effects, checked in turn: a logWrite call to the platform side with the
  // new value, the callback given at construction, and a line in the app log.
  ASSERT_EQ(world.logWrites.size(), 2u);
  EXPECT_EQ(world.logWrites[0].method, "logWrite");
  EXPECT_TRUE(world.logWrites[0].arguments == EncodableValue(EncodableMap{{"param", true}}));
  EXPECT_TRUE(world.logWrites[1].arguments == EncodableValue(EncodableMap{{"param", false}}));
  EXPECT_EQ(logChanges, (std::vector<bool>{true, false}));
  EXPECT_FALSE(dialog->logEnabled());
  const QStringList log = world.appLog();
  // The two log texts mean "log writing on" and "log writing off"; each must appear exactly once.
  EXPECT_EQ(log.filter("SlamStatusDialog::logWrite").filter("打开日志写入").size(), 1);
  EXPECT_EQ(log.filter("SlamStatusDialog::logWrite").filter("关闭日志写入").size(), 1);
}

}  // namespace
}  // namespace veyrun::work
