// The real app as `make run` starts it, with the cloud host preference pointed at the fake cloud
// and the online probe at "localhost": the device list controller starts under the desktop
// console and registers the installation once. App and fake share a network namespace of
// their own with loopback only, so the fake's port is free whatever else runs.
#include <gtest/gtest.h>

#include "app/DeviceListProcess.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::waitUntil;

constexpr const char* installation = test::deviceListInstallation;

class DeviceListStartupProcessTest : public test::DeviceListProcess {};

TEST_F(DeviceListStartupProcessTest, theDeviceListStartsAndRegistersTheInstallationOnce) {
  ASSERT_NO_FATAL_FAILURE(scriptUnknownInstallation());
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(
      waitUntil([&] { return !appLog().filter("device list started").isEmpty(); }, test::longWait))
      << console().toStdString();
  ASSERT_TRUE(
      waitUntil([&] { return !requestsTo("/aiot/api/device/slam/save").empty(); }, test::longWait))
      << console().toStdString() << appLog().join('\n').toStdString();
  // The app prints the line before the save goes out, but the console comes through a pipe
  // this process reads in its own time, later than the fake's log can show the save.
  EXPECT_TRUE(waitUntil([&] { return console().contains("timer check wifi"); }, test::longWait))
      << console().toStdString();
  // Nothing more comes for a while: the registration ran once.
  EXPECT_FALSE(waitUntil(
      [&] {
        return requestsTo("/aiot/api/device/slam/info").size() > 1 ||
               requestsTo("/aiot/api/device/slam/save").size() > 1;
      },
      std::chrono::milliseconds(3000)));
  const auto reads = requestsTo("/aiot/api/device/slam/info");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].value("method").toString(), "GET");
  EXPECT_EQ(reads[0].value("query").toString(), QStringLiteral("serial_no=") + installation)
      << QJsonDocument(reads[0]).toJson().toStdString();
  const auto saves = requestsTo("/aiot/api/device/slam/save");
  ASSERT_EQ(saves.size(), 1u);
  const QString saved = QString::fromUtf8(QJsonDocument(saves[0]).toJson());
  EXPECT_TRUE(saved.contains(installation)) << saved.toStdString();
  EXPECT_TRUE(saved.contains("VEYRUN")) << saved.toStdString();
  // Signed out (no secret service at all): no user to refresh.
  EXPECT_TRUE(requestsTo("/aiot/api/system/user/info").empty());
  EXPECT_EQ(app.state(), QProcess::Running);
}

}  // namespace
}  // namespace veyrun
