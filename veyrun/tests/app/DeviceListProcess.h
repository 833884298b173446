// The real app as `make run` starts it, with the cloud host preference pointed at the fake cloud
// and the online probe at "localhost". App and fake share a network namespace of their own with
// loopback only, so the fake's port is free whatever else runs.
#pragma once

#include <vector>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "TimeFactor.h"
#include "support/LogLines.h"

namespace veyrun::test {

inline constexpr const char* deviceListInstallation = "INSTALL-PROCESS-0001";

// Starts the fake, writes the app's preferences with the port it printed, then becomes the app.
// The fake ends when the app's end closes the pipe it reads.
inline constexpr const char* deviceListLauncher = R"sh(
mkfifo "$ROOT/cloud-in" || exit 1
/usr/bin/python3 "$FAKE_CLOUD" --log "$ROOT/cloud-log.jsonl" --script "$ROOT/cloud-script.json" \
  < "$ROOT/cloud-in" > "$ROOT/cloud-port" &
fake=$!
exec 3> "$ROOT/cloud-in"
until grep -q '^port ' "$ROOT/cloud-port"; do
  kill -0 "$fake" 2>/dev/null || exit 1; sleep 0.05
done
port=$(sed -n 's/^port //p' "$ROOT/cloud-port")
mkdir -p "$ROOT/config/OrvelRobotics"
printf '[General]\nisAgreedPolicy=1\ndeviceId=%s\nlocalEnv=dev\nCloud.testHost=127.0.0.1:%s\nNetwork.probeHost=localhost\n' \
  "$INSTALLATION" "$port" > "$ROOT/config/OrvelRobotics/veyrun.conf"
exec "$APP"
)sh";

class DeviceListProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(root.filePath("bin")));
    ASSERT_TRUE(QFile::copy(VEYRUN_APP_PATH, root.filePath("bin/veyrun")));
  }
  void TearDown() override {
    if (app.state() != QProcess::NotRunning) {
      app.terminate();
      if (!app.waitForFinished(veyrun_test::scaledMs(5000))) app.kill();
      app.waitForFinished(veyrun_test::scaledMs(5000));
    }
  }
  // The cloud does not know the installation: its read answers no data.
  void scriptUnknownInstallation() {
    QFile script(root.filePath("cloud-script.json"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(R"({"rules": [{"path": "/aiot/api/device/slam/info", "method": "GET",
                    "json": {"status": 0, "message": "success", "data": null}}]})");
  }
  // Without `sessionBus` the app finds no D-Bus session, so no secret service either; with it the
  // app reaches the session bus this test runs in.
  void start(bool sessionBus = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", root.path());
    env.insert("XDG_DATA_HOME", root.filePath("data"));
    env.insert("XDG_CONFIG_HOME", root.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", root.path());
    if (!sessionBus) {
      env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.filePath("no-bus"));
    }
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + root.filePath("no-system-bus"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ROOT", root.path());
    env.insert("FAKE_CLOUD", QString::fromUtf8(VEYRUN_FAKE_CLOUD));
    env.insert("INSTALLATION", deviceListInstallation);
    env.insert("APP", root.filePath("bin/veyrun"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(VEYRUN_IN_NETNS_PATH, {"/bin/sh", "-c", QString::fromLatin1(deviceListLauncher)});
    ASSERT_TRUE(app.waitForStarted(veyrun_test::scaledMs(5000)));
  }
  [[nodiscard]] QString console() {
    consoleText += QString::fromUtf8(app.readAll());
    return consoleText;
  }
  [[nodiscard]] QStringList appLog() const {
    return test::logLines(root.filePath("data/OrvelRobotics/veyrun"));
  }
  // The fake's requests of one path, in order.
  [[nodiscard]] std::vector<QJsonObject> requestsTo(const QString& path) const {
    std::vector<QJsonObject> found;
    QFile log(root.filePath("cloud-log.jsonl"));
    if (!log.open(QIODevice::ReadOnly)) return found;
    for (const QByteArray& line : log.readAll().split('\n')) {
      const QJsonObject request = QJsonDocument::fromJson(line).object();
      if (request.value("path").toString() == path) found.push_back(request);
    }
    return found;
  }
  // The values of one header of a logged request (names compared without case).
  [[nodiscard]] static QStringList headerValues(const QJsonObject& request, const QString& name) {
    QStringList values;
    for (const QJsonValue& header : request.value("headers").toArray()) {
      const QJsonArray pair = header.toArray();
      if (pair.at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
        values << pair.at(1).toString();
      }
    }
    return values;
  }

  QTemporaryDir root;
  QProcess app;
  QString consoleText;
};

}  // namespace veyrun::test
