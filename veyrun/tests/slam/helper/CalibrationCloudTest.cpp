// The calibration download through the app's own cloud client on the device-cloud base,
// against the fake cloud, with the file on a loopback file host.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "api/AirportCloudClient.h"
#include "api/FakeCloud.h"
#include "api/HttpManager.h"
#include "app/Preferences.h"
#include "common/webdav/ScriptedHttpServer.h"
#include "slam/helper/CalibrationHelper.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

constexpr const char* calibSerial = "TORMUND2204001";

class CalibrationCloudTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a cloud
  // that is not listening.
  void SetUp() override { ASSERT_TRUE(cloud.isListening()); }

  // The extra path segment is why the fake cloud sees "/aiot/api/device/slam/calibUpgrade" below.
  [[nodiscard]] QString airport() const { return cloud.origin() + "/aiot"; }

  test::TempFolders folders;
  test::FakeCloud cloud;
  test::ScriptedHttpServer files;
  // Members are built in the order of their declaration: http needs cloud, client needs http, and
  // helper needs prefs, client and folders. Moving one above what it uses would hand over an
  // object that does not exist yet.
  api::HttpManager http{api::CloudDeps{
      .airportUrl = [this] { return airport(); },
      .token = [] { return std::optional<QString>("dc-token"); },
      .locale = [] { return std::optional<SupportedLocale>(); },
      .toast = [](const QString&) {},
      .logOut = [] {},
      .slam = {},
      .timeouts = {},
  }};
  api::AirportCloudClient client{http, [this] { return airport(); }};
  Preferences prefs{folders.path("prefs.ini")};
  CalibrationHelper helper{CalibrationHelperDeps{
      .preferences = prefs,
      .cloud = client,
      .deviceTypeOf = [](const QString&) { return SlamDeviceType::tormund; },
      .documents = folders.get().documents,
      .webDav = {},
      .downloadInactivity = std::chrono::milliseconds(2000),
  }};
};

TEST_F(CalibrationCloudTest, theCloudsFileIsFetchedAndItsVersionCached) {
  const QByteArray yaml = "version: 3\nparameters:\n  hardware:\n    sn: TORMUND2204001\n";
  // Both servers are scripted before the download starts. The cloud's answer carries an address on
  // the file host, so one call makes two requests, one to each server.
  cloud.script({QJsonObject{
      {"path", "/aiot/api/device/slam/calibUpgrade"},
      {"json", QJsonObject{{"status", 0},
                           {"message", "success"},
                           {"data", QJsonObject{{"file_url", files.url() + "calib/v3.yaml"}}}}}}});
  files.script(test::ScriptedHttpServer::reply(200, yaml));
  const auto version = test::await(helper.downloadFromServer(calibSerial));
  // This tests the outer result, which holds an error when the download fails. The version inside
  // is optional in its turn.
  ASSERT_TRUE(version) << version.error().detail.toStdString();
  EXPECT_EQ(*version, 3);
  const auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].value("method"), "GET");
  EXPECT_EQ(requests[0].value("path"), "/aiot/api/device/slam/calibUpgrade");
  // Comparing the whole list also proves that the serial is the only query item sent.
  EXPECT_EQ(test::FakeCloud::query(requests[0]),
            (std::vector<std::pair<QString, QString>>{{"serial_no", calibSerial}}));
  QFile local(folders.get().documents + "/calibration/" + calibSerial + "/slam_calib.yaml");
  ASSERT_TRUE(local.open(QIODevice::ReadOnly));
  EXPECT_EQ(local.readAll(), yaml);
  // The version is 3 because the downloaded YAML says so; the cloud's answer names no version.
  EXPECT_EQ(helper.cache().getLocalCalibVersionOfDevice(calibSerial).version, 3);
}

TEST_F(CalibrationCloudTest, aRefusalEndsWithItsLineAndOnFail) {
  cloud.script({QJsonObject{{"path", "/aiot/api/device/slam/calibUpgrade"},
                            {"json", QJsonObject{{"status", 4}, {"message", "unknown device"}}}}});
  int failed = 0;
  const auto version = test::await(helper.downloadFromServer(calibSerial, [&] { ++failed; }));
  // A refusal by the cloud is not an error of the call: the outer result holds a value, and the
  // optional inside it is empty.
  ASSERT_TRUE(version);
  EXPECT_EQ(*version, std::nullopt);
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(test::logLines(folders.get().appSupport)
                .filter("E CalibrationHelper::downloadFromServer 请求失败,unknown device, ")
                .size(),
            1);
  EXPECT_TRUE(files.requests().empty());
  // The key is absent rather than empty, so the refusal wrote no record at all.
  EXPECT_EQ(prefs.text("cachedCalib"), std::nullopt);
}

}  // namespace
}  // namespace veyrun
