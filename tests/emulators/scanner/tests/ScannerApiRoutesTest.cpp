// The emulator's default answers decode under the app's own records, per model.
#include "ScannerApiRoutes.h"

#include <functional>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "slam/models/BaseStatus.h"
#include "slam/models/Battery.h"
#include "slam/models/Camera.h"
#include "slam/models/DeviceCodes.h"
#include "slam/models/MappingStatus.h"
#include "slam/models/MotorBoard.h"
#include "slam/models/OptionalSettings.h"
#include "slam/models/PellarErrorStatus.h"
#include "slam/models/PellarVersions.h"
#include "slam/models/QuillonVersions.h"
#include "slam/models/RunState.h"
#include "slam/models/SdkStatus.h"
#include "slam/models/SlamGen2Status.h"
#include "slam/models/SlamMotorStatus.h"
#include "slam/models/SlamRecordPoint.h"
#include "slam/models/SlamTakeCareInfo.h"
#include "slam/models/SlamTime.h"
#include "slam/models/SorvikVersions.h"
#include "slam/models/StorageStatus.h"
#include "slam/models/TormundVersions.h"
#include "slam/models/WifiStatusPellar.h"
#include "slam/models/WifiStatusSorvik.h"

namespace veyrun::emulator {
namespace {

// The "data" of the answer to GET target, after checking the envelope.
QJsonObject dataOf(const RouteTable& routes, const char* target) {
  HttpRequest request;
  request.method = "GET";
  request.target = target;
  const HttpResponse response = routes.handle(request);
  // The checks here are EXPECT because ASSERT returns without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(response.status, 200) << target;
  const QJsonObject envelope = QJsonDocument::fromJson(response.body).object();
  // The -1 default keeps an absent or non-numeric status from passing as the 0 of success.
  EXPECT_EQ(envelope.value("status").toInt(-1), 0) << target;
  EXPECT_TRUE(envelope.value("message").isString()) << target;
  // If data is not an object, the result is an empty object, and its fields then read as their
  // defaults.
  return envelope.value("data").toObject();
}

// Wraps a record's static reader so that readers of different record types fit into one table. The
// result shrinks to a bool, so the record's own error detail is reported as a test failure first;
// the bool alone would not say why the data was refused.
template <class Record>
std::function<bool(const QJsonObject&)> reads(RecordResult<Record> (*read)(const QJsonObject&)) {
  return [read](const QJsonObject& data) {
    const auto record = read(data);
    if (!record) ADD_FAILURE() << record.error().detail.toStdString();
    return record.has_value();
  };
}

// One row of a decode table: the target to GET and the reader that must accept its data.
struct Decode {
  const char* target;
  std::function<bool(const QJsonObject&)> read;
};

// Gives each test a fresh state and route table for one scanner model. The model is set before
// resetWork and install run, so both work on a state that already names it. A test can still
// change the state afterwards, since the handlers read it when a request comes in.
class ScannerApiRoutesTest : public ::testing::TestWithParam<ScannerModel> {
 protected:
  void SetUp() override {
    state.model = GetParam();
    state.resetWork();
    ScannerApiRoutes::install(routes, state);
  }
  // Goes on after a failed row, so a single run names all targets of the table that do not decode.
  void expectDecoded(const std::vector<Decode>& decodes) {
    for (const Decode& decode : decodes) {
      EXPECT_TRUE(decode.read(dataOf(routes, decode.target))) << decode.target;
    }
  }

  // Declared before routes and therefore destroyed after them, because the installed handlers keep
  // using this object.
  ScannerState state;
  RouteTable routes;
};

TEST_P(ScannerApiRoutesTest, sharedAnswersDecode) {
  expectDecoded({{"/", reads(&SdkStatus::map)},
                 {"/slam/get_sys_time", reads(&SlamTime::fromMap)},
                 {"/slam/get_take_care_info", reads(&SlamTakeCareInfo::map)},
                 {"/slam/get_mapping_info", reads(&MappingStatus::fromJson)}});
  EXPECT_EQ(dataOf(routes, "/slam/get_serial_number").value("serialNo").toString(), state.serial);
}

TEST_P(ScannerApiRoutesTest, anAddAnswersItsStatusAndMarkAndTheListHoldsThePoint) {
  // Adding a point is a GET with a side effect: this point and the one added below through the
  // /sorvik path both land in the list read afterwards.
  const QJsonObject added = dataOf(routes, "/slam/record_point_with_name?type=3&name=p");
  EXPECT_EQ(added.value("status").toInt(), 1);
  // Compared as a QJsonValue so that the JSON type counts as well: the number 0 here, the text 12
  // once markIndexAsText is set. toInt() would also give 0 for a text.
  EXPECT_EQ(added.value("mark_idex"), QJsonValue(0));
  state.markIndex = 12;
  state.markIndexAsText = true;
  EXPECT_EQ(dataOf(routes, "/sorvik/record_point?name=q").value("mark_idex"), QJsonValue("12"));
  const QJsonArray list = dataOf(routes, "/slam/get_record_point_list").value("result").toArray();
  ASSERT_EQ(list.size(), 2);
  const auto first = SlamRecordPoint::fromMap(list.at(0).toObject());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->name, "p");
  // The type=3 of the add request comes back as feature.
  EXPECT_EQ(first->type, SlamRecordPointType::feature);
  // The list's index counts from 0 and is separate from the mark: the second point has index 1
  // although its mark was 12.
  EXPECT_EQ(list.at(1).toObject().value("index").toInteger(), 1);
}

TEST_P(ScannerApiRoutesTest, generationAnswersDecode) {
  switch (GetParam()) {
    // This model has its own status records and returns before the checks after the switch. The
    // other three differ in their version record here and then break out to the answers they
    // share.
    case ScannerModel::pellar:
      expectDecoded({{"/slam/get_version", reads(&PellarVersions::map)},
                     {"/slam/get_error_status", reads(&PellarErrorStatus::map)},
                     {"/slam/get_wifi_status", reads(&WifiStatusPellar::map)},
                     {"/slam/get_sd_card_status", reads(&StorageStatus::map)},
                     {"/slam/get_motor_status", reads(&SlamMotorStatus::map)},
                     {"/slam/get_device_code", reads(&DeviceCodes::map)},
                     {"/slam/get_device_status", reads(&BaseStatus::map)},
                     {"/slam/get_optional_settings", reads(&OptionalSettings::fromMap)}});
      {
        // Decoding proves the shape alone, so the values of the default answer are checked too.
        // The block keeps status local, because a later case label may not jump past its
        // initialization.
        const auto status = PellarErrorStatus::map(dataOf(routes, "/slam/get_error_status"));
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->allSet()) << status->toString().toStdString();
      }
      return;
    case ScannerModel::quillon:
      expectDecoded({{"/slam/get_version", reads(&QuillonVersions::map)}});
      break;
    case ScannerModel::tormund:
      expectDecoded({{"/slam/get_version", reads(&TormundVersions::map)}});
      break;
    case ScannerModel::sorvik:
      expectDecoded({{"/slam/get_version", reads(&SorvikVersions::map)}});
      break;
  }
  expectDecoded({{"/slam/get_error_status", reads(&SlamGen2Status::fromMap)},
                 {"/slam/get_wifi_status", reads(&WifiStatusSorvik::fromMap)},
                 {"/sorvik/get_battery_state", reads(&Battery::fromMap)},
                 {"/sorvik/get_camera_info", reads(&Camera::fromMap)},
                 {"/sorvik/get_run_state", reads(&RunState::fromMap)},
                 {"/sorvik/get_motor_board_state", reads(&MotorBoard::fromMap)}});
}

INSTANTIATE_TEST_SUITE_P(Models, ScannerApiRoutesTest,
                         ::testing::Values(ScannerModel::pellar, ScannerModel::quillon,
                                           ScannerModel::tormund, ScannerModel::sorvik),
                         [](const auto& info) {
                           // The model's text becomes part of the test name, so it has to be
                           // unique per model and hold nothing but letters, digits and
                           // underscores.
                           return scannerModelText(info.param).toStdString();
                         });

TEST(ScannerCameraConfigTest, aWrittenSwitchOrExposureIsWhatTheNextReadReports) {
  ScannerState state;
  state.model = ScannerModel::sorvik;
  RouteTable routes;
  ScannerApiRoutes::install(routes, state);
  // Asks the routes again on each call, so a check sees what the write before it left in the
  // state.
  const auto camera = [&] { return dataOf(routes, "/sorvik/get_camera_info"); };
  EXPECT_EQ(camera().value("optCamOpen").toInt(), 1);

  (void)dataOf(routes, "/sorvik/set_camera_configs?camType=4&controlType=1&param=0");
  // camType=4 addresses the optCam fields, and controlType=1 with param=0 switches that camera
  // off. The corCam switch must stay at 1.
  EXPECT_EQ(camera().value("optCamOpen").toInt(), 0);
  EXPECT_EQ(camera().value("corCamOpen").toInt(), 1);
  (void)dataOf(routes, "/sorvik/set_camera_configs?camType=2&controlType=6&param=1");
  // controlType=6 writes the exposure instead of the switch, here for camType=2, while the other
  // camera's exposure remains 2.
  EXPECT_EQ(camera().value("corCamExpos").toInt(), 1);
  EXPECT_EQ(camera().value("optCamExpos").toInt(), 2);
  // Switching on sets the state's "on" bit, switching off clears it.
  (void)dataOf(routes, "/sorvik/set_camera_configs?camType=2&controlType=1&param=1");
  // The mask looks at the lowest bit alone, so other bits in the state value do not affect the
  // check.
  EXPECT_EQ(camera().value("corCamState").toInt() & 1, 1);
  (void)dataOf(routes, "/sorvik/set_camera_configs?camType=2&controlType=1&param=0");
  EXPECT_EQ(camera().value("corCamState").toInt() & 1, 0);

  // Sent by hand because dataOf expects envelope status 0, and camType=3 has to be refused with
  // status 1.
  HttpRequest unknown;
  unknown.method = "GET";
  unknown.target = "/sorvik/set_camera_configs?camType=3&controlType=1&param=0";
  const QJsonObject refused = QJsonDocument::fromJson(routes.handle(unknown).body).object();
  EXPECT_EQ(refused.value("status").toInt(), 1);
}

TEST(ScannerStreamServiceTest, startHandsOutTheCodeThatStatusReportsUntilStop) {
  ScannerState state;
  RouteTable routes;
  ScannerApiRoutes::install(routes, state);
  // Set after install, so the handlers have to look the code up at request time.
  state.streamCode = QStringLiteral("135790");
  const auto status = [&] { return dataOf(routes, "/slam/get_stream_status"); };
  // The true default makes an absent or non-boolean is_running fail here instead of passing as
  // false.
  EXPECT_FALSE(status().value("is_running").toBool(true));
  // The code stays hidden while the stream is stopped, even though the state already holds one.
  EXPECT_EQ(status().value("code").toString(), "");

  EXPECT_EQ(dataOf(routes, "/slam/start_stream").value("code").toString(), "135790");
  EXPECT_TRUE(state.streamRunning);
  EXPECT_TRUE(status().value("is_running").toBool());
  EXPECT_EQ(status().value("code").toString(), "135790");

  (void)dataOf(routes, "/slam/stop_stream");
  EXPECT_FALSE(state.streamRunning);
  EXPECT_FALSE(status().value("is_running").toBool(true));
  EXPECT_EQ(status().value("code").toString(), "");
}

// The test moves the job clock itself with advanceJob, so it can look at exact steps without
// waiting: data ready at 2, project path at 3, and saving for 2 after the end of work.
TEST(ScannerJobClockTest, workTimeReadinessProjectPathAndSavingFollowTheTestsClock) {
  for (const ScannerModel model : {ScannerModel::pellar, ScannerModel::sorvik}) {
    ScannerState state;
    state.model = model;
    state.resetWork();
    state.dataReadyAt = 2;
    state.projectPathAfter = 3;
    state.savingFor = 2;
    RouteTable routes;
    ScannerApiRoutes::install(routes, state);
    // The two models report work time and project path under different targets. The lambdas below
    // hide that, so the same steps serve both.
    const bool first = model == ScannerModel::pellar;
    const auto workTime = [&] {
      return first ? dataOf(routes, "/slam/get_take_care_info").value("currentWorkTime").toInt()
                   : dataOf(routes, "/sorvik/get_run_state").value("record_time").toInt();
    };
    const auto hasPath = [&] {
      if (!first) return dataOf(routes, "/sorvik/get_proj_state").value("prj_path").isString();
      // Here data is the path itself, a string, which dataOf would turn into an empty object.
      HttpRequest request;
      request.method = "GET";
      request.target = "/slam/get_prop?key=pellar.project.path";
      return QJsonDocument::fromJson(routes.handle(request).body).object().value("data").isString();
    };
    // Before work starts, pellar reports 0 and sorvik -1.
    EXPECT_EQ(workTime(), first ? 0 : -1);
    static_cast<void>(dataOf(routes, "/slam/start_work"));
    state.advanceJob(2);
    EXPECT_EQ(workTime(), 2);
    // The clock stands at 2, one step short of projectPathAfter, so the path appears after the
    // next advance.
    EXPECT_FALSE(hasPath());
    if (!first) {
      EXPECT_EQ(dataOf(routes, "/slam/get_error_status").value("code_command").toInt(), 0x8000);
    }
    state.advanceJob(1);
    EXPECT_TRUE(hasPath());
    static_cast<void>(dataOf(routes, "/slam/end_work"));
    std::vector<int> mapping;
    for (int s = 0; s < 3; ++s) {
      // Read before the clock advances, so the values belong to 0, 1 and 2 steps after end_work.
      // With savingFor at 2 the first two are 4 and 5, and the third, with saving over, is 2.
      mapping.push_back(dataOf(routes, "/slam/get_mapping_info").value("state").toInt());
      state.advanceJob(1);
    }
    EXPECT_EQ(mapping, (std::vector<int>{4, 5, 2}));
  }
}

TEST(ScannerJobClockTest, deviceTempCanBeLeftOut) {
  ScannerState state;
  state.deviceTemp.reset();
  RouteTable routes;
  ScannerApiRoutes::install(routes, state);
  const QJsonObject status =
      dataOf(routes, "/").value("config").toObject().value("Status").toObject();
  // An unset temperature drops the key altogether rather than sending null or 0; algVersion shows
  // that the rest of Status is still there.
  EXPECT_FALSE(status.contains("DeviceTemp"));
  EXPECT_TRUE(status.contains("algVersion"));
}

}  // namespace
}  // namespace veyrun::emulator
