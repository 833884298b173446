/*
 * Runs the Pellar controller against an emulated scanner and checks three things: the result a
 * call returns, the values the controller keeps, and the requests that reached the scanner. A test
 * scripts replies per path, makes a controller, awaits its calls and compares; paths without a
 * script are answered from the emulator's own state. Results have two layers, an error or a value,
 * and a value may itself be false or empty. Scripts, toasts and the request log outlast a single
 * controller, so tests that loop over rows clear the first two and count requests from a baseline.
 */
#include "slam/controllers/PellarController.h"

#include "slam/controllers/ControllerFixture.h"

namespace veyrun {
namespace {

using std::chrono::milliseconds;
using test::ControllerFixture;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PellarControllerTest : public ControllerFixture {};

TEST_F(PellarControllerTest, workStatusCodesMapToRunStates) {
  struct Row {
    QJsonValue data;
    qint64 code;
    std::optional<DeviceState> state;
  };
  // Codes 0 to 3 have a state. Code 4 is kept as a number without one, and a missing status or
  // null data reads as -1, which is a value and not an error.
  const Row rows[] = {{QJsonObject{{"status", 0}}, 0, DeviceState::Initiating},
                      {QJsonObject{{"status", 1}}, 1, DeviceState::StandBy},
                      {QJsonObject{{"status", 2}}, 2, DeviceState::Working},
                      {QJsonObject{{"status", 3}}, 3, DeviceState::EndWork},
                      {QJsonObject{{"status", 4}}, 4, std::nullopt},
                      {QJsonObject{}, -1, std::nullopt},
                      {QJsonValue(), -1, std::nullopt}};
  auto device = connectedPellar();
  for (const Row& row : rows) {
    // Removes the previous row's reply, so that this row's own reply is the one that answers.
    emulator.script().clear("/slam/get_work_status");
    script("/slam/get_work_status", ok(row.data));
    const auto code = test::await(device->getWorkStatus());
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, row.code) << QJsonDocument(QJsonArray{row.data}).toJson().toStdString();
    EXPECT_EQ(device->workStatus, row.code);
    EXPECT_EQ(device->state, row.state) << row.code;
  }
}

// The status request depends on a known version, so a refused version request stops it before
// anything is sent.
TEST_F(PellarControllerTest, workStatusWithoutAnyKnownVersionIsMinusOneWithoutAsking) {
  auto device = makePellar(withSerial());
  script("/slam/get_version", refused(""));
  const auto code = test::await(device->getWorkStatus());
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, -1);
  EXPECT_TRUE(emulator.requestsTo("/slam/get_work_status").empty());
  // This -1 is only returned. The -1 read from an answer without a status, in the test above, is
  // stored as well.
  EXPECT_FALSE(device->workStatus.has_value());

  // Once a version is known, a failing version request no longer stops the status request.
  emulator.script().clear("/slam/get_version");
  ASSERT_TRUE(test::await(device->getVersion()).has_value());
  script("/slam/get_version", refused(""));
  // The status path is not scripted, so the 1 comes from the emulator and proves that the request
  // went out despite the refused version.
  EXPECT_EQ(test::await(device->getWorkStatus()).value(), 1);
}

TEST_F(PellarControllerTest, aVersionAnswerWithoutX8FailsWithATypeError) {
  auto device = makePellar(withSerial());
  // The reply itself succeeds and carries another module's version, so the failure comes from the
  // missing x8 alone.
  script("/slam/get_version", ok(QJsonObject{{"lidar", 150}}));
  const auto version = test::await(device->getVersion());
  ASSERT_FALSE(version.has_value());
  EXPECT_EQ(version.error().code, ControlErrorCode::badRecord);
  // A record that fails to parse is not kept in part: the lidar value is dropped as well.
  EXPECT_FALSE(device->versions().has_value());
}

TEST_F(PellarControllerTest, startWorkAgainstAStuckScannerSendsThreeStartsAndRereadsBeforeEach) {
  auto device = connectedPellar();
  // Connecting may already have read the status, so the reads are counted from here.
  const std::size_t readsBefore = emulator.requestsTo("/slam/get_work_status").size();
  script("/slam/get_work_status", ok(QJsonObject{{"status", 1}}));
  const auto started = test::await(device->startWork());
  ASSERT_TRUE(started.has_value());
  // A scanner that answers but never changes state gives the value false, not an error.
  EXPECT_FALSE(*started);
  EXPECT_EQ(emulator.requestsTo("/slam/start_work").size(), 3u);
  // A status read after each start and one more after each pause.
  EXPECT_EQ(emulator.requestsTo("/slam/get_work_status").size() - readsBefore, 5u);
  // Three attempts have two pauses between them, and none follows the last. With the readings that
  // makes 3 + 2 = 5.
  EXPECT_EQ(waits, (std::vector<milliseconds>{milliseconds(1000), milliseconds(1000)}));
}

TEST_F(PellarControllerTest, aStateThatFlipsLateIsNotStartedTwice) {
  auto device = connectedPellar();
  // The first reading still says 1, the following ones say 2. So the start is sent, read as not
  // working, and after the pause read again as working. That second reading is what prevents
  // another start.
  script("/slam/get_work_status", ok(QJsonObject{{"status", 1}}), false);
  script("/slam/get_work_status", ok(QJsonObject{{"status", 2}}));
  const auto started = test::await(device->startWork());
  ASSERT_TRUE(started.has_value());
  EXPECT_TRUE(*started);
  EXPECT_EQ(emulator.requestsTo("/slam/start_work").size(), 1u);
  EXPECT_EQ(device->state, DeviceState::Working);
}

// A start or stop whose answer is lost may still have been carried out, so the controller decides
// by reading the status. Sending again could act twice.
TEST_F(PellarControllerTest, aLostAnswerToAStartOrStopIsFollowedByReadingsNeverBySendingAgain) {
  using Lost = emulator::ScriptedReply::Action;
  struct Row {
    const char* name;
    bool start;
    Lost lost;                    // how the answer is lost after the scanner acted
    std::optional<int> reported;  // none: the scanner reports what the lost request did
    bool changed;                 // else the request's failure reaches the caller
  };
  // The "not taken" rows script the state from before the request: 1, standing by, for a start and
  // 2, working, for a stop. The other rows let the emulator report what it did.
  const Row rows[] = {
      {"start taken, answer cut", true, Lost::closeMidBody, std::nullopt, true},
      {"start taken, no answer", true, Lost::silent, std::nullopt, true},
      {"stop taken, answer cut", false, Lost::closeMidBody, std::nullopt, true},
      {"start not taken", true, Lost::closeMidBody, 1, false},
      {"stop not taken", false, Lost::closeMidBody, 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Must come before connecting, or the status scripted for the previous row would answer the
    // new controller's first readings.
    emulator.script().clearAll();
    auto device = connectedPellar();
    const QString path = row.start ? "/slam/start_work" : "/slam/end_work";
    const std::size_t before = emulator.requestsTo(path).size();
    // Added only after connecting, so the loss hits the start or stop alone.
    emulator.script().add(path, emulator::ScriptedReply::doing(row.lost));
    if (row.reported) script("/slam/get_work_status", ok(QJsonObject{{"status", *row.reported}}));
    const auto result = test::await(row.start ? device->startWork() : device->stopWork());
    // Holds for all rows, whether or not the scanner took the request.
    EXPECT_EQ(emulator.requestsTo(path).size() - before, 1u);
    // If the readings show the wanted state, the lost answer no longer matters and the call
    // succeeds. Otherwise the original request failure is returned, not a plain false.
    if (row.changed) {
      ASSERT_TRUE(result.has_value());
      EXPECT_TRUE(*result);
      EXPECT_EQ(device->state, row.start ? DeviceState::Working : DeviceState::EndWork);
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().code, ControlErrorCode::requestFailed);
    }
  }
}

TEST_F(PellarControllerTest, stopWorkEndsWhenTheScannerReportsEndWork) {
  auto device = makePellar(withSerial());
  const auto stopped = test::await(device->stopWork());
  ASSERT_TRUE(stopped.has_value());
  EXPECT_TRUE(*stopped);
  // Nothing is scripted here: the emulator's own state after the first request satisfies the
  // check, so no second one is sent.
  EXPECT_EQ(emulator.requestsTo("/slam/end_work").size(), 1u);
}

TEST_F(PellarControllerTest, noSdCardEndsStartWorkAfterTheFirstAttempt) {
  auto device = makePellar(withSerial());
  // The reply counts as a success on the wire; it is the message in its data that the controller
  // turns into an error.
  script("/slam/start_work", ok(QJsonObject{{"message", "NO_SD_CARD"}}));
  // A status of 1 alone would lead to three starts, as with the stuck scanner. One request
  // therefore shows that the missing card ends the attempts.
  script("/slam/get_work_status", ok(QJsonObject{{"status", 1}}));
  const auto started = test::await(device->startWork());
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().code, ControlErrorCode::noSdCard);
  EXPECT_EQ(started.error().detail, "NO_SD_CARD");
  EXPECT_EQ(emulator.requestsTo("/slam/start_work").size(), 1u);
}

TEST_F(PellarControllerTest, rotateSpeedIsCheckedSentAndToasted) {
  // One speed with the scanner's condition, and what must follow: the result, the number of
  // requests sent and the toasts in order.
  struct Row {
    double speed;
    bool working;
    bool scannerRefuses;
    bool result;
    int sent;
    QStringList toasted;
  };
  // Both limits are allowed: 0.5 and 1.0 are sent, 0.4 and 1.2 are not. While working, even 1.2
  // gives no toast, so the check for a running scanner comes before the range check.
  const Row rows[] = {
      {1.2, false, false, false, 0, {"The motor speed should be 0.5 ~ 1"}},
      {0.4, false, false, false, 0, {"The motor speed should be 0.5 ~ 1"}},
      {0.5, false, false, true, 1, {"Succeed!"}},
      {1.0, false, false, true, 1, {"Succeed!"}},
      // An empty refusal is no failure text: three attempts, then a result without success.
      {0.8, false, true, false, 3, {"Operation failed!"}},
      {0.8, true, false, false, 0, {}},
      {1.2, true, false, false, 0, {}},
  };
  for (const Row& row : rows) {
    emulator.script().clearAll();
    toasts.shown.clear();
    // Clearing the scripts does not empty the request log, so each row counts from its own
    // baseline.
    const std::size_t before = emulator.requestsTo("/slam/set_state").size();
    auto device = makePellar(withSerial());
    // The controller judges by the status it has stored, so it must have read the 2 before the
    // speed is set.
    if (row.working) {
      script("/slam/get_work_status", ok(QJsonObject{{"status", 2}}));
      ASSERT_EQ(test::await(device->getWorkStatus()).value(), 2);
    }
    if (row.scannerRefuses) script("/slam/set_state", refused(""));
    const auto result = test::await(device->setRotateSpeed(row.speed));
    // Rejected, refused or sent, the outcome is a value; none of these rows ends in an error.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, row.result) << row.speed;
    EXPECT_EQ(emulator.requestsTo("/slam/set_state").size() - before, std::size_t(row.sent))
        << row.speed;
    EXPECT_EQ(toasts.shown, row.toasted) << row.speed;
  }
}

// The status reply is the same in each row, so the version alone decides whether statusCode3 is
// decoded: 1445 is just below the limit, 1446 is on it, and 25000 stands for the range builds.
TEST_F(PellarControllerTest, errorStatusDecodesTheLogicWordFrom1446AndOnRangeBuilds) {
  struct Row {
    qint64 x8;
    bool decoded;
  };
  for (const Row row : {Row{1445, false}, Row{1446, true}, Row{25000, true}}) {
    emulator.script().clearAll();
    script("/slam/get_version", ok(QJsonObject{{"x8", row.x8}, {"lidar", 150}}));
    script("/slam/get_error_status",
           ok(QJsonObject{{"statusCode1", 0}, {"statusCode2", 7}, {"statusCode3", 0x5}}));
    auto device = makePellar(withSerial());
    // The version has to be known before the status is read, because decoding depends on x8.
    ASSERT_TRUE(test::await(device->getVersion()).has_value());
    const auto status = test::await(device->getErrorStatus());
    ASSERT_TRUE(status.has_value());
    const auto pellar = device->errorStatus();
    ASSERT_NE(pellar, nullptr);
    // The caller and the controller share one status object, not two equal copies.
    EXPECT_EQ(pellar.get(), status->get());
    EXPECT_EQ(pellar->statusCode3().has_value(), row.decoded) << row.x8;
  }
}

TEST_F(PellarControllerTest, aFailedErrorStatusRequestKeepsThePreviousStatus) {
  auto device = makePellar(withSerial());
  ASSERT_TRUE(test::await(device->getErrorStatus()).has_value());
  const auto before = device->errorStatus();
  ASSERT_NE(before, nullptr);
  script("/slam/get_error_status", refused(""));
  const auto again = test::await(device->getErrorStatus());
  // The refused request is not passed on as an error: the caller gets the earlier status, and the
  // pointer comparison below shows it is the very same object.
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->get(), before.get());
}

TEST_F(PellarControllerTest, cameraTextsAreLeftOutWhileTheCameraIsOff) {
  auto device = makePellar(withSerial());
  // Every camera success bit clear: the camera faults are set.
  script("/slam/get_error_status", ok(QJsonObject{{"statusCode2", 0}, {"statusCode4", 0xFD}}));
  ASSERT_TRUE(test::await(device->getErrorStatus()).has_value());
  // Leaving out the first letter matches both "Camera" and "camera".
  const auto isCamera = [](const QString& text) { return text.contains("amera"); };
  const QStringList on = device->errors();
  // The test has not read the camera state yet, and the texts are still listed: they are hidden
  // only once the camera is known to be off.
  EXPECT_EQ(std::count_if(on.begin(), on.end(), isCamera), 4) << on.join(", ").toStdString();

  emulator.state().cameraOn = false;
  // Changing the emulator is not enough; the controller learns that the camera is off through this
  // request.
  ASSERT_EQ(test::await(device->getIsCameraOn()).value(), false);
  // No new error status is requested: the list is worked out again from the stored status and the
  // new camera state.
  const QStringList off = device->errors();
  EXPECT_EQ(std::count_if(off.begin(), off.end(), isCamera), 0) << off.join(", ").toStdString();
  // Exactly the four camera texts are gone, so the other faults are still reported.
  EXPECT_EQ(off.size(), on.size() - 4);
}

TEST_F(PellarControllerTest, cameraStateReadsRealStatusBeforeStatus) {
  struct Row {
    QJsonObject data;
    bool on;
  };
  auto device = makePellar(withSerial());
  // realStatus wins where the two disagree: 0 against status 1 is off, 1 against status 0 is on.
  // Without it status decides, and -1 beside status 1 reads as on.
  for (const Row& row :
       {Row{{{"realStatus", -1}, {"status", 1}}, true},
        Row{{{"realStatus", 0}, {"status", 1}}, false},
        Row{{{"realStatus", 1}, {"status", 0}}, true}, Row{{{"status", 0}}, false}}) {
    emulator.script().clear("/slam/get_camera_status");
    script("/slam/get_camera_status", ok(row.data));
    EXPECT_EQ(test::await(device->getIsCameraOn()).value(), row.on)
        << QJsonDocument(row.data).toJson().toStdString();
    EXPECT_EQ(device->isCameraOn(), row.on);
  }
  emulator.script().clear("/slam/get_camera_status");
  script("/slam/get_camera_status", refused(""));
  // The outer result succeeds and the inner optional is empty: the refusal means "not known", not
  // "off".
  EXPECT_EQ(test::await(device->getIsCameraOn()).value(), std::nullopt);
  EXPECT_FALSE(device->isCameraOn()) << "a failed request changed the cache";
}

TEST_F(PellarControllerTest, captureAlwaysAsksForAllCameras) {
  auto device = makePellar(withSerial());
  // Asks for one camera type on purpose, so the "all" in the query cannot come from the argument.
  EXPECT_TRUE(test::await(device->capture(CameraType::color)).value());
  const auto requests = emulator.requestsTo("/slam/capture");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].queryValue("camera"), "all");
}

TEST_F(PellarControllerTest, smallReadsKeepTheirCachesOnFailure) {
  auto device = makePellar(withSerial());
  EXPECT_EQ(test::await(device->getRemainPhotoCount()).value(), 512);
  // Null data in a successful reply is not a failure: the count becomes 0 instead of staying at
  // 512.
  script("/slam/get_remain_photo_count", ok(QJsonValue()));
  EXPECT_EQ(test::await(device->getRemainPhotoCount()).value(), 0);

  ASSERT_EQ(test::await(device->getStorageStatus()).value()->freeSpace, 40960);
  // A refusal, by contrast, leaves the stored storage status in place, and the caller gets that.
  script("/slam/get_sd_card_status", refused(""));
  EXPECT_EQ(test::await(device->getStorageStatus()).value()->freeSpace, 40960);

  EXPECT_EQ(test::await(device->getExposureFrequency()).value(), 2);
  script("/slam/set_cam_exposure_param", refused(""));
  EXPECT_FALSE(test::await(device->setExposureFrequency(5)).value());
  // The refused 5 must not be stored; the cache keeps the 2 that the scanner last reported.
  EXPECT_EQ(device->exposureFrequency(), 2);
}

TEST_F(PellarControllerTest, aSerialTextNullIsKnownAndNotAskedFor) {
  // The text "null" is a serial like any other here. Taking it for a missing one would send a
  // request for the serial number.
  auto device = makePellar(withSerial("null"));
  EXPECT_EQ(test::await(device->getSnCode()).value(), "null");
  EXPECT_TRUE(emulator.requestsTo("/slam/get_serial_number").empty());
}

TEST_F(PellarControllerTest, optionalSettingsFillAbsentFieldsFromTheCache) {
  auto device = makePellar(withSerial());
  // Set to a value other than 0, so that a usbMode filled from the cache can be told from a plain
  // default.
  emulator.state().optionalSettings.insert("usbMode", 1);
  ASSERT_TRUE(test::await(device->getOptionalSettings()).value().has_value());
  // Only one field is set. The request must still carry all four, so the other three are filled in
  // and usbMode stays 1.
  OptionalSettings change;
  change.workWithoutCamera = 1;
  ASSERT_TRUE(test::await(device->setOptionalSettings(change)).value());
  const auto requests = emulator.requestsTo("/slam/set_optional_settings");
  ASSERT_EQ(requests.size(), 1u);
  // Comparing the raw query fixes the names, the values and their order at once.
  EXPECT_EQ(QString::fromUtf8(requests[0].rawQuery()),
            "usbMode=1&logLocation=0&workWithoutCamera=1&workWithoutSdCard=0");
  // After the scanner accepts, the cache holds the merged settings: the new field next to the old
  // usbMode.
  EXPECT_EQ(device->optionalSettings().workWithoutCamera, 1);
  EXPECT_EQ(device->optionalSettings().usbMode, 1);
}

// Country and mode are set by separate requests, and one refusal is enough to make the whole call
// false.
TEST_F(PellarControllerTest, wifiCountryAndModeAreTrueOnlyWhenBothAreTaken) {
  auto device = makePellar(withSerial());
  EXPECT_TRUE(test::await(device->setWifiCountryMode("DE", 2)));
  EXPECT_EQ(emulator.state().wifiCountry, "DE");
  // Only the mode is refused, so the false below cannot come from the country.
  script("/slam/set_wifi_mode", refused("no band"));
  EXPECT_FALSE(test::await(device->setWifiCountryMode("FR", 1)));
}

TEST_F(PellarControllerTest, upgradeIsNeededWhenTheLatestReleaseIsAboveTheSystemModule) {
  auto device = makePellar(withSerial());
  struct Row {
    std::optional<qint64> latest;
    bool needed;
  };
  // The installed version is 150: 151 is above it, 150 is equal and needs nothing, and an unknown
  // latest release counts as no upgrade.
  for (const Row row : {Row{151, true}, Row{150, false}, Row{std::nullopt, false}}) {
    firmware.latest = row.latest;
    EXPECT_EQ(test::await(device->isUpgradeNeeded()).value(), row.needed);
  }
  EXPECT_EQ(firmware.asked.back(), SlamDeviceType::pellar);
  // Without a firmware source the call still returns a value, false, and not an error.
  context.firmware = nullptr;
  EXPECT_FALSE(test::await(device->isUpgradeNeeded()).value());
}

}  // namespace
}  // namespace veyrun
