/*
 * Starts the built app and checks which coordinate database ends up in its data folder. Each test
 * prepares that folder, lets runOnce start and stop the app, and then queries the copy with the
 * SQLite shell.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "common/support/SqliteShell.h"
#include "support/LogLines.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

// The real app, started where it was built (its asset beside it) with its platform folders
// below a temporary folder, and stopped once it has started.
class ProjDbProcessTest : public ::testing::Test {
 protected:
  [[nodiscard]] QString appSupport() const { return root.filePath("data/OrvelRobotics/veyrun"); }
  [[nodiscard]] QString copy() const { return appSupport() + "/slam/proj.db"; }

  void runOnce() {
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path());
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", root.path());
    // No test creates this socket, so the app cannot reach the desktop's session bus.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.filePath("no-bus"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    app.setProgram(VEYRUN_APP_PATH);
    app.start();
    ASSERT_TRUE(app.waitForStarted(veyrun_test::scaledMs(5000)));
    const auto started = [&] {
      return !test::logLines(appSupport()).filter("APP初始化成功").isEmpty();
    };
    // The result is not checked here: the app is stopped first, and the assertion below then fails
    // with its error output.
    test::waitUntil(started, test::longWait);
    app.terminate();
    app.waitForFinished(veyrun_test::scaledMs(5000));
    ASSERT_TRUE(started()) << app.readAllStandardError().toStdString();
  }

  // The text comes from spatial_ref_sys, a table that PROJ's own database lacks, so a match proves
  // that the asset is in place.
  [[nodiscard]] QString utm50() const {
    return test::sqliteShell(copy(),
                             "select proj4text from spatial_ref_sys where name = "
                             "'WGS 84 / UTM zone 50N'")
        .out;
  }

  QTemporaryDir root;
};

TEST_F(ProjDbProcessTest, aFreshStartCopiesTheAsset) {
  runOnce();
  EXPECT_EQ(utm50(), "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
  EXPECT_TRUE(test::logLines(appSupport()).filter("initGcpDb").isEmpty())
      << test::logLines(appSupport()).join('\n').toStdString();
}

TEST_F(ProjDbProcessTest, anEarlierRunsCopyOfPROJsDatabaseIsReplaced) {
  ASSERT_TRUE(QDir().mkpath(appSupport() + "/slam"));
  ASSERT_TRUE(QFile::copy("/usr/share/proj/proj.db", copy()));
  // Confirms that the planted file cannot answer such a query; otherwise the final check could
  // pass without a replacement.
  ASSERT_NE(test::sqliteShell(copy(), "select count(*) from spatial_ref_sys").exitCode, 0);
  runOnce();
  EXPECT_EQ(utm50(), "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs");
}

}  // namespace
}  // namespace veyrun
