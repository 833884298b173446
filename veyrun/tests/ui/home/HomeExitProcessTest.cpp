// The exit question in a real app process: "Confirm" ends it with code 0 and no relay left,
// "Cancel" leaves the app, its relay and the scanner's stream service running.
#include <gtest/gtest.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BuildPath.h"
#include "ScannerEmulator.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// The relays started with this serial: their process ids.
QList<qint64> relaysOf(const QString& serial) {
  // Finds processes by their command line in Linux's /proc, so it also sees relays that are not
  // children of the test, such as those the app started.
  QList<qint64> found;
  // With process id 1234 the serial is QUILLON00001234 and the argument looked for is
  // -sn=QUILLON00001234.
  const QByteArray wanted = ("-sn=" + serial).toUtf8();
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool isPid = false;
    const qint64 pid = entry.toLongLong(&isPid);
    // Skips folders that are no process, such as "sys" or "self".
    if (!isPid) continue;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
    // A process may end between the listing and this call; it is then simply not counted.
    if (!cmdline.open(QIODevice::ReadOnly)) continue;
    // The arguments are separated by zero bytes and compared whole, so a longer serial with the
    // same start does not match. The command line of a zombie is empty, so a relay that has ended
    // but is not yet reaped does not count.
    const QList<QByteArray> arguments = cmdline.readAll().split('\0');
    if (arguments.contains(wanted)) found.append(pid);
  }
  return found;
}

struct ExitRow {
  const char* name;
  const char* answer;
  bool appEnds;
};

class HomeExitProcessTest : public ::testing::TestWithParam<ExitRow> {
 protected:
  void SetUp() override {
    // The scanner has to be up first, as its port goes to the app on the command line.
    ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("FAKE_RELAY_MODE", "serve");
    environment.insert("FAKE_RELAY_RECORD", dir.filePath("relay-record.txt"));
    environment.insert("FAKE_RELAY_FRAMES", dir.filePath("no-frames.bin"));
    app.setProcessEnvironment(environment);
    // Errors go straight to the test's log, which keeps standard output free for the lines the
    // test waits for.
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(HOME_EXIT_APP_PATH,
              {"--scanner-port", QString::number(scanner.port()), "--serial", serial});
    // This shows only that the process runs; the page is known to be up when the "ready" line
    // arrives.
    ASSERT_TRUE(app.waitForStarted(veyrun_test::scaledMs(5000)));
  }
  void TearDown() override {
    // The app is still running here after the "cancel" row or after a failed check.
    if (app.state() != QProcess::NotRunning) {
      app.kill();
      app.waitForFinished(veyrun_test::scaledMs(5000));
    }
    // A killed app cannot stop its relay, so any left over is ended here. The serial keeps this
    // from touching relays of other runs.
    for (const qint64 pid : relaysOf(serial)) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }

  // Waits for a line of the app that starts with `prefix`; the emulator answers meanwhile.
  bool waitForLine(const QString& prefix, std::chrono::milliseconds limit = test::longWait) {
    return test::waitUntil(
        [&] {
          // The output is kept from the start and searched as a whole, so a line that arrives in
          // pieces is still found. An earlier line matches as well, so each wait needs a prefix
          // that has not been printed before.
          output += QString::fromUtf8(app.readAllStandardOutput());
          const QStringList lines = output.split('\n');
          return std::any_of(lines.begin(), lines.end(),
                             [&](const QString& line) { return line.startsWith(prefix); });
        },
        limit);
  }

  QTemporaryDir dir;
  emulator::ScannerEmulator scanner{{.dataPorts = emulator::DataPortsConfig{0, 0, 0}}};
  // Unique per run, so parallel runs never see each other's relays.
  const QString serial =
      QStringLiteral("QUILLON%1")
          .arg(QCoreApplication::applicationPid() % 100000000, 8, 10, QLatin1Char('0'));
  QProcess app;
  QString output;
};

TEST_P(HomeExitProcessTest, AnswersTheExitQuestion) {
  const ExitRow& row = GetParam();
  ASSERT_TRUE(waitForLine("ready relay=on service=on")) << output.toStdString();
  ASSERT_TRUE(scanner.state().streamRunning);
  // Without this the later check for no relay would also pass if none had ever been started.
  ASSERT_FALSE(relaysOf(serial).isEmpty());

  app.write("close\n");
  ASSERT_TRUE(waitForLine("asked Exit VEYRUN?")) << output.toStdString();
  // Asking stops nothing.
  EXPECT_TRUE(scanner.state().streamRunning);
  EXPECT_FALSE(relaysOf(serial).isEmpty());

  app.write(QByteArray(row.answer) + '\n');
  if (row.appEnds) {
    ASSERT_TRUE(
        test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, test::longWait));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    // The relay may outlast the app for a moment, hence the polling.
    EXPECT_TRUE(test::waitUntil([&] { return relaysOf(serial).isEmpty(); }));
    EXPECT_FALSE(scanner.state().streamRunning);
  } else {
    // The app prints this after cancel() has returned, so the pause below starts once the answer
    // has been handled.
    ASSERT_TRUE(waitForLine("cancelled")) << output.toStdString();
    // Time for a wrongly started stop or kill to show.
    (void)test::waitUntil([&] { return app.state() == QProcess::NotRunning; }, 1000ms);
    EXPECT_EQ(app.state(), QProcess::Running);
    EXPECT_FALSE(relaysOf(serial).isEmpty());
    EXPECT_TRUE(scanner.state().streamRunning);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, HomeExitProcessTest,
                         ::testing::Values(ExitRow{"confirm", "confirm", true},
                                           ExitRow{"cancel", "cancel", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
