// The app's folder as the build and an installation lay it out: the relay beside the app
// finds its deployment settings there, without any variable pointing it at them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "app/GlobalConfig.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

class AppFolderTest : public ::testing::Test {
 protected:
  // Starts `relay` as the app does in "Link" mode, in a network namespace with loopback only
  // (the deployment's broker and ICE servers are not on it), and expects it past its
  // settings: the start line of its mode, no read error.
  void expectRelayStarts(const QString& relay) {
    ASSERT_TRUE(QFileInfo(relay).isExecutable()) << relay.toStdString();
    const QString work = root.filePath("work");
    ASSERT_TRUE(QDir().mkpath(work));
    QFile config(work + "/config.yaml");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.close();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("STREAMHOP_DEPLOYMENT");
    env.insert("STREAMHOP_SECRET", "482913");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work);
    process.start(
        VEYRUN_IN_NETNS_PATH,
        {relay, "-sn=QUILLON240012345", "-protocol_connection_type=tcp", "-protocol_local_port=0"});
    ASSERT_TRUE(process.waitForStarted(veyrun_test::scaledMs(5000)));
    QString out;
    const bool started = test::waitUntil(
        [&] {
          out += QString::fromUtf8(process.readAllStandardOutput());
          return out.contains("启动成功") || process.state() == QProcess::NotRunning;
        },
        test::longWait);
    process.terminate();
    if (!process.waitForFinished(veyrun_test::scaledMs(5000))) process.kill();
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(started && out.contains("启动成功")) << out.toStdString() << errors.toStdString();
    EXPECT_FALSE(errors.contains("cannot read")) << errors.toStdString();
  }

  QTemporaryDir root;
};

TEST_F(AppFolderTest, theRelayBesideTheBuiltAppFindsItsDeploymentSettings) {
  expectRelayStarts(VEYRUN_RELAY_COPY_PATH);
}

TEST_F(AppFolderTest, anInstallationKeepsTheAppsFolderTogether) {
  QProcess install;
  install.start(VEYRUN_CMAKE_COMMAND,
                {"--install", VEYRUN_BUILD_DIR, "--prefix", root.filePath("prefix")});
  ASSERT_TRUE(install.waitForFinished(veyrun_test::scaledMs(120000)));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
  const QDir folder(root.filePath((QStringLiteral("prefix/") + VEYRUN_INSTALL_DIR)));
  for (const char* name : {"veyrun", "streamhop", "streamhop.deploy.yaml", "libravlo-ui.so",
                           "libblevo_plugin.so", "libkavo_plugin.so"}) {
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(name))) << name;
  }
  expectRelayStarts(folder.filePath("streamhop"));
}

// The relay beside the app ships the app's own production broker of the device cloud.
TEST_F(AppFolderTest, theRelaysShippedBrokerIsTheAppsProductionBroker) {
  QFile deployment(QFileInfo(VEYRUN_RELAY_COPY_PATH).dir().filePath("streamhop.deploy.yaml"));
  ASSERT_TRUE(deployment.open(QIODevice::ReadOnly));
  const QRegularExpressionMatch broker =
      QRegularExpression(R"(\n  broker: "tcp://([^":]+):2883"\n)")
          .match(QString::fromUtf8(deployment.readAll()));
  ASSERT_TRUE(broker.hasMatch());
  EXPECT_EQ(broker.captured(1), ServiceHosts{}.prodBrokerHost);
}

}  // namespace
}  // namespace veyrun
