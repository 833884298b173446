#include <sys/stat.h>

#include <optional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "support/FileModes.h"
#include "support/LogLines.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::modeOf;

// The real app started with its platform folders below a temporary folder and the default
// mask of a desktop session, then stopped once it has started.
class PrivateDataProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(root.filePath("bin")));
    ASSERT_TRUE(QFile::copy(VEYRUN_APP_PATH, root.filePath("bin/veyrun")));
    QFile::setPermissions(root.filePath("bin/veyrun"), QFile::ReadOwner | QFile::ExeOwner);
  }
  [[nodiscard]] QString appSupport() const { return root.filePath("data/OrvelRobotics/veyrun"); }
  [[nodiscard]] QString store() const { return appSupport() + "/default.realm"; }

  // Runs the app until it has started and opened its object store.
  void runOnce() {
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path());
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", root.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.filePath("no-bus"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    app.setProgram(root.filePath("bin/veyrun"));
    app.start();
    ASSERT_TRUE(app.waitForStarted(veyrun_test::scaledMs(5000)));
    const auto started = [&] {
      return !test::logLines(appSupport()).filter("APP初始化成功").isEmpty();
    };
    // The object store opens beside the start-up, so its file may come a little later.
    test::waitUntil([&] { return started() && modeOf(store()) == 0600u; }, test::longWait);
    app.terminate();
    app.waitForFinished(veyrun_test::scaledMs(5000));
    ASSERT_TRUE(started()) << app.readAllStandardError().toStdString();
  }

  test::DesktopUmask desktopMask;
  QTemporaryDir root;
};

TEST_F(PrivateDataProcessTest, aFirstStartMakesTheDataTheOwnersOnly) {
  runOnce();
  EXPECT_EQ(modeOf(appSupport()), 0700u);
  EXPECT_EQ(modeOf(appSupport() + "/slam"), 0700u);
  EXPECT_EQ(modeOf(store()), 0600u);
  if (QFile::exists(appSupport() + "/slam/proj.db")) {
    EXPECT_EQ(modeOf(appSupport() + "/slam/proj.db"), 0600u);
  }
}

TEST_F(PrivateDataProcessTest, aStartNarrowsWhatAnEarlierRunLeftOpen) {
  ASSERT_TRUE(QDir().mkpath(appSupport() + "/slam"));
  {
    QFile old(store());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  }
  for (const auto& [path, mode] :
       {std::pair{appSupport(), 0755}, std::pair{appSupport() + "/slam", 0755},
        std::pair{store(), 0644}}) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
  }
  runOnce();
  EXPECT_EQ(modeOf(appSupport()), 0700u);
  EXPECT_EQ(modeOf(appSupport() + "/slam"), 0700u);
  EXPECT_EQ(modeOf(store()), 0600u);
}

}  // namespace
}  // namespace veyrun
