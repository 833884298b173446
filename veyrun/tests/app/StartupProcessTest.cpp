#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/LogLines.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// Starts the real app from a copy in a temporary folder, with its platform
// folders below that folder and no secret service, and stops it once started.
class StartupProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(binDir()));
    ASSERT_TRUE(QFile::copy(VEYRUN_APP_PATH, binDir() + "/veyrun"));
    QFile::setPermissions(binDir() + "/veyrun", QFile::ReadOwner | QFile::ExeOwner);
  }
  QString binDir() const { return root.filePath("bin"); }
  QString appSupport() const { return root.filePath("data/OrvelRobotics/veyrun"); }

  void startAndStop() {
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path());
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", root.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.filePath("no-bus"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    app.setProgram(binDir() + "/veyrun");
    app.start();
    ASSERT_TRUE(app.waitForStarted(5000));
    const int before = test::logLines(appSupport()).filter("APP初始化成功").size();
    const bool started = test::waitUntil(
        [&] { return test::logLines(appSupport()).filter("APP初始化成功").size() > before; },
        test::longWait);
    app.terminate();
    app.waitForFinished(5000);
    ASSERT_TRUE(started) << app.readAllStandardError().toStdString();
    output += QString::fromUtf8(app.readAllStandardOutput());
  }

  QTemporaryDir root;
  QString output;
};

TEST_F(StartupProcessTest, everyStartAppendsItsLineAndTheAppLogStarts) {
  startAndStop();
  startAndStop();
  QFile errors(binDir() + "/log/error.txt");
  ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
  EXPECT_EQ(errors.readAll(), "Running on linux\nRunning on linux\n");
  EXPECT_TRUE(output.contains("logDir:" + binDir() + "/log")) << output.toStdString();
  EXPECT_TRUE(QFileInfo(appSupport() + "/slam").isDir());
}

}  // namespace
}  // namespace veyrun
