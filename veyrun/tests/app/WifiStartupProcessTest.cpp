// The real app, started as a process on this test's private system bus, with and without a
// NetworkManager mock there. Each run has its own platform folders and a network namespace of
// its own with loopback only; the bus is a socket file, which the namespace still reaches.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "TimeFactor.h"
#include "slam/controllers/WifiMockFixture.h"
#include "support/LogLines.h"

namespace veyrun {
namespace {

using test::waitUntil;

class WifiStartupProcessTest : public test::WifiMockFixture {
 protected:
  void SetUp() override {
    WifiMockFixture::SetUp();
    ASSERT_TRUE(QDir().mkpath(root.filePath("bin")));
    ASSERT_TRUE(QFile::copy(VEYRUN_APP_PATH, root.filePath("bin/veyrun")));
  }
  void TearDown() override {
    if (app.state() != QProcess::NotRunning) {
      app.terminate();
      if (!app.waitForFinished(veyrun_test::scaledMs(5000))) app.kill();
      app.waitForFinished(veyrun_test::scaledMs(5000));
    }
    WifiMockFixture::TearDown();
  }
  [[nodiscard]] QString appSupport() const { return root.filePath("data/OrvelRobotics/veyrun"); }
  [[nodiscard]] QStringList appLog() const { return test::logLines(appSupport()); }
  [[nodiscard]] QString console() {
    consoleText += QString::fromUtf8(app.readAll());
    return consoleText;
  }

  void start(const QString& systemBus) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path());
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", root.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.filePath("no-bus"));
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(VEYRUN_IN_NETNS_PATH, {root.filePath("bin/veyrun")});
    ASSERT_TRUE(app.waitForStarted(veyrun_test::scaledMs(5000)));
    ASSERT_TRUE(
        waitUntil([&] { return !appLog().filter("APP初始化成功").isEmpty(); }, test::longWait))
        << console().toStdString();
  }

  QTemporaryDir root;
  QProcess app;
  QString consoleText;
};

TEST_F(WifiStartupProcessTest, theAppFollowsTheWifiNetworkManagerReports) {
  startMock();
  mock->setActiveAccessPoint(device, scannerAp);
  start(test::WifiBusEnvironment::bus().address());
  ASSERT_TRUE(waitUntil([&] { return console().contains("Wi-Fi through NetworkManager on"); },
                        test::longWait))
      << console().toStdString();

  // A connectivity change reaches the repository through the connection controller, which
  // reads the scanner's network from the daemon. On a loaded machine the first change can
  // come before the app has read that network, so it is logged without it: the change is
  // made again (another level each time) until a report names the network.
  uint level = 3;
  QElapsedTimer sinceChange;
  mock->setConnectivity(level);
  sinceChange.start();
  ASSERT_TRUE(waitUntil(
      [&] {
        if (!appLog().filter(QStringLiteral("update Connection ") + scannerSsid).isEmpty())
          return true;
        if (sinceChange.elapsed() > veyrun_test::scaledMs(1000)) {
          level = level == 3 ? 4 : 3;
          mock->setConnectivity(level);
          sinceChange.restart();
        }
        return false;
      },
      test::longWait))
      << appLog().join('\n').toStdString() << console().toStdString();
  EXPECT_EQ(console().count("no Wi-Fi"), 0);
}

struct NoWifiRow {
  const char* name;
  bool withBus;
  const char* line;
};

void PrintTo(const NoWifiRow& row, std::ostream* out) {
  *out << row.name;
}

class WifiStartupWithoutNetworkManagerTest : public WifiStartupProcessTest,
                                             public ::testing::WithParamInterface<NoWifiRow> {};

TEST_P(WifiStartupWithoutNetworkManagerTest, theAppStartsAndSaysOnceThatThereIsNoWifi) {
  const NoWifiRow& row = GetParam();
  start(row.withBus ? test::WifiBusEnvironment::bus().address()
                    : "unix:path=" + root.filePath("no-system-bus"));
  ASSERT_TRUE(waitUntil([&] { return console().contains(row.line); }, test::longWait))
      << console().toStdString();
  EXPECT_EQ(console().count("no Wi-Fi"), 1) << console().toStdString();
  EXPECT_EQ(app.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WifiStartupWithoutNetworkManagerTest,
    ::testing::Values(NoWifiRow{"noDaemonOnTheBus", true,
                                "no Wi-Fi: NetworkManager is not on the system bus"},
                      NoWifiRow{"noSystemBus", false, "no Wi-Fi: no system bus"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
