// The real app, started as a process from a copy of what the build puts beside it. Each run
// has its own platform folders below a temporary folder, no secret service and a network
// namespace of its own with loopback only, so parallel runs share no port and no packet
// leaves the machine. Where a run needs a user, the scripted user (a Qt input plug-in beside
// the copy) clicks through the real windows.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRect>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "RelayDeployment.h"
#include "ScannerPayloads.h"
#include "ScopedState.h"
#include "app/Preferences.h"
#include "support/LogLines.h"
#include "support/ReadingDirection.h"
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

  // The run's platform folders and session, as the copy and any process standing in for a
  // part of it see them.
  QProcessEnvironment appEnvironment(Screen screen = Screen::offscreen) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path());
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", root.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.filePath("no-bus"));
    env.insert("QT_QPA_PLATFORM", screen == Screen::xvfb ? "xcb" : "offscreen");
    for (const QString& key : extraEnvironment.keys()) env.insert(key, extraEnvironment.value(key));
    return env;
  }

  // Starts the copy inside its own network namespace; `script` is the scripted user's.
  void start(const QString& script = {}, Screen screen = Screen::offscreen) {
    app.setProcessEnvironment(appEnvironment(screen));
    // The namespace's script and the shell replace themselves with the app (or the X server's
    // script, which hands signals on to it).
    QStringList arguments{"/bin/sh", "-c", prelude + "exec \"$0\" \"$@\""};
    if (screen == Screen::xvfb) {
      arguments << QString::fromUtf8(VEYRUN_WITH_XVFB_PATH) << "-f" << xauthFile();
      if (!xvfbScreen.isEmpty())
        arguments << "-s"
                  << "-screen 0 " + xvfbScreen;
      if (windowManager)
        arguments << "/bin/sh"
                  << "-c" << withWindowManager();
    }
    arguments << binDir() + "/veyrun";
    if (!script.isEmpty())
      arguments << "-plugin"
                << "veyrunscripteduser:" + script;
    if (veth) arguments.prepend("--veth");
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
    // A termination signal ends the app as a confirmed exit does, once the start it may still
    // be in is through; one that never ends is killed, so the next start finds it gone.
    app.terminate();
    const bool ended = app.waitForFinished(static_cast<int>(exitWait.count()));
    if (!ended) {
      app.kill();
      app.waitForFinished(veyrun_test::scaledMs(5000));
    }
    const QString stderrText = QString::fromUtf8(app.readAllStandardError());
    errors += stderrText;
    ASSERT_TRUE(started) << stderrText.toStdString();
    ASSERT_TRUE(ended) << "still running after SIGTERM; stderr:\n" << stderrText.toStdString();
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
    // The viewer library logs each step of its window here.
    output += QString::fromUtf8(app.readAllStandardOutput());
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

  // A mosquitto on 127.0.0.1:<port> inside the run's namespace. The app starts once it answers
  // (at most 10 s), so the app's first attempt finds it; it stops when the test ends.
  void runBrokerBeforeTheApp(int port) {
    brokerPidFile = root.filePath("mosquitto.pid");
    QFile conf(root.filePath("mosquitto.conf"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // Run as root, mosquitto would drop to its own user, which cannot write the test's folder.
    conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence false\n"
                              "pid_file %2\nlog_dest file %3\nlog_type all\nuser root\n")
                   .arg(port)
                   .arg(brokerPidFile, root.filePath("mosquitto.log"))
                   .toUtf8());
    prelude += QStringLiteral(
                   "mosquitto -d -c '%1' && i=0; until mosquitto_pub -h 127.0.0.1 -p "
                   "%2 -t ready -n 2>/dev/null || [ $i -ge 100 ]; do i=$((i+1)); "
                   "sleep 0.1; done; ")
                   .arg(conf.fileName())
                   .arg(port);
  }

  void TearDown() override {
    QFile pid(brokerPidFile);
    if (!brokerPidFile.isEmpty() && pid.open(QIODevice::ReadOnly))
      ::kill(pid.readAll().trimmed().toInt(), SIGTERM);
  }

  // The shell command that starts openbox on the display, centring the console as a window
  // manager may, and replaces itself with the app once openbox manages the screen.
  QString withWindowManager() const {
    QFile rc(root.filePath("openbox-rc.xml"));
    if (rc.open(QIODevice::WriteOnly)) {
      rc.write(R"(<?xml version="1.0"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <applications>
    <application title="VEYRUN"><position force="yes"><x>center</x><y>center</y></position></application>
  </applications>
</openbox_config>
)");
    }
    return "openbox --config-file '" + rc.fileName() +
           "' & i=0; until xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window || "
           "[ $i -ge 200 ]; do i=$((i+1)); sleep 0.05; done; exec \"$0\" \"$@\"";
  }

  // The app's own process (not the scripts it runs under); none before it runs.
  std::optional<pid_t> appPid() const {
    const QByteArray program = (binDir() + "/veyrun").toUtf8();
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      QFile cmdline("/proc/" + entry + "/cmdline");
      if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').first() == program)
        return static_cast<pid_t>(entry.toInt());
    }
    return std::nullopt;
  }

  QTemporaryDir root;
  // Set for the app on top of the test's own environment.
  QProcessEnvironment extraEnvironment;
  // Shell commands run inside the namespace before the app, each ending in "&& " or "; ".
  QString prelude;
  // The broker runBrokerBeforeTheApp started writes its pid here.
  QString brokerPidFile;
  // The private X server's screen, as "<width>x<height>x<depth>"; empty for the script's own.
  QString xvfbScreen;
  // Runs the app under openbox on its X server.
  bool windowManager = false;
  // The namespace also gets the veth pair the relay's ICE needs for host candidates.
  bool veth = false;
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

// What killed runs left (a stale lock of the preference file, log archives never written or
// half written, an export's part file and working folder, staged log copies) is gone after
// the next start; whole archives and a live process's files stay.
TEST_F(StartupProcessTest, theNextStartRemovesWhatKilledRunsLeft) {
  const QString temporary = root.filePath("tmp");
  ASSERT_TRUE(QDir().mkpath(temporary));
  extraEnvironment.insert("TMPDIR", temporary);
  const QString documents = root.filePath("Documents");
  const QString logs = documents + "/Export/VEYRUN/Log";
  const QString exports = documents + "/Export/Project";
  ASSERT_TRUE(QDir().mkpath(logs));
  ASSERT_TRUE(QDir().mkpath(exports));
  ASSERT_TRUE(QDir().mkpath(temporary + "/26-12-17_10-00-00-Ab12Cd/staged"));
  ASSERT_TRUE(QDir().mkpath(temporary + "/log-archive-Xy34Zw"));
  ASSERT_TRUE(QDir().mkpath(temporary + "/26-12-17_10-00-00-keepme"));  // not an export's
  const auto put = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  put(temporary + "/log-archive-Xy34Zw/app_0.txt", "copied log");
  put(logs + "/26-12-17_10-00-00.zip", "");
  put(logs + "/26-12-17_10-00-01.zip.part", "PK half");
  put(logs + "/26-12-17_10-00-02.zip.part.aB3dE9", "PK half");
  const QByteArray whole = QByteArray("PK\x05\x06") + QByteArray(18, '\0');
  put(logs + "/26-12-17_10-00-03.zip", whole);
  put(temporary + "/26-12-17_10-00-04.zip.part", "PK half");
  put(exports + "/KAVO_26-12-17_10-00-05.zip.part", "PK half");
  put(exports + "/KAVO_26-12-17_10-00-06.zip", whole);
  // The lock a killed write of the preference file left: its holder is gone (no process has
  // the kernel's largest pid; a finished QProcess reports 0, which a lock never names).
  QFile pidMax("/proc/sys/kernel/pid_max");
  ASSERT_TRUE(pidMax.open(QIODevice::ReadOnly));
  const QByteArray gonePid = pidMax.readAll().trimmed();
  const QString lock = settingsFile() + ".lock";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(lock).path()));
  put(lock, gonePid + "\nveyrun\n" + QSysInfo::machineHostName().toUtf8() + "\n");

  startAndStop();
  EXPECT_FALSE(QFileInfo::exists(temporary + "/26-12-17_10-00-00-Ab12Cd"));
  EXPECT_FALSE(QFileInfo::exists(temporary + "/log-archive-Xy34Zw"));
  EXPECT_TRUE(QFileInfo::exists(temporary + "/26-12-17_10-00-00-keepme"));
  EXPECT_EQ(QDir(logs).entryList(QDir::Files), QStringList{"26-12-17_10-00-03.zip"});
  EXPECT_FALSE(QFileInfo::exists(temporary + "/26-12-17_10-00-04.zip.part"));
  EXPECT_EQ(QDir(exports).entryList(QDir::Files), QStringList{"KAVO_26-12-17_10-00-06.zip"});
  EXPECT_FALSE(QFileInfo::exists(lock));
}

// Run as a child by the lock test: writes the preference file it is given over and over, as
// the app's preferences do, until it is killed.
TEST(PreferencesWriterChild, writesUntilKilled) {
  const QString file = qEnvironmentVariable("VEYRUN_PREFS_CHILD_FILE");
  if (file.isEmpty()) GTEST_SKIP() << "only run as the lock test's child";
  Preferences prefs(file);
  for (int i = 0; i < 10000000; ++i) {
    prefs.setText("killedWrites", QString::number(i));
    if (!prefs.sync()) break;
    // Told once the file holds the key: from then on it holds it, old or new.
    if (i == 0) {
      std::printf("writing\n");
      std::fflush(stdout);
    }
  }
}

// Writes of the preference file killed at random moments until one leaves the lock of its
// write beside the file: the app's next start removes that lock and reads the file whole.
TEST_F(StartupProcessTest, aKilledPreferenceWriteLeavesALockTheNextStartRemoves) {
  const QString lock = settingsFile() + ".lock";
  ASSERT_TRUE(QDir().mkpath(QFileInfo(settingsFile()).path()));
  int kills = 0;
  for (int round = 0; round < 30 && !QFileInfo::exists(lock); ++round) {
    QProcess child;
    QProcessEnvironment env = appEnvironment();
    env.insert("VEYRUN_PREFS_CHILD_FILE", settingsFile());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=PreferencesWriterChild.writesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(veyrun_test::scaledMs(5000)));
    // The test framework's banner comes first: only "writing" says the file holds the key.
    QByteArray told;
    const auto deadline = std::chrono::steady_clock::now() + veyrun_test::scaled(30s);
    while (!told.contains("writing\n") && std::chrono::steady_clock::now() < deadline &&
           child.waitForReadyRead(veyrun_test::scaledMs(30000))) {
      told += child.readAllStandardOutput();
    }
    ASSERT_TRUE(told.contains("writing\n")) << told.toStdString();
    child.waitForFinished(int(QRandomGenerator::global()->bounded(1, 300)));
    ASSERT_EQ(child.state(), QProcess::Running) << "the writer ended by itself";
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(veyrun_test::scaledMs(10000)));
    ++kills;
  }
  std::printf("%d kills until a lock was left\n", kills);
  ASSERT_TRUE(QFileInfo::exists(lock)) << kills << " kills left no lock";

  startAndStop();
  EXPECT_FALSE(QFileInfo::exists(lock));
  const QSettings settings(settingsFile(), QSettings::IniFormat);
  EXPECT_EQ(settings.status(), QSettings::NoError);
  EXPECT_TRUE(settings.contains("killedWrites"));
}

// Project exports killed at random moments once started (in the pause after the archive's part
// file is made, while the working folder is filled, while the archive is packed): a half export
// never stands under an archive's name, and the app's next start removes the part files and
// working folders the kills left, keeping the whole archives.
TEST_F(StartupProcessTest, aKilledProjectExportNeverTakesItsNameAndTheNextStartRemovesItsParts) {
  const QString temporary = root.filePath("tmp");
  ASSERT_TRUE(QDir().mkpath(temporary));
  extraEnvironment.insert("TMPDIR", temporary);
  const QString exports = root.filePath("Documents/Export/Project");
  const QString photos = root.filePath("photos");
  ASSERT_TRUE(QDir().mkpath(photos));
  // Photos that do not compress, so the packing takes a while.
  QRandomGenerator seeded(87);
  for (int i = 0; i < 4; ++i) {
    std::vector<quint32> words(2 * 1024 * 1024);
    seeded.fillRange(words.data(), qsizetype(words.size()));
    QFile photo(QStringLiteral("%1/shot%2.jpg").arg(photos).arg(i));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write(reinterpret_cast<const char*>(words.data()), qint64(words.size() * 4));
  }
  const auto named = [&](const QString& pattern) {
    return QDir(exports).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
  };
  // An export's working folder always holds its "staged" folder.
  const auto workingFolders = [&] {
    QStringList found;
    for (const QFileInfo& entry :
         QDir(temporary).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      if (QFileInfo(entry.filePath() + "/staged").isDir()) found.append(entry.fileName());
    }
    return found;
  };
  const auto whole = [&](const QString& name) {
    QProcess unzip;
    unzip.start("unzip", {"-tq", QDir(exports).filePath(name)});
    return unzip.waitForFinished(veyrun_test::scaledMs(30000)) &&
           unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
  };

  constexpr int rounds = 8;
  int kills = 0;
  int ends = 0;
  for (int round = 0; round < rounds; ++round) {
    QProcess child;
    QProcessEnvironment env = appEnvironment();
    env.insert("VEYRUN_EXPORT_CHILD_PHOTOS", photos);
    child.setProcessEnvironment(env);
    child.start(QString::fromUtf8(VEYRUN_EXPORT_CHILD_PATH),
                {"--gtest_filter=ProjectExportChild.exportsUntilKilled"});
    ASSERT_TRUE(child.waitForStarted(veyrun_test::scaledMs(5000)));
    // The first round is killed as soon as the photos are being packed; the others at a random
    // moment after the export started.
    const QByteArray due = round == 0 ? "report exporting images" : "report start";
    QByteArray out;
    while (!out.contains(due) && child.waitForReadyRead(veyrun_test::scaledMs(60000))) {
      out += child.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains(due)) << "round " << round << ":\n" << out.toStdString();
    if (round > 0) child.waitForFinished(int(QRandomGenerator::global()->bounded(3500)));
    const bool killed = child.state() != QProcess::NotRunning;
    if (killed) {
      ::kill(pid_t(child.processId()), SIGKILL);
      ASSERT_TRUE(child.waitForFinished(veyrun_test::scaledMs(10000)));
      ++kills;
    }
    out += child.readAllStandardOutput();
    if (out.contains("report end " + exports.toUtf8() + "/KAVO_")) {
      ++ends;
    } else {
      EXPECT_TRUE(killed) << "round " << round << " ended without its archive:\n"
                          << out.toStdString();
    }
    if (round == 0) {
      // Killed between the part file and the final name, with the working folder standing.
      EXPECT_EQ(named("KAVO_*.zip").join(' ').toStdString(), "");
      EXPECT_EQ(named("KAVO_*.zip.part").size(), 1) << named("*").join(' ').toStdString();
      EXPECT_EQ(workingFolders().size(), 1);
    }
    // A kill after the rename may keep an archive its export never reported: whole, too.
    const QStringList archives = named("KAVO_*.zip");
    EXPECT_GE(archives.size(), ends);
    for (const QString& name : archives) {
      EXPECT_TRUE(whole(name)) << "round " << round << ": " << name.toStdString();
    }
  }
  EXPECT_GT(kills, 0);
  const QStringList partsLeft = named("*.part*");
  const QStringList workLeft = workingFolders();
  std::printf("%d kills and %d ends in %d exports; left %lld part files, %lld working folders\n",
              kills, ends, rounds, static_cast<long long>(partsLeft.size()),
              static_cast<long long>(workLeft.size()));

  startAndStop();
  EXPECT_EQ(named("*.part*").join(' ').toStdString(), "")
      << "left before the start: " << partsLeft.join(' ').toStdString();
  EXPECT_EQ(workingFolders().join(' ').toStdString(), "")
      << "left before the start: " << workLeft.join(' ').toStdString();
  const QStringList archives = named("KAVO_*.zip");
  EXPECT_GE(archives.size(), ends);
  for (const QString& name : archives) EXPECT_TRUE(whole(name)) << name.toStdString();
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
  // Every core is busy: each stage takes longer than usual, and has a bound of its own. The run
  // up to the confirmed exit (the second Confirm) is the app's start and the user's steps; the
  // exit then waits for the window however long its close takes.
  const bool confirmed = test::waitUntil(
      [&] {
        errors += QString::fromUtf8(app.readAllStandardError());
        return errors.count("scripted user: done click=Confirm") >= 2 ||
               app.state() == QProcess::NotRunning;
      },
      exitWait * 3 / 2);
  const bool ended = endsByItself(confirmed ? exitWait : std::chrono::milliseconds(0));
  ASSERT_TRUE(confirmed && ended) << (confirmed ? "still running after the exit was confirmed"
                                                : "the exit was never confirmed")
                                  << "; stderr:\n"
                                  << errors.toStdString() << "\nstdout:\n"
                                  << output.toStdString();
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
  ASSERT_NO_FATAL_FAILURE(runBrokerBeforeTheApp(2883));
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
  const veyrun_test::Restorer displayKept = veyrun_test::keepEnvironment("DISPLAY");
  const veyrun_test::Restorer authorityKept = veyrun_test::keepEnvironment("XAUTHORITY");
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

// A client window of the window manager on the display of the environment: its content and
// the outer rectangle of its frame, in root coordinates.
struct ManagedWindow {
  QString id;
  QString name;
  QRect content;
  QRect outer;
  bool viewable = false;
};

QString outputOf(const QString& program, const QStringList& arguments) {
  QProcess run;
  run.start(program, arguments);
  if (!run.waitForFinished(veyrun_test::scaledMs(5000))) return {};
  return QString::fromUtf8(run.readAllStandardOutput());
}

QList<ManagedWindow> managedWindows() {
  QList<ManagedWindow> windows;
  const QString list = outputOf("xprop", {"-root", "_NET_CLIENT_LIST"});
  static const QRegularExpression id("0x[0-9a-f]+");
  for (auto ids = id.globalMatch(list.mid(list.indexOf('#'))); ids.hasNext();) {
    ManagedWindow window{.id = ids.next().captured(), .name = {}, .content = {}, .outer = {}};
    const QString info = outputOf("xwininfo", {"-id", window.id});
    const auto number = [&info](const char* label) {
      const auto m = QRegularExpression(QString(label) + R"(:\s+(-?\d+))").match(info);
      return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    const auto name = QRegularExpression(R"re(Window id: 0x[0-9a-f]+ "(.*)")re").match(info);
    window.name = name.hasMatch() ? name.captured(1) : QString();
    window.viewable = info.contains("Map State: IsViewable");
    window.content = QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"),
                           number("Width"), number("Height"));
    const auto frame = QRegularExpression(R"(= (\d+), (\d+), (\d+), (\d+))")
                           .match(outputOf("xprop", {"-id", window.id, "_NET_FRAME_EXTENTS"}));
    window.outer = frame.hasMatch() ? window.content.adjusted(
                                          -frame.captured(1).toInt(), -frame.captured(3).toInt(),
                                          frame.captured(2).toInt(), frame.captured(4).toInt())
                                    : window.content;
    windows.append(window);
  }
  return windows;
}

std::optional<ManagedWindow> managedNamed(const QString& name) {
  for (const ManagedWindow& window : managedWindows()) {
    if (window.name == name && window.viewable) return window;
  }
  return std::nullopt;
}

std::string described(const QRect& r) {
  return QStringLiteral("%1x%2%3%4%5%6")
      .arg(r.width())
      .arg(r.height())
      .arg(r.x() < 0 ? "" : "+")
      .arg(r.x())
      .arg(r.y() < 0 ? "" : "+")
      .arg(r.y())
      .toStdString();
}

// The whole screen of the environment's display, as a person sees it, saved as a PNG.
bool saveScreen(const QString& path) {
  QProcess dump;
  dump.start("xwd", {"-silent", "-root"});
  if (!dump.waitForFinished(veyrun_test::scaledMs(10000))) {
    ADD_FAILURE() << "xwd: " << dump.errorString().toStdString();
    return false;
  }
  const QByteArray bytes = dump.readAllStandardOutput();
  if (bytes.size() < 100) {
    ADD_FAILURE() << "xwd: " << dump.readAllStandardError().toStdString();
    return false;
  }
  auto field = [&](int index) { return qFromBigEndian<quint32>(bytes.constData() + index * 4); };
  const quint32 width = field(4);
  const quint32 height = field(5);
  const quint32 bytesPerLine = field(12);
  const qsizetype start = field(0) + field(19) * 12;
  // 24 or 32 bits a pixel, blue first.
  const quint32 pixelBytes = field(11) / 8;
  if ((pixelBytes != 3 && pixelBytes != 4) || bytesPerLine < width * pixelBytes ||
      bytes.size() < start + qsizetype(bytesPerLine) * height) {
    ADD_FAILURE() << "xwd: " << field(11) << " bits, " << bytes.size() << " bytes";
    return false;
  }
  QImage image(int(width), int(height), QImage::Format_RGB32);
  for (quint32 y = 0; y < height; ++y) {
    const char* row = bytes.constData() + start + qsizetype(y) * bytesPerLine;
    for (quint32 x = 0; x < width; ++x) {
      const auto* pixel = reinterpret_cast<const uchar*>(row + x * pixelBytes);
      image.setPixel(int(x), int(y), qRgb(pixel[2], pixel[1], pixel[0]));
    }
  }
  QDir().mkpath(QFileInfo(path).path());
  QImageWriter writer(path, "png");
  if (writer.write(image)) return true;
  ADD_FAILURE() << writer.errorString().toStdString();
  return false;
}

// Until the test makes `file`, the app's scripted user waits; a failed step still lets it end.
class ReleasedAtEnd {
 public:
  ReleasedAtEnd(QString file, std::function<void()> end)
      : file(std::move(file)), end(std::move(end)) {}
  ~ReleasedAtEnd() {
    QFile(file).open(QIODevice::WriteOnly);
    end();
  }
  ReleasedAtEnd(const ReleasedAtEnd&) = delete;
  ReleasedAtEnd& operator=(const ReleasedAtEnd&) = delete;

 private:
  QString file;
  std::function<void()> end;
};

struct ScreenRow {
  const char* name;
  int width;
  int height;
};

class ViewerPlacementTest : public StartupProcessTest,
                            public ::testing::WithParamInterface<ScreenRow> {};

// "Link" with a code opens the viewer while the relay keeps trying to link (there is no link
// server in the run's namespace). The window manager centres the console, which stays on top
// while the viewer runs: the viewer must open wholly on the screen and clear of the console, and
// the console must be back where it was once the viewer has closed.
TEST_P(ViewerPlacementTest, opensWhollyVisibleBesideTheCentredConsoleAndPutsTheConsoleBack) {
  const ScreenRow& row = GetParam();
  xvfbScreen = QStringLiteral("%1x%2x24").arg(row.width).arg(row.height);
  windowManager = true;
  const QString placed = root.filePath("placed");
  const QString restored = root.filePath("restored");
  start(QString::fromStdString("click=Agree+" + answerOfflineTip) +
            "+click=Link+type=codeField=482913+click=Confirm+wait=" + placed +
            "+click=Close preview window+see=Open preview window+wait=" + restored +
            "+close+see=Exit VEYRUN?+click=Confirm",
        Screen::xvfb);
  const ReleasedAtEnd releasePlaced(placed, [] {});
  const ReleasedAtEnd releaseRestored(restored, [this] {
    if (app.state() != QProcess::NotRunning && !endsByItself())
      ADD_FAILURE() << "still running; stderr:\n" << errors.toStdString();
  });
  std::optional<QString> display;
  ASSERT_TRUE(
      test::waitUntil([&] { return (display = displayOf(xauthFile())).has_value(); }, exitWait));
  const veyrun_test::Restorer displayKept = veyrun_test::keepEnvironment("DISPLAY");
  const veyrun_test::Restorer authorityKept = veyrun_test::keepEnvironment("XAUTHORITY");
  qputenv("DISPLAY", display->toUtf8());
  qputenv("XAUTHORITY", xauthFile().toUtf8());
  const QRect screen(0, 0, row.width, row.height);
  std::optional<ManagedWindow> console;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        return (console = managedNamed("VEYRUN")).has_value() && console->outer != console->content;
      },
      exitWait))
      << errors.toStdString();
  // Centred by the window manager, as the user first sees it.
  const QRect centred = console->outer;
  EXPECT_LE(std::abs(centred.center().x() - screen.center().x()), 2) << described(centred);

  std::optional<ManagedWindow> viewer;
  const auto placedWell = [&] {
    errors += QString::fromUtf8(app.readAllStandardError());
    viewer = managedNamed("Orvel point cloud renderer v1.0");
    console = managedNamed("VEYRUN");
    return viewer && console && viewer->outer != viewer->content &&
           screen.contains(viewer->outer) && !viewer->outer.intersects(console->outer);
  };
  // The window manager takes its time: the placement must settle, and stay.
  EXPECT_TRUE(test::waitUntil(placedWell, exitWait) &&
              !test::waitUntil([&] { return !placedWell(); }, 1000ms))
      << "viewer " << (viewer ? described(viewer->outer) : "none") << ", console "
      << (console ? described(console->outer) : "none") << " on " << described(screen)
      << "; stderr:\n"
      << errors.toStdString();
  const QString shot =
      QString::fromUtf8(VEYRUN_BUILD_DIR) + "/test-artifacts/viewer-placement-" + row.name + ".png";
  EXPECT_TRUE(saveScreen(shot)) << shot.toStdString();
  QFile(placed).open(QIODevice::WriteOnly);

  // The viewer closed; the user never moved the console, so it is back where it was.
  EXPECT_TRUE(test::waitUntil(
      [&] {
        errors += QString::fromUtf8(app.readAllStandardError());
        console = managedNamed("VEYRUN");
        return errors.contains("scripted user: done see=Open preview window") && console &&
               console->outer == centred;
      },
      exitWait))
      << "console " << (console ? described(console->outer) : "none") << ", was "
      << described(centred);
  QFile(restored).open(QIODevice::WriteOnly);
  ASSERT_TRUE(endsByItself()) << "still running; stderr:\n" << errors.toStdString();
  EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Screens, ViewerPlacementTest,
                         ::testing::Values(ScreenRow{"1366x768", 1366, 768},
                                           ScreenRow{"1600x1000", 1600, 1000},
                                           ScreenRow{"1920x1080", 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// The children of a process whose program is named `name`.
QList<pid_t> childrenNamed(pid_t parent, const QString& name) {
  QList<pid_t> found;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile stat("/proc/" + entry + "/stat");
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray line = stat.readAll();
    // "pid (comm) state ppid ...": the name may hold spaces, the last ')' ends it.
    const qsizetype close = line.lastIndexOf(')');
    const QList<QByteArray> rest = line.mid(close + 2).split(' ');
    if (rest.size() > 1 && rest[1].toInt() == parent &&
        line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1) == name.toUtf8()) {
      found.append(static_cast<pid_t>(entry.toInt()));
    }
  }
  return found;
}

// The process runs and is no zombie.
bool isAlive(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// A LAS file whose header tells exactly the point records the file holds.
bool isCompleteLas(const QString& path, QString& why) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    why = "cannot be read";
    return false;
  }
  const QByteArray header = file.read(227);
  if (header.size() < 111 || !header.startsWith("LASF")) {
    why = QStringLiteral("no LAS header (%1 bytes)").arg(header.size());
    return false;
  }
  const quint32 offset = qFromLittleEndian<quint32>(header.constData() + 96);
  const quint16 recordLength = qFromLittleEndian<quint16>(header.constData() + 105);
  const quint32 count = qFromLittleEndian<quint32>(header.constData() + 107);
  const qint64 size = file.size();
  why = QStringLiteral("header: %1 points of %2 bytes from %3; file: %4 bytes")
            .arg(count)
            .arg(recordLength)
            .arg(offset)
            .arg(size);
  return recordLength > 0 && size >= offset && size == offset + qint64(count) * recordLength;
}

struct EndSignalRow {
  const char* name;
  int signal;
  // The app can close the viewer and its LAS file; a kill -9 leaves it no turn.
  bool closesItself;
  // The relay's link cannot be made and it waits long before its next attempt, writing
  // nothing meanwhile: no broken pipe ends it once its app is gone.
  bool relayWaits = false;
};

class EndSignalTest : public StartupProcessTest,
                      public ::testing::WithParamInterface<EndSignalRow> {};

// The app is ended from outside while "Link" runs its relay and the viewer records a LAS file.
TEST_P(EndSignalTest, endsTheAppAsConfirmedWithNoRelayLeft) {
  const EndSignalRow& row = GetParam();
  const QString recordings = binDir() + "/recordings";
  ASSERT_TRUE(QDir().mkpath(recordings));
  if (row.relayWaits) {
    // An installation's broker that refuses every connection, and an hour between attempts.
    QFile deployment(binDir() + "/streamhop.deploy.yaml");
    ASSERT_TRUE(deployment.open(QIODevice::WriteOnly | QIODevice::Truncate));
    deployment.write(
        veyrun_test::loopbackRelayDeployment("tcp://127.0.0.1:1", "linkRetry: 3600000").c_str());
  }
  start(QString::fromStdString("click=Agree+" + answerOfflineTip) +
            "+click=Link+type=codeField=482913+click=Confirm+click=…+click=recordings+click=Open+"
            "tap=lasSwitch",
        Screen::xvfb);
  const ReleasedAtEnd ending(root.filePath("unused"), [this] {
    if (app.state() != QProcess::NotRunning && !endsByItself()) ADD_FAILURE() << "still running";
  });
  std::optional<pid_t> pid;
  QList<pid_t> relays;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        errors += QString::fromUtf8(app.readAllStandardError());
        if (!pid) pid = appPid();
        if (pid) relays = childrenNamed(*pid, "streamhop");
        return errors.contains("scripted user: done tap=lasSwitch") && !relays.isEmpty();
      },
      exitWait))
      << "relays " << relays.size() << "; stderr:\n"
      << errors.toStdString();
  // A scanner on the network pushes a cloud to the app's live-data port: the recording's file
  // opens with its first cloud.
  const QString body = root.filePath("cloud.txt");
  {
    std::vector<payloads::XyzPoint> points;
    for (int i = 0; i < 100; ++i) points.push_back({.x = float(i), .y = 1.0f, .z = 0.5f});
    QFile file(body);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(payloads::toQByteArray(payloads::rawCloud(points)).toBase64());
  }
  // Inside the app's namespace, as root or as a regular user (whose namespace has its own
  // user namespace around it).
  EXPECT_TRUE(test::waitUntil(
      [&] {
        QProcess::execute(VEYRUN_IN_NETNS_PATH,
                          {"--join", QString::number(*pid), "curl", "-s", "-o", "/dev/null",
                           "--data-binary", "@" + body, "http://127.0.0.1:19601/"});
        return test::waitUntil(
            [&] { return !QDir(recordings).entryList({"*.las"}, QDir::Files).isEmpty(); },
            std::chrono::milliseconds(500));
      },
      exitWait))
      << "no LAS file";
  if (row.relayWaits) {
    // The relay has logged its failed attempt and waits for the next one.
    ASSERT_TRUE(test::waitUntil(
        [&] {
          errors += QString::fromUtf8(app.readAllStandardError());
          return errors.contains("link_trouble=broker_unreachable") &&
                 errors.contains(R"(relay: {"level":"error")");
        },
        exitWait))
        << errors.toStdString();
  }
  ASSERT_EQ(::kill(*pid, row.signal), 0);
  ASSERT_TRUE(endsByItself()) << "still running; stderr:\n" << errors.toStdString();
  if (row.closesItself) {
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errorLines().isEmpty()) << errorLines().join('\n').toStdString();
  }
  for (const pid_t relay : relays) {
    const bool ended = test::waitUntil([&] { return !isAlive(relay); });
    EXPECT_TRUE(ended) << "relay " << relay << " left";
    // A failed run leaves no relay behind.
    if (!ended) ::kill(relay, SIGKILL);
  }
  const QStringList files = QDir(recordings).entryList({"*.las"}, QDir::Files);
  ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
  if (row.closesItself) {
    QString why;
    EXPECT_TRUE(isCompleteLas(recordings + "/" + files.first(), why)) << why.toStdString();
  }
}

// With "kill" the relay tries its cloud each second and writes to the pipe its app left (its
// MQTT library ignores the broken pipe); with "killWhileTheRelayWaits" it writes nothing.
INSTANTIATE_TEST_SUITE_P(
    Signals, EndSignalTest,
    ::testing::Values(EndSignalRow{"term", SIGTERM, true}, EndSignalRow{"interrupt", SIGINT, true},
                      EndSignalRow{"hangUp", SIGHUP, true}, EndSignalRow{"kill", SIGKILL, false},
                      EndSignalRow{"killWhileTheRelayWaits", SIGKILL, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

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

// A message of a language's catalogue as shipped, its arguments as "{1}", "{2}"…
QString catalogueText(const QString& language, const QString& key) {
  QFile file(QStringLiteral("%1/messages_%2.json").arg(VEYRUN_CATALOGUES, language));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object().value(key).toString();
}

// The shown forms of a catalogue message, whatever its arguments are.
QRegularExpression cataloguePattern(const QString& language, const QString& key) {
  QString pattern = QRegularExpression::escape(catalogueText(language, key));
  static const QRegularExpression argument(R"(\\\{\d+\\\})");
  pattern.replace(argument, "(.+)");
  return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// Texts in English words (a run of small letters, unlike names, codes and units), but paths
// and the mode switch's labels, which stay as they are in every language.
QStringList inEnglishWords(const QStringList& texts) {
  static const QRegularExpression word("[a-z]{3}");
  QStringList found;
  for (const QString& text : texts) {
    if (text.contains(word) && !text.startsWith('/') && text != "Internet" && text != "Link")
      found.append(text);
  }
  return found;
}

// A language of the console's menu: its entry and the catalogue it reads.
struct Language {
  const char* item;
  const char* catalogue;
};
const Language arabic{"localeItem6", "ar"};
const Language english{"localeItem1", "en"};
const Language german{"localeItem0", "de"};

// The scripted user's steps that switch the console to `language` and come back to it once
// it shows its title in that language, then write the texts it shows into the file `texts`.
QString switchTo(const Language& language, const QString& texts) {
  return QStringLiteral("+tap=menuSettings+tap=languageButton+tap=%1+tap=menuHome+see=%2+texts=%3")
      .arg(language.item, catalogueText(language.catalogue, "desktopHomeTitle"), texts);
}

// What a run of the scripted user showed at its steps: "texts=" files, the screen, and the
// X display it runs on for the screenshots.
class ShownTextsTest : public StartupProcessTest {
 protected:
  // A file of the run's own for the scripted user's "texts=" and "wait=" steps.
  QString file(const QString& name) const { return root.filePath(name); }
  // The texts the scripted user wrote into file(name); empty when it never wrote them.
  QStringList textsIn(const QString& name) {
    const QString path = file(name);
    const bool written = test::waitUntil(
        [&] {
          errors += QString::fromUtf8(app.readAllStandardError());
          return QFileInfo::exists(path) || app.state() == QProcess::NotRunning;
        },
        exitWait);
    QFile texts(path);
    if (!written || !texts.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "no texts in " << name.toStdString() << "; stderr:\n"
                    << errors.toStdString();
      return {};
    }
    return QString::fromUtf8(texts.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  // The screen as the user sees it, into test-artifacts/<name>.png.
  void screenshot(const QString& name) {
    if (!display) {
      display = displayOf(xauthFile());
      if (!display) return ADD_FAILURE() << "no display";
      qputenv("DISPLAY", display->toUtf8());
      qputenv("XAUTHORITY", xauthFile().toUtf8());
    }
    const QString shot = QString::fromUtf8(VEYRUN_BUILD_DIR) + "/test-artifacts/" + name + ".png";
    EXPECT_TRUE(saveScreen(shot)) << shot.toStdString();
  }
  // Lets the scripted user go on past "wait=<name>".
  void release(const QString& name) { QFile(file(name)).open(QIODevice::WriteOnly); }
  std::optional<QString> display;
};

QString joined(const QStringList& texts) {
  return texts.join(" | ");
}

// One status line across two switches: in the new language as soon as the console shows it,
// whatever state it tells.
void expectSwitches(const QStringList& before, const QStringList& inArabic,
                    const QStringList& inEnglish, const QString& key) {
  const auto shows = [&](const QStringList& texts, const char* language) {
    return !texts.filter(cataloguePattern(language, key)).isEmpty();
  };
  EXPECT_TRUE(shows(before, "en")) << key.toStdString() << ": " << joined(before).toStdString();
  EXPECT_TRUE(shows(inArabic, "ar"))
      << key.toStdString() << " in Arabic: " << joined(inArabic).toStdString();
  // Nothing English said stays after the switch to Arabic, and nothing Arabic after the
  // switch back.
  QStringList stayed;
  for (const QString& text : inEnglishWords(before)) {
    if (inArabic.contains(text)) stayed.append(text);
  }
  EXPECT_TRUE(stayed.isEmpty()) << "still English in Arabic: " << joined(stayed).toStdString();
  EXPECT_TRUE(shows(inEnglish, "en"))
      << key.toStdString() << " back in English: " << joined(inEnglish).toStdString();
  EXPECT_TRUE(test::withArabic(inEnglish).isEmpty())
      << "still Arabic in English: " << joined(test::withArabic(inEnglish)).toStdString();
}

// "Link" with the relay linked to the scanner (a local broker and the scanner's peer in the
// run's namespace): the status line follows each language switch while the link runs.
TEST_F(ShownTextsTest, theLinkLineFollowsALanguageSwitchWhileTheLinkRuns) {
  veth = true;
  ASSERT_NO_FATAL_FAILURE(runBrokerBeforeTheApp(1883));
  // The relay's deployment as an installation would put it beside the app: the local broker.
  {
    QFile deployment(binDir() + "/streamhop.deploy.yaml");
    ASSERT_TRUE(deployment.open(QIODevice::WriteOnly | QIODevice::Truncate));
    deployment.write(veyrun_test::loopbackRelayDeployment("tcp://127.0.0.1:1883").c_str());
  }
  start(QString::fromStdString("click=Agree+" + answerOfflineTip) +
            "+click=Link+type=codeField=482913+click=Confirm+see=" + catalogueText("en", "linkUp") +
            "+texts=" + file("linked-en") + switchTo(arabic, file("linked-ar")) +
            "+wait=" + file("shot-ar") + switchTo(english, file("linked-back")) +
            "+wait=" + file("shot-en") + "+close+see=Exit VEYRUN?+click=Confirm",
        Screen::xvfb);
  const ReleasedAtEnd ending(root.filePath("shot-en"), [this] {
    release("shot-ar");
    if (app.state() != QProcess::NotRunning && !endsByItself())
      ADD_FAILURE() << "still running; stderr:\n" << errors.toStdString();
  });
  // The scanner answers the relay's offers from inside the app's namespace, once the app runs
  // in it.
  ASSERT_TRUE(test::waitUntil(
      [&] {
        errors += QString::fromUtf8(app.readAllStandardError());
        return errors.contains("scripted user: done click=Agree");
      },
      exitWait))
      << errors.toStdString();
  QProcess peer;
  peer.start(VEYRUN_IN_NETNS_PATH,
             QStringList{"--join", QString::number(app.processId()), "/usr/bin/python3",
                         QString::fromUtf8(VEYRUN_SCANNER_PEER), "--port", "1883", "--sn",
                         "QUILLON240012345", "--code", "482913"});
  const auto stopPeer = qScopeGuard([&] {
    peer.closeWriteChannel();
    if (!peer.waitForFinished(veyrun_test::scaledMs(3000))) {
      peer.kill();
      peer.waitForFinished(veyrun_test::scaledMs(3000));
    }
    if (HasFailure()) {
      std::cerr << "--- peer ---\n"
                << (peer.readAllStandardOutput() + peer.readAllStandardError()).toStdString();
    }
  });

  const QStringList linked = textsIn("linked-en");
  const QStringList inArabic = textsIn("linked-ar");
  screenshot("link-status-ar");
  release("shot-ar");
  const QStringList back = textsIn("linked-back");
  screenshot("link-status-en");
  expectSwitches(linked, inArabic, back, "linkUp");
  // The byte figures with their units are texts of their own beside the Arabic labels, so
  // they read left to right.
  static const QRegularExpression figure(R"(\d\s*[KMG]?B(/s)?$)");
  const QStringList figures = inArabic.filter(figure);
  EXPECT_EQ(figures.size(), 2) << joined(inArabic).toStdString();
  EXPECT_TRUE(test::withArabic(figures).isEmpty())
      << joined(test::withArabic(figures)).toStdString();
}

// "Internet" with its broker set up but not running: the line that says so follows each
// language switch.
TEST_F(ShownTextsTest, theInternetLineFollowsALanguageSwitch) {
  {
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue("Cloud.prodBrokerHost", "127.0.0.1");
    settings.setValue("MQTT.passwordSuffix", "E2e");
  }
  const QString broker = "tcp://127.0.0.1:2883";
  start(QString::fromStdString("click=Agree+" + answerOfflineTip) + "+click=Confirm+see=" +
            catalogueText("en", "internetServerUnreachable").replace("{1}", broker) +
            "+texts=" + file("internet-en") + switchTo(arabic, file("internet-ar")) +
            "+wait=" + file("shot-ar") + switchTo(english, file("internet-back")) +
            "+close+see=Exit VEYRUN?+click=Confirm",
        Screen::xvfb);
  const ReleasedAtEnd ending(root.filePath("shot-ar"), [this] {
    if (app.state() != QProcess::NotRunning && !endsByItself())
      ADD_FAILURE() << "still running; stderr:\n" << errors.toStdString();
  });
  const QStringList before = textsIn("internet-en");
  const QStringList inArabic = textsIn("internet-ar");
  screenshot("internet-status-ar");
  release("shot-ar");
  const QStringList back = textsIn("internet-back");
  expectSwitches(before, inArabic, back, "internetServerUnreachable");
  // The broker is named in each.
  for (const QStringList* texts : {&before, &inArabic, &back})
    EXPECT_EQ(texts->filter(broker).size(), 1) << joined(*texts).toStdString();
}

// How a user asks for "Internet": the default mode is no choice of theirs.
struct InternetAsked {
  const char* name;
  const char* steps;
};

class MissingSuffixTest : public ShownTextsTest,
                          public ::testing::WithParamInterface<InternetAsked> {};

// A new user on a computer whose broker password suffix is not set: nothing about it on the
// consent or on the first screen; once they ask for "Internet", they read what it means for
// them in their language, and only the log names the preference.
TEST_P(MissingSuffixTest, isToldOnceInternetIsAskedForInTheUsersWords) {
  {
    QSettings settings(settingsFile(), QSettings::IniFormat);
    settings.setValue("Cloud.prodBrokerHost", "127.0.0.1");
  }
  const QString notice = catalogueText("en", "internetNotSetUp");
  start("see=Agree+texts=" + file("consent") + "+click=Agree+" +
            QString::fromStdString(answerOfflineTip) +
            "+see=" + catalogueText("en", "desktopHomeTitle") + "+texts=" + file("first") + "+" +
            GetParam().steps + "+see=" + notice + "+texts=" + file("asked") +
            switchTo(german, file("asked-de")) + "+wait=" + file("shot-de") +
            "+close+see=Exit VEYRUN?+click=" + catalogueText("de", "confirm"),
        Screen::xvfb);
  const ReleasedAtEnd ending(root.filePath("shot-de"), [this] {
    if (app.state() != QProcess::NotRunning && !endsByItself())
      ADD_FAILURE() << "still running; stderr:\n" << errors.toStdString();
  });
  // Nothing a user reads names the preference or the broker's password.
  const auto aboutTheSuffix = [](const QStringList& texts) {
    QStringList found;
    for (const QString& text : texts) {
      if (text.contains("suffix", Qt::CaseInsensitive) || text.contains("MQTT") ||
          cataloguePattern("en", "internetNotSetUp").match(text).hasMatch())
        found.append(text);
    }
    return found;
  };
  for (const char* screen : {"consent", "first"}) {
    const QStringList texts = textsIn(screen);
    EXPECT_FALSE(texts.isEmpty()) << screen;
    EXPECT_TRUE(aboutTheSuffix(texts).isEmpty())
        << screen << ": " << joined(aboutTheSuffix(texts)).toStdString();
  }
  const QStringList asked = textsIn("asked");
  EXPECT_EQ(asked.filter(notice).size(), 1) << joined(asked).toStdString();
  EXPECT_EQ(aboutTheSuffix(asked), QStringList{notice}) << joined(asked).toStdString();
  const QStringList inGerman = textsIn("asked-de");
  EXPECT_EQ(inGerman.filter(catalogueText("de", "internetNotSetUp")).size(), 1)
      << joined(inGerman).toStdString();
  EXPECT_TRUE(inGerman.filter(notice).isEmpty()) << joined(inGerman).toStdString();
  screenshot(QStringLiteral("internet-not-set-up-%1-de").arg(GetParam().name));
  release("shot-de");
  ASSERT_TRUE(endsByItself()) << "still running; stderr:\n" << errors.toStdString();
  EXPECT_EQ(app.exitCode(), 0) << errors.toStdString();
  // The log names the preference for whoever sets the computer up.
  EXPECT_TRUE(errors.contains("MQTT.passwordSuffix")) << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Asked, MissingSuffixTest,
                         ::testing::Values(InternetAsked{"confirmed", "click=Confirm"},
                                           InternetAsked{"chosen", "click=Link+click=Internet"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
