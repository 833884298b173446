// The live-data servers of the real app under attack: the app runs as it ships, in a network
// namespace of its own with loopback only (so it listens on 19601, 19602 and 19701 as
// installed), and live_attack.py attacks it from inside that namespace while a well-behaved
// scanner at 127.0.0.2 keeps posting.
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "support/LogLines.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

constexpr qint64 mebibyte = 1 << 20;

// The app's resident memory, 0 when it cannot be read.
qint64 residentBytesOf(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:"))
      return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
  }
  return 0;
}

class LiveHttpProcessTest : public ::testing::Test {
 protected:
  void TearDown() override {
    app.terminate();
    if (!app.waitForFinished(veyrun_test::scaledMs(10000))) {
      app.kill();
      app.waitForFinished(veyrun_test::scaledMs(5000));
    }
    if (HasFailure()) std::cerr << app.readAllStandardError().toStdString();
  }

  // Preferences of the run, as an installation would set them.
  void setPreference(const QString& key, const QVariant& value) {
    QSettings settings(root.filePath("config/OrvelRobotics/veyrun.conf"), QSettings::IniFormat);
    settings.setValue(key, value);
  }

  // Starts the app in its namespace, with at most `descriptors` open files when given.
  void start(int descriptors = 0) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path());
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", root.path());
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.filePath("no-bus"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    const QString limit =
        descriptors > 0 ? QStringLiteral("ulimit -n %1 && ").arg(descriptors) : QString();
    // The namespace's script and the shell replace themselves with the app: its pid is the
    // process's.
    app.start(VEYRUN_IN_NETNS_PATH, {"/bin/sh", "-c", limit + "exec \"$0\"", VEYRUN_APP_PATH});
    ASSERT_TRUE(app.waitForStarted(veyrun_test::scaledMs(5000)));
    // Until the app replaced the namespace's script and the shell, the pid may still be in this
    // namespace (and loopback down): an attacker joining it then would find no ports.
    const QString exe = QStringLiteral("/proc/%1/exe").arg(app.processId());
    const QString appPath = QFileInfo(VEYRUN_APP_PATH).canonicalFilePath();
    ASSERT_TRUE(test::waitUntil(
        [&] {
          return QFileInfo(exe).canonicalFilePath() == appPath ||
                 app.state() == QProcess::NotRunning;
        },
        test::longWait));
    ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();
  }

  // Runs one attack to its end; samples the app's memory meanwhile (waitUntil polls).
  QJsonObject attack(const QString& mode) {
    QProcess attacker;
    attacker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    attacker.start(VEYRUN_IN_NETNS_PATH,
                   {"--join", QString::number(app.processId()), "/usr/bin/python3",
                    VEYRUN_LIVE_ATTACK, mode, QString::number(app.processId()),
                    // The ports may open late on a loaded machine.
                    QString::number(test::longWait.count() / 1000.0)});
    EXPECT_TRUE(attacker.waitForStarted(veyrun_test::scaledMs(5000)));
    QByteArray out;
    EXPECT_TRUE(test::waitUntil(
        [&] {
          out += attacker.readAllStandardOutput();
          // From the moment the ports answer, before the attack starts.
          if (out.contains("ready")) {
            const qint64 now = residentBytesOf(app.processId());
            if (baseResident == 0) baseResident = now;
            peakResident = std::max(peakResident, now);
          }
          return attacker.state() == QProcess::NotRunning;
        },
        2 * test::longWait));
    out += attacker.readAllStandardOutput();
    const QByteArray last = out.trimmed().split('\n').last();
    const QJsonObject result = QJsonDocument::fromJson(last).object();
    EXPECT_FALSE(result.contains("error")) << last.toStdString();
    return result;
  }

  QTemporaryDir root;
  QProcess app;
  qint64 baseResident = 0;
  qint64 peakResident = 0;
};

TEST_F(LiveHttpProcessTest, onePeerHoldsNoMoreThanItsConnectionsAndTheScannerIsServed) {
  start();
  const QJsonObject result = attack("peer-flood");
  const std::string shown = QJsonDocument(result).toJson().toStdString();
  // Counted in the app: the attacker also sees connections the kernel never handed over.
  EXPECT_GT(result.value("held_peak").toInt(), 0) << shown;
  EXPECT_LE(result.value("held_peak").toInt(), 8) << shown;
  EXPECT_LE(result.value("held").toInt(), 8) << shown;
  EXPECT_EQ(result.value("scanner_ok").toInt(), 10) << shown;
}

TEST_F(LiveHttpProcessTest, manyPeersHoldNoMoreThanTheServersConnectionsAndTheScannerIsServed) {
  start();
  const QJsonObject result = attack("crowd-flood");
  const std::string shown = QJsonDocument(result).toJson().toStdString();
  EXPECT_GT(result.value("held_peak").toInt(), 0) << shown;
  EXPECT_LE(result.value("held_peak").toInt(), 64) << shown;
  EXPECT_LE(result.value("held").toInt(), 64) << shown;
  EXPECT_EQ(result.value("scanner_ok").toInt(), 10) << shown;
}

TEST_F(LiveHttpProcessTest, bodiesBeyondTheBudgetAreRefusedBeforeTheyAreRead) {
  setPreference("LiveHttp.maxBufferedBodyBytes", 64 * mebibyte);
  start();
  const QJsonObject result = attack("bodies");
  const QString shown = QString::fromUtf8(QJsonDocument(result).toJson());
  // Three 20 MiB bodies fit in the budget; the others are refused at their header block.
  EXPECT_GE(result.value("answers").toObject().value("HTTP/1.1 503 Service Unavailable").toInt(), 9)
      << shown.toStdString();
  EXPECT_EQ(result.value("scanner_ok").toInt(), 6) << shown.toStdString();
  ASSERT_GT(baseResident, 0);
  EXPECT_LT(peakResident - baseResident, 200 * mebibyte)
      << "from " << baseResident / mebibyte << " MiB to " << peakResident / mebibyte << " MiB";
}

TEST_F(LiveHttpProcessTest, aBodyTrickledAByteASecondEndsAtTheRequestDeadline) {
  setPreference("LiveHttp.requestTimeoutMs", 3000);
  start();
  const QJsonObject result = attack("slow");
  const std::string shown = QJsonDocument(result).toJson().toStdString();
  EXPECT_EQ(result.value("answer").toString(), "HTTP/1.1 408 Request Timeout") << shown;
  EXPECT_TRUE(result.value("closed").toBool()) << shown;
  EXPECT_LT(result.value("body_bytes_sent").toInt(), 10) << shown;
  EXPECT_EQ(result.value("scanner_failed").toInt(), 0) << shown;
}

// With the connection bounds raised past the descriptors the app may open, an attack uses
// them all; once it has left, every port accepts again.
TEST_F(LiveHttpProcessTest, everyPortAcceptsAgainAfterTheDescriptorsRanOut) {
  setPreference("LiveHttp.maxConnections", 4096);
  setPreference("LiveHttp.maxConnectionsPerPeer", 4096);
  start(320);
  const QJsonObject result = attack("descriptors");
  const QJsonObject served = result.value("served_after").toObject();
  for (const char* port : {"19601", "19602", "19701"}) {
    EXPECT_GE(served.value(port).toDouble(), 0.0)
        << port << " never answered: " << QJsonDocument(result).toJson().toStdString();
  }
}

}  // namespace
}  // namespace veyrun
