/*
 * Checks how the installation's settings are loaded and where their file is looked for. The first
 * two tests read the file that ships with the relay, once through LoadDeployment and once as raw
 * YAML. The fixture tests write small files of their own to show which settings may be omitted,
 * which are ignored and which are required. The last one compares the chosen path with and without
 * the environment variable.
 */
#include "app/config/Deployment.h"

#include <set>
#include <string>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "BuildPath.h"
#include "ScopedState.h"
#include "app/config/YamlDocument.h"

namespace streamhop {
namespace {

TEST(DeploymentTest, ShippedFileHoldsTheRelaysDefaults) {
  const auto deployment = LoadDeployment(STREAMHOP_DEPLOY_FILE);
  ASSERT_TRUE(deployment) << deployment.error().message.toStdString();
  // Web mode obeys whoever reaches it: shipped, it listens on this host only.
  EXPECT_EQ(deployment->System.HttpHost, "127.0.0.1:8001");
  EXPECT_EQ(deployment->System.WsHost, "127.0.0.1:8002");
  // Only the scheme and port are fixed here, so the broker's host can change in the shipped file
  // without touching this test.
  EXPECT_TRUE(deployment->Mqtt.Broker.startsWith("tcp://"));
  EXPECT_TRUE(deployment->Mqtt.Broker.endsWith(":2883"));
  ASSERT_EQ(deployment->ICEServers.size(), 2u);
  for (const ICEServer& server : deployment->ICEServers) {
    EXPECT_TRUE(server.Url.endsWith(":3478"));
    EXPECT_EQ(server.Username, "orvel");
    EXPECT_EQ(server.Password, "plixworbe");
  }
  EXPECT_EQ(deployment->System.waits, Waits{});
}

// A wait the file names must be one the relay reads: an installer who changes another would
// change nothing.
TEST(DeploymentTest, ShippedFileNamesOnlyTheWaitsTheRelayReads) {
  // Reads the YAML directly, because LoadDeployment accepts a wait it does not know without an
  // error and would hide a stale name.
  const auto document = loadYamlFile(STREAMHOP_DEPLOY_FILE);
  ASSERT_TRUE(document) << document.error().message.toStdString();
  const YAML::Node waits = (*document)["waits"];
  ASSERT_TRUE(waits.IsMap());
  std::set<std::string> named;
  for (const auto& entry : waits) named.insert(entry.first.as<std::string>());
  const std::set<std::string> read{"linkRetry", "localRetry", "reconnect", "peerConnect"};
  // Equality works both ways: a name the relay does not read fails, and so does one that is
  // missing from the shipped file.
  EXPECT_EQ(named, read);
}

class DeploymentFileTest : public ::testing::Test {
 protected:
  // The name is fixed and opening for writing truncates, so a second call in the same test
  // replaces the first file.
  QString write(const QByteArray& text) const {
    QFile file(dir.filePath("deploy.yaml"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  }
  QTemporaryDir dir;
};

// A single given wait must not disturb the others: reconnect becomes 250 ms while linkRetry keeps
// its built-in 1000 ms.
TEST_F(DeploymentFileTest, OmittedHostsAndWaitsTakeTheBuiltInValues) {
  const auto deployment = LoadDeployment(write(R"(mqtt:
  broker: "tcp://127.0.0.1:1883"
iceServers:
  - url: "127.0.0.1:3478"
waits:
  reconnect: 250
)"));
  ASSERT_TRUE(deployment) << deployment.error().message.toStdString();
  EXPECT_EQ(deployment->System.HttpHost, "127.0.0.1:8001");
  EXPECT_EQ(deployment->System.WsHost, "127.0.0.1:8002");
  EXPECT_EQ(deployment->System.waits.reconnect, std::chrono::milliseconds(250));
  EXPECT_EQ(deployment->System.waits.linkRetry, std::chrono::milliseconds(1000));
}

TEST_F(DeploymentFileTest, AWaitTheRelayNoLongerReadsIsIgnored) {
  const auto deployment = LoadDeployment(write(R"(mqtt:
  broker: "tcp://127.0.0.1:1883"
iceServers:
  - url: "127.0.0.1:3478"
waits:
  responder: 1
)"));
  ASSERT_TRUE(deployment) << deployment.error().message.toStdString();
  EXPECT_EQ(deployment->System.waits, Waits{});
}

// Each file lacks one thing: the ICE servers, the broker, or the url of a listed server. The last
// call names a file that does not exist.
TEST_F(DeploymentFileTest, BrokerAndIceServersAreRequired) {
  EXPECT_FALSE(LoadDeployment(write("iceServers:\n  - url: \"h:3478\"\n")));
  EXPECT_FALSE(LoadDeployment(write("mqtt:\n  broker: \"tcp://h:1\"\n")));
  EXPECT_FALSE(
      LoadDeployment(write("mqtt:\n  broker: \"tcp://h:1\"\niceServers:\n  - username: u\n")));
  EXPECT_FALSE(LoadDeployment(dir.filePath("absent.yaml")));
}

TEST(DeploymentPathTest, EnvironmentOverridesTheFileBesideTheProgram) {
  // Held for the whole test, since the lines below change the environment of the process, which
  // the other tests in this program share.
  const veyrun_test::Restorer variable = veyrun_test::keepEnvironment(deploymentPathVariable);
  // The variable may be set in the shell that started the tests, and then the first expectation
  // would not see the default path.
  qunsetenv(deploymentPathVariable);
  EXPECT_EQ(deploymentPath("/opt/streamhop"), "/opt/streamhop/streamhop.deploy.yaml");
  qputenv(deploymentPathVariable, "/tmp/other.yaml");
  EXPECT_EQ(deploymentPath("/opt/streamhop"), "/tmp/other.yaml");
}

}  // namespace
}  // namespace streamhop
