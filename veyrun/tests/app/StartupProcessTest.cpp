// The real app, started as a process from a copy of what the build puts beside it. Each run
// has its own platform folders below a temporary folder, no secret service and a network
// namespace of its own with loopback only, so parallel runs share no port and no packet
// leaves the machine. Where a run needs a user, the scripted user (a Qt input plug-in beside
// the copy) clicks through the real windows.
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "support/LogLines.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// A run of the whole app through its script, to its own end.
const std::chrono::milliseconds exitWait = test::longWait;

// What a clean exit never prints: QML bindings that outlived their objects, Qt's object
// warnings, the C library's heap checks and a terminate.
const QStringList errorMarkers{
    "TypeError", "ReferenceError", "QObject:",         "QQmlEngine",        "double free",
    "corrupted", "free():",        "terminate called", "QThread: Destroyed"};

class StartupProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(binDir() + "/generic"));
    for (const char* path :
         {VEYRUN_APP_PATH, VEYRUN_VIEWER_PATH, VEYRUN_BLEVO_PATH, VEYRUN_KAVO_PATH}) {
      const QString from = QString::fromUtf8(path);
      ASSERT_TRUE(QFile::copy(from, binDir() + '/' + QFileInfo(from).fileName())) << path;
    }
    // The relay with its deployment settings, as the build puts them beside the app.
    const QFileInfo relay(QString::fromUtf8(VEYRUN_RELAY_COPY_PATH));
    ASSERT_TRUE(QFile::copy(relay.filePath(), binDir() + "/streamhop"));
    ASSERT_TRUE(QFile::copy(relay.dir().filePath("streamhop.deploy.yaml"),
                            binDir() + "/streamhop.deploy.yaml"));
    ASSERT_TRUE(QFile::copy(VEYRUN_SCRIPTED_USER_PATH, binDir() + "/generic/scripted_user.so"));
  }
  QString binDir() const { return root.filePath("bin"); }
  QString appSupport() const { return root.filePath("data/OrvelRobotics/veyrun"); }
  QString settingsFile() const { return root.filePath("config/OrvelRobotics/veyrun.conf"); }
  QString errorFile() const { return binDir() + "/log/error.txt"; }

  // Where the copy shows its windows: offscreen, or a private X server with GL for the
  // viewer window, which the offscreen platform cannot open.
  enum class Screen { offscreen, xvfb };

  // Starts the copy inside its own network namespace; `script` is the scripted user's.
  void start(const QString& script = {}, Screen screen = Screen::offscreen) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path());
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", root.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.filePath("no-bus"));
    env.insert("QT_QPA_PLATFORM", screen == Screen::xvfb ? "xcb" : "offscreen");
    app.setProcessEnvironment(env);
    // unshare and the shell replace themselves with the app (or xvfb-run): signals reach it
    // directly.
    QStringList arguments{"--net", "--", "/bin/sh", "-c",
                          "ip link set lo up && exec \"$0\" \"$@\""};
    if (screen == Screen::xvfb)
      arguments << "xvfb-run"
                << "-a";
    arguments << binDir() + "/veyrun";
    if (!script.isEmpty())
      arguments << "-plugin"
                << "veyrunscripteduser:" + script;
    app.start("unshare", arguments);
    ASSERT_TRUE(app.waitForStarted(veyrun_test::scaledMs(5000)));
  }

  void startAndStop() {
    const int before = test::logLines(appSupport()).filter("APP初始化成功").size();
    start();
    const bool started = test::waitUntil(
        [&] { return test::logLines(appSupport()).filter("APP初始化成功").size() > before; },
        test::longWait);
    app.terminate();
    app.waitForFinished(veyrun_test::scaledMs(5000));
    ASSERT_TRUE(started) << app.readAllStandardError().toStdString();
    output += QString::fromUtf8(app.readAllStandardOutput());
  }

  // Waits for the app to end by itself; false (and the app killed) when it does not.
  bool endsByItself(std::chrono::milliseconds limit = exitWait) {
    const bool ended = test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, limit);
    if (!ended) {
      app.kill();
      app.waitForFinished(veyrun_test::scaledMs(5000));
    }
    errors = QString::fromUtf8(app.readAllStandardError());
    return ended;
  }

  [[nodiscard]] QStringList errorLines() const {
    QStringList found;
    for (const QString& line : errors.split('\n')) {
      for (const QString& marker : errorMarkers) {
        if (line.contains(marker)) {
          found.append(line);
          break;
        }
      }
    }
    return found;
  }

  QTemporaryDir root;
  QProcess app;
  QString output;
  QString errors;
};

TEST_F(StartupProcessTest, everyStartAppendsItsLineAndTheAppLogStarts) {
  startAndStop();
  startAndStop();
  QFile errors(errorFile());
  ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
  EXPECT_EQ(errors.readAll(), "Running on linux\nRunning on linux\n");
  EXPECT_TRUE(output.contains("logDir:" + binDir() + "/log")) << output.toStdString();
  EXPECT_TRUE(QFileInfo(appSupport() + "/slam").isDir());
}

// A second after the consent, a run without internet is told so in a dialog that awaits its
// "Confirm"; a script waits for it and answers it, or the dialog takes a later click.
const std::string answerOfflineTip =
    "see=To ensure that you enjoy the best experience brought from VEYRUN, please connect to "
    "internet and check the newest version in time+click=Confirm";

// One way out of the app, clicked through its real windows.
struct ExitPath {
  const char* name;
  std::string script;
  // The consent answer stored on the way; empty when none is given.
  const char* storedConsent;
};

class AppExitTest : public StartupProcessTest, public ::testing::WithParamInterface<ExitPath> {};

TEST_P(AppExitTest, endsWithStatusZeroAndNoErrorLine) {
  start(QString::fromStdString(GetParam().script));
  ASSERT_TRUE(endsByItself()) << "still running; stderr:\n" << errors.toStdString();
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
  QFile recorded(errorFile());
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  EXPECT_EQ(recorded.readAll(), "Running on linux\n");
  const QSettings settings(settingsFile(), QSettings::IniFormat);
  EXPECT_EQ(settings.value("isAgreedPolicy").toString(), GetParam().storedConsent);
}

INSTANTIATE_TEST_SUITE_P(Paths, AppExitTest,
                         ::testing::Values(ExitPath{"disagree", "click=Disagree", "0"},
                                           ExitPath{"agreeThenCloseAndConfirm",
                                                    "click=Agree+" + answerOfflineTip +
                                                        "+close+see=Exit VEYRUN?+click=Confirm",
                                                    "1"},
                                           ExitPath{"closeDuringConsentAndConfirm",
                                                    "close+click=Confirm", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// After "Agree" the RTK module starts exactly once with its services, and the run still ends
// cleanly.
TEST_F(StartupProcessTest, theModuleStartsOnceAfterTheConsent) {
  start(QString::fromStdString("click=Agree+" + answerOfflineTip +
                               "+close+see=Exit VEYRUN?+click=Confirm"));
  ASSERT_TRUE(endsByItself()) << "still running; stderr:\n" << errors.toStdString();
  EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
  // The module's services run: voice announcements, device reports and the APN database,
  // loaded once for the receiver's checks.
  EXPECT_EQ(errors.count("no voice announcements yet"), 0) << errors.toStdString();
  EXPECT_EQ(errors.count("no device reports yet"), 0);
  EXPECT_EQ(errors.count("COSAReader: load:"), 1);
  // The floating status window is part of the module now: nothing is reported missing.
  EXPECT_EQ(errors.count("the window stays off"), 0);
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
}

// "Link" without a code: the app's own relay refuses it, and the user reads why.
TEST_F(StartupProcessTest, linkWithoutACodeShowsTheRelaysRefusal) {
  const QString refusal = QStringLiteral("The relay ended: 启动参数缺失，sn和secret必须提供");
  // The page's own connect button reads "Confirm" too: the exit question is awaited first.
  start(QString::fromStdString("click=Agree+" + answerOfflineTip) +
            "+click=Link+click=Confirm+see=" + refusal + "+close+see=Exit VEYRUN?+click=Confirm",
        Screen::xvfb);
  ASSERT_TRUE(endsByItself()) << "still running; stderr:\n" << errors.toStdString();
  EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
  // The page showed it before the window was closed.
  EXPECT_TRUE(errors.contains("scripted user: done see=" + refusal)) << errors.toStdString();
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
  EXPECT_TRUE(QFileInfo::exists(appSupport() + "/relay/config.yaml"));
}

// Busy loops on every core for as long as the object lives: the exit below raced the viewer
// window's start on a loaded machine.
class BusyCores {
 public:
  explicit BusyCores(int count) {
    for (int i = 0; i < count; ++i) {
      loops.push_back(std::make_unique<QProcess>());
      loops.back()->start("/bin/sh", {"-c", "while :; do :; done"});
    }
  }
  ~BusyCores() {
    for (const auto& loop : loops) {
      loop->kill();
      loop->waitForFinished(5000);
    }
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::vector<std::unique_ptr<QProcess>> loops;
};

class ExitUnderLoadTest : public StartupProcessTest, public ::testing::WithParamInterface<int> {};

// "Link" opens the viewer window and starts the relay, which refuses the missing code and
// ends at once, so the window is closed while it may still be starting; the user leaves the
// app right away. The window's close must take effect whenever it comes, and the exit must
// wait for the window however long it takes: no thread is cut off.
TEST_P(ExitUnderLoadTest, closingRightAfterTheLinkPreviewOpensEndsWithStatusZero) {
  const BusyCores busy(QThread::idealThreadCount());
  start(QString::fromStdString("click=Agree+" + answerOfflineTip) +
            "+click=Link+click=Confirm+close+see=Exit VEYRUN?+click=Confirm",
        Screen::xvfb);
  // Every core is busy: the whole run, start to end, takes longer than usual.
  ASSERT_TRUE(endsByItself(exitWait * 3 / 2)) << "still running; stderr:\n" << errors.toStdString();
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors.toStdString();
  EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
  EXPECT_FALSE(errors.contains("terminating")) << errors.toStdString();
  EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
  // Nothing went wrong on the way out: the error file holds only its start line.
  QFile recorded(errorFile());
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  EXPECT_EQ(recorded.readAll(), "Running on linux\n");
}

INSTANTIATE_TEST_SUITE_P(Runs, ExitUnderLoadTest, ::testing::Range(0, 2));

// The firmware store is loaded before the first screen: a damaged one is started empty with one
// log line, and a stored release survives a run in which no cloud answers.
TEST_F(StartupProcessTest, theFirmwareStoreLoadsBeforeTheFirstScreen) {
  ASSERT_TRUE(QDir().mkpath(appSupport()));
  const auto writeStore = [this](const QByteArray& bytes) {
    QFile store(appSupport() + "/slam_firmware");
    return store.open(QIODevice::WriteOnly) && store.write(bytes) == bytes.size();
  };
  ASSERT_TRUE(writeStore("{not json"));
  startAndStop();
  EXPECT_EQ(test::logLines(appSupport()).filter("SlamFirmwareStore").size(), 1);
  const QByteArray stored =
      R"({"pellar":"{\"content\":\"c\",\"fileUrl\":\"http://127.0.0.1:9/pellar_ota_v2.bin\",)"
      R"(\"isForce\":false,\"md5\":null,\"version\":200,\"versionStr\":null}"})";
  ASSERT_TRUE(writeStore(stored));
  startAndStop();
  EXPECT_EQ(test::logLines(appSupport()).filter("SlamFirmwareStore").size(), 1);
  QFile after(appSupport() + "/slam_firmware");
  ASSERT_TRUE(after.open(QIODevice::ReadOnly));
  EXPECT_EQ(after.readAll(), stored);
}

}  // namespace
}  // namespace veyrun
