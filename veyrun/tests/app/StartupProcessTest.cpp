// The real app, started as a process from a copy of what the build puts beside it. Each run
// has its own platform folders below a temporary folder, no secret service and a network
// namespace of its own with loopback only, so parallel runs share no port and no packet
// leaves the machine. Where a run needs a user, the scripted user (a Qt input plug-in beside
// the copy) clicks through the real windows.
#include <csignal>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "support/LogLines.h"
#include "support/TestTimeout.h"
#include "support/XwdGrab.h"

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
    // The namespace's script and the shell replace themselves with the app (or the X server's
    // script, which hands signals on to it).
    QStringList arguments{"/bin/sh", "-c", prelude + "exec \"$0\" \"$@\""};
    if (screen == Screen::xvfb) {
      arguments << QString::fromUtf8(VEYRUN_WITH_XVFB_PATH) << "-f" << xauthFile();
      if (!xvfbScreen.isEmpty())
        arguments << "-s"
                  << "-screen 0 " + xvfbScreen;
    }
    arguments << binDir() + "/veyrun";
    if (!script.isEmpty())
      arguments << "-plugin"
                << "veyrunscripteduser:" + script;
    app.start(VEYRUN_IN_NETNS_PATH, arguments);
    ASSERT_TRUE(app.waitForStarted(veyrun_test::scaledMs(5000)));
  }

  // Starts the app and stops it once it has logged its start and, when given, one more line
  // with `alsoLogged` (steps after the start's line run later on a loaded machine).
  void startAndStop(const QString& alsoLogged = {}) {
    const auto count = [this](const QString& text) {
      return test::logLines(appSupport()).filter(text).size();
    };
    const int before = count("APP初始化成功");
    const int alsoBefore = alsoLogged.isEmpty() ? 0 : count(alsoLogged);
    start();
    const bool started = test::waitUntil(
        [&] {
          return count("APP初始化成功") > before &&
                 (alsoLogged.isEmpty() || count(alsoLogged) > alsoBefore);
        },
        test::longWait);
    app.terminate();
    app.waitForFinished(veyrun_test::scaledMs(5000));
    const QString stderrText = QString::fromUtf8(app.readAllStandardError());
    errors += stderrText;
    ASSERT_TRUE(started) << stderrText.toStdString();
    output += QString::fromUtf8(app.readAllStandardOutput());
  }

  // Waits for the app to end by itself; false (and the app killed) when it does not.
  bool endsByItself(std::chrono::milliseconds limit = exitWait) {
    const bool ended = test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, limit);
    if (!ended) {
      app.kill();
      app.waitForFinished(veyrun_test::scaledMs(5000));
    }
    errors += QString::fromUtf8(app.readAllStandardError());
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

  QString xauthFile() const { return root.filePath("Xauthority"); }

  QTemporaryDir root;
  // Shell commands run inside the namespace before the app, each ending in "&& " or "; ".
  QString prelude;
  // The private X server's screen, as "<width>x<height>x<depth>"; empty for the script's own.
  QString xvfbScreen;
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

// The shipped app loads both plug-ins from its own folder and registers them at start.
TEST_F(StartupProcessTest, theAppRegistersBothPlugInsFromItsFolder) {
  startAndStop();
  for (const char* plugin : {"libblevo_plugin.so", "libkavo_plugin.so"}) {
    EXPECT_EQ(errors.count("plug-in registered: \"" + binDir() + '/' + plugin + '"'), 1)
        << plugin << '\n'
        << errors.toStdString();
  }
  EXPECT_TRUE(test::logLines(appSupport()).filter("PluginHost").isEmpty());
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

// A top-level window of the private X server.
struct XWindow {
  QString id;
  QString name;
  QRect geometry;
};

// The display the X server's script wrote into its authority file once the server was ready;
// none before.
std::optional<QString> displayOf(const QString& xauthFile) {
  QProcess list;
  list.start("xauth", {"-f", xauthFile, "list"});
  if (!list.waitForFinished(5000)) return std::nullopt;
  static const QRegularExpression number(R"(:(\d+)\s)");
  const auto match = number.match(QString::fromUtf8(list.readAllStandardOutput()));
  if (!match.hasMatch()) return std::nullopt;
  return ":" + match.captured(1);
}

// The root's children on the display of the environment, in stacking order (bottom first).
QList<XWindow> topWindows() {
  QProcess info;
  info.start("xwininfo", {"-root", "-children"});
  if (!info.waitForFinished(5000)) return {};
  // "  0x400007 "name": ("veyrun" "veyrun")  800x800+0+0  +1194+0", the last pair absolute.
  static const QRegularExpression child(
      R"re(^\s+(0x[0-9a-f]+) ("(.*?)"|\(has no name\)).*\s(\d+)x(\d+)[+-]-?\d+[+-]-?\d+\s+\+(-?\d+)\+(-?\d+))re");
  QList<XWindow> windows;
  for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
    const auto m = child.match(line);
    if (!m.hasMatch()) continue;
    windows.append({m.captured(1), m.captured(3),
                    QRect(m.captured(6).toInt(), m.captured(7).toInt(), m.captured(4).toInt(),
                          m.captured(5).toInt())});
  }
  return windows;
}

bool isViewable(const XWindow& window) {
  QProcess info;
  info.start("xwininfo", {"-id", window.id});
  return info.waitForFinished(5000) &&
         info.readAllStandardOutput().contains("Map State: IsViewable");
}

std::optional<XWindow> viewableNamed(const QString& name) {
  for (const XWindow& window : topWindows()) {
    if (window.name == name && isViewable(window)) return window;
  }
  return std::nullopt;
}

// The largest viewable window other than `except`: the app's console beside the viewer.
std::optional<XWindow> largestViewableBut(const XWindow& except) {
  std::optional<XWindow> largest;
  for (const XWindow& window : topWindows()) {
    const auto area = [](const XWindow& w) { return w.geometry.width() * w.geometry.height(); };
    if (window.id != except.id && (!largest || area(window) > area(*largest)) &&
        isViewable(window)) {
      largest = window;
    }
  }
  return largest;
}

// The number of point records in a LAS file's header; none when it is no LAS file.
std::optional<quint32> lasPointCount(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray header = file.read(227);
  if (header.size() < 111 || !header.startsWith("LASF")) return std::nullopt;
  return qFromLittleEndian<quint32>(header.constData() + 107);
}

// A composed frame of 2,500 coloured points a metre apart around the scanner at the origin.
QByteArray gridFrame() {
  std::vector<payloads::ColouredPoint> points;
  for (int i = 0; i < 50; ++i) {
    for (int j = 0; j < 50; ++j) {
      points.push_back({.x = float(i - 25), .y = float(j - 25), .z = 0.0f, .green = 255});
    }
  }
  return payloads::mqttPayload(payloads::toQByteArray(payloads::composedFrame({}, points)));
}

// "Internet" mode as a new user meets it on a 1600 × 1000 screen: the preferences alone point
// the shipped app at a broker on this host (inside the run's namespace, where the platform's
// network backend sees no network), the folder picker chooses where the LAS file goes, the
// viewer opens beside the console, and a cloud published on the scanner's topic is drawn in
// it and recorded into that folder.
TEST_F(StartupProcessTest, internetModeDrawsTheBrokersCloudAndRecordsIntoTheChosenFolder) {
  {
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue("Cloud.prodBrokerHost", "127.0.0.1");
    settings.setValue("MQTT.passwordSuffix", "E2e");
  }
  const QString recordings = binDir() + "/recordings";
  ASSERT_TRUE(QDir().mkpath(recordings));
  const QString brokerPid = root.filePath("mosquitto.pid");
  {
    QFile conf(root.filePath("mosquitto.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // Run as root, mosquitto would drop to its own user, which cannot write the test's folder.
    conf.write(QStringLiteral("listener 2883 127.0.0.1\nallow_anonymous true\npersistence false\n"
                              "pid_file %1\nlog_dest file %2\nlog_type all\nuser root\n")
                   .arg(brokerPid, root.filePath("mosquitto.log"))
                   .toUtf8());
  }
  // The app starts once the broker answers (at most 10 s), so its first attempt finds it.
  prelude = "mosquitto -d -c '" + root.filePath("mosquitto.conf") +
            "' && i=0; until mosquitto_pub -h 127.0.0.1 -p 2883 -t ready -n 2>/dev/null || "
            "[ $i -ge 100 ]; do i=$((i+1)); sleep 0.1; done; ";
  const auto stopBroker = qScopeGuard([&] {
    QFile pid(brokerPid);
    if (pid.open(QIODevice::ReadOnly)) ::kill(pid.readAll().trimmed().toInt(), SIGTERM);
  });
  const QString checked = root.filePath("checked");
  xvfbScreen = "1600x1000x24";
  start(QString::fromStdString("click=Agree+" + answerOfflineTip) +
            "+click=Confirm+click=…+click=recordings+click=Open+tap=lasSwitch+wait=" + checked +
            // Closing the viewer ends the recording, whose file is then complete.
            "+click=Close preview window+see=Open preview window+close+see=Exit "
            "VEYRUN?+click=Confirm",
        Screen::xvfb);
  // A failed step still lets the app end.
  const auto finish = qScopeGuard([&] {
    if (app.state() == QProcess::NotRunning) return;
    QFile(checked).open(QIODevice::WriteOnly);
    if (!endsByItself()) ADD_FAILURE() << "still running; stderr:\n" << errors.toStdString();
  });

  std::optional<QString> display;
  ASSERT_TRUE(
      test::waitUntil([&] { return (display = displayOf(xauthFile())).has_value(); }, exitWait));
  qputenv("DISPLAY", display->toUtf8());
  qputenv("XAUTHORITY", xauthFile().toUtf8());
  std::optional<XWindow> viewer;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        errors += QString::fromUtf8(app.readAllStandardError());
        return (viewer = viewableNamed("Orvel point cloud renderer v1.0")).has_value();
      },
      exitWait))
      << "no viewer window on " << display->toStdString() << "; stderr:\n"
      << errors.toStdString();
  // The console stays on top while the viewer runs: the viewer opened beside it.
  const std::optional<XWindow> console = largestViewableBut(*viewer);
  ASSERT_TRUE(console.has_value());
  EXPECT_FALSE(viewer->geometry.intersects(console->geometry))
      << "viewer " << viewer->geometry.x() << "," << viewer->geometry.y() << " "
      << viewer->geometry.width() << "x" << viewer->geometry.height() << ", console "
      << console->geometry.x() << "," << console->geometry.y() << " " << console->geometry.width()
      << "x" << console->geometry.height();
  ASSERT_TRUE(test::waitUntil(
      [&] {
        errors += QString::fromUtf8(app.readAllStandardError());
        return errors.contains("scripted user: done tap=lasSwitch");
      },
      exitWait))
      << errors.toStdString();

  const std::optional<qsizetype> before = test::foregroundPixels(viewer->id);
  ASSERT_TRUE(before.has_value());
  const QString payloadFile = root.filePath("frame.bin");
  {
    QFile file(payloadFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gridFrame());
  }
  const QString appPid = QString::number(app.processId());
  // The viewer drops pushes until its loop runs: publishes until the points show.
  const bool drawn = test::waitUntil(
      [&] {
        QProcess::execute(VEYRUN_IN_NETNS_PATH,
                          {"--join", appPid, "mosquitto_pub", "-h", "127.0.0.1", "-p", "2883", "-t",
                           "/slam/quillon/QUILLON240012345/stream/compose", "-f", payloadFile});
        return test::waitUntil(
            [&] { return test::foregroundPixels(viewer->id).value_or(0) > *before + 1000; },
            std::chrono::milliseconds(500));
      },
      exitWait);
  EXPECT_TRUE(drawn) << "foreground pixels before " << *before << ", now "
                     << test::foregroundPixels(viewer->id).value_or(-1);
  QFile(checked).open(QIODevice::WriteOnly);
  ASSERT_TRUE(endsByItself()) << "still running; stderr:\n" << errors.toStdString();
  EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
  const QStringList files = QDir(recordings).entryList({"*.las"}, QDir::Files);
  ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
  EXPECT_GE(lasPointCount(recordings + "/" + files.first()).value_or(0), 1u);
}

// The firmware store is loaded before the first screen: a damaged one is started empty with one
// log line, and a stored release survives a run in which no cloud answers.
TEST_F(StartupProcessTest, theFirmwareStoreLoadsBeforeTheFirstScreen) {
  ASSERT_TRUE(QDir().mkpath(appSupport()));
  const auto writeStore = [this](const QByteArray& bytes) {
    QFile store(appSupport() + "/slam_firmware");
    return store.open(QIODevice::WriteOnly) && store.write(bytes) == bytes.size();
  };
  ASSERT_TRUE(writeStore("{not json"));
  startAndStop("SlamFirmwareStore");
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
