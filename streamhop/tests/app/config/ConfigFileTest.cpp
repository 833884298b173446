/*
 * Checks how the relay's YAML settings are read, refused and saved, including saves that are
 * killed halfway. The fixture writes text into a temporary folder, and the tests pass the path to
 * InitConfig along with fixed deployment values that the file must not override. Saved files are
 * read back both by Python's YAML parser and by InitConfig. For the kill test this program starts
 * itself again with a filter that selects one endless-looking saving test, passing the path in an
 * environment variable, and afterwards runs the relay once in the same folder.
 */
#include "app/config/ConfigFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "TimeFactor.h"
#include "support/Python.h"

namespace streamhop {
namespace {

// The values differ from those the first test puts under "system" and "mqtt" in its file, so an
// override by the file would show up in the comparison.
Deployment fixedSettings() {
  Deployment d;
  d.System.HttpHost = "0.0.0.0:8001";
  d.System.WsHost = "0.0.0.0:8002";
  d.Mqtt.Broker = "tcp://broker.test:2883";
  d.ICEServers = {{"ice.test:3478", "user", "pass"}};
  return d;
}

class ConfigFileTest : public ::testing::Test {
 protected:
  // The QFile is closed and flushed when the function returns, so the caller can read the path at
  // once. The name may lie in a subfolder, but that folder must already exist.
  QString write(const QByteArray& text, const QString& name = "config.yaml") const {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return file.fileName();
  }
  QTemporaryDir dir;
};

// The unknown key and the extra sections are there on purpose: they must neither cause an error
// nor change the result.
TEST_F(ConfigFileTest, ReadsBothSectionsAndAppliesTheFixedSettings) {
  const auto config = InitConfig(write(R"(server:
  deviceSn: "SN-42"
  secret: "c0de"
relay:
  videoConnectionType: udp
  videoLocalIp: 10.0.0.1
  videoLocalPort: 5000
  videoDesIp: 127.0.0.1
  videoDesPort: 6000
  protocolConnectionType: tcp
  protocolLocalIp: 10.0.0.2
  protocolLocalPort: 5001
  protocolDesIp: 127.0.0.2
  protocolDesPort: 6001
  unknownKey: 1
system:
  httpHost: "0.0.0.0:1"
mqtt:
  broker: "tcp://evil:1"
extra: [1, 2]
)"),
                                 fixedSettings());
  ASSERT_TRUE(config) << config.error().message.toStdString();
  EXPECT_EQ(config->Server, (Server{"SN-42", "c0de"}));
  // By position: type, local address, local port, destination address and destination port, first
  // for video and then for protocol. All ten values differ, apart from nothing but their kind, so
  // a mix-up of two keys is noticed.
  EXPECT_EQ(config->Relay, (Relay{"udp", "10.0.0.1", 5000, "127.0.0.1", 6000, "tcp", "10.0.0.2",
                                  5001, "127.0.0.2", 6001}));
  EXPECT_EQ(config->System.HttpHost, "0.0.0.0:8001");  // the file's "system" is ignored
  EXPECT_EQ(config->Mqtt.Broker, "tcp://broker.test:2883");
  EXPECT_EQ(config->ICEServers, fixedSettings().ICEServers);
}

// An empty file is valid and leaves both sections at their defaults, unlike a file that does not
// exist, which is an error.
TEST_F(ConfigFileTest, EmptyFileGivesEmptySettingsAndTheFixedOnes) {
  const auto config = InitConfig(write(""), fixedSettings());
  ASSERT_TRUE(config) << config.error().message.toStdString();
  EXPECT_EQ(config->Server, Server{});
  EXPECT_EQ(config->Relay, Relay{});
  EXPECT_EQ(config->Mqtt.Broker, "tcp://broker.test:2883");
}

struct BadCase {
  const char* name;
  QByteArray text;
  const char* errorPart;
};

// Takes the parameter through WithParamInterface because ConfigFileTest already derives from Test;
// deriving from TestWithParam as well would bring in a second Test base.
class BadConfigTest : public ConfigFileTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadConfigTest, IsRefusedWithAnErrorNamingWhatAndWhere) {
  const auto config = InitConfig(write(GetParam().text), fixedSettings());
  ASSERT_FALSE(config);
  EXPECT_TRUE(config.error().message.contains(GetParam().errorPart))
      << config.error().message.toStdString();
}

// Line numbers in the messages count from 1 and point at the value: in "port_not_integer" the port
// stands on the fourth line. The range here starts at 0, while the message of CheckRelay starts at
// 1, so reading a file and checking that the relay can run with it are two separate steps.
INSTANTIATE_TEST_SUITE_P(
    Bad, BadConfigTest,
    ::testing::Values(
        BadCase{"relay_as_list", "relay:\n  - videoLocalPort: 1\n",
                "relay (line 2) must be a mapping"},
        BadCase{"port_not_integer", "server:\n  deviceSn: a\nrelay:\n  videoLocalPort: abc\n",
                "relay.videoLocalPort (line 4) must be an integer"},
        BadCase{"port_real", "relay:\n  protocolLocalPort: 5.5\n", "relay.protocolLocalPort"},
        BadCase{"port_out_of_range", "relay:\n  videoDesPort: 70000\n", "must lie in 0-65535"},
        BadCase{"text_as_mapping", "server:\n  secret: {a: 1}\n",
                "server.secret (line 2) must be a text"},
        BadCase{"not_yaml", "server: [unclosed\n", "is not valid YAML"},
        BadCase{"document_not_mapping", "just words\n", "the document"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFileTest, MissingPathOrFileIsAnError) {
  const auto noPath = InitConfig("", fixedSettings());
  ASSERT_FALSE(noPath);
  EXPECT_EQ(noPath.error().message, "config file must be provided");
  const auto missing = InitConfig(dir.filePath("absent.yaml"), fixedSettings());
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.contains("absent.yaml"));
}

TEST_F(ConfigFileTest, SavedFileHoldsOnlyServerAndRelayOwnerOnly) {
  const QString path = write("server:\n  deviceSn: old\n");
  auto config = InitConfig(path, fixedSettings());
  ASSERT_TRUE(config);
  // The colon, both kinds of quote and the hash all have a meaning in YAML, so a secret written
  // without proper quoting would not come back unchanged.
  config->Server = {"NEW-SN", "s3cr: \"et'#"};
  config->Relay = {"tcp", "", 5002, "127.0.0.1", 6002, "udp", "", 5003, "127.0.0.3", 6003};
  ASSERT_TRUE(SaveConfig(*config, path));

  // An independent reader sees exactly the two sections.
  const auto read = test::runPython(
      "import json, sys, yaml\nprint(json.dumps(yaml.safe_load(open(sys.argv[1]))))", {path});
  ASSERT_EQ(read.exitCode, 0) << read.errors.toStdString();
  const QJsonObject saved = QJsonDocument::fromJson(read.output).object();
  // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
  // order in the file.
  EXPECT_EQ(saved.keys(), (QStringList{"relay", "server"}));
  EXPECT_EQ(saved["server"].toObject(),
            (QJsonObject{{"deviceSn", "NEW-SN"}, {"secret", "s3cr: \"et'#"}}));
  EXPECT_EQ(saved["relay"].toObject()["protocolLocalPort"].toInt(), 5003);
  // Five keys for each of the two connections. Both local addresses are empty here, so this also
  // demands that empty values are written and not dropped.
  EXPECT_EQ(saved["relay"].toObject().size(), 10);

  QProcess stat;
  stat.start("stat", {"-c", "%a", path});
  ASSERT_TRUE(stat.waitForFinished(veyrun_test::scaledMs(5000)));
  // Octal mode: 6 is read plus write (4 + 2) for the owner, and the zeros leave group and others
  // without access. The file holds the link secret.
  EXPECT_EQ(stat.readAllStandardOutput().trimmed(), "600");

  const auto again = InitConfig(path, fixedSettings());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Server, config->Server);
  EXPECT_EQ(again->Relay, config->Relay);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"config.yaml"});  // no temp left
}

TEST_F(ConfigFileTest, FailedSaveLeavesTheOldFileAndReportsIt) {
  // A folder in the file's place: the rename over it fails after the temporary was written.
  ASSERT_TRUE(QDir(dir.path()).mkpath("config.yaml"));
  write("keep me", "config.yaml/inside");
  Config config;
  config.Server = {"SN", "code"};
  const auto saved = SaveConfig(config, dir.filePath("config.yaml"));
  ASSERT_FALSE(saved);
  EXPECT_TRUE(saved.error().message.contains("config.yaml"));
  QFile inside(dir.filePath("config.yaml/inside"));
  ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
  EXPECT_EQ(inside.readAll(), "keep me");
  // QDir::Files does not list the folder named config.yaml, so an empty list means that no
  // temporary file is left beside it.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});  // temporary removed

  // The parent folder does not exist either, and saving must report that and not create it
  // silently.
  const auto noFolder = SaveConfig(config, dir.filePath("absent/config.yaml"));
  EXPECT_FALSE(noFolder);
}

constexpr const char* childSecret = "link-secret-7f3a";

// Run as a child by the kill test: saves the configuration over and over until killed.
TEST(ConfigFileChild, savesUntilKilled) {
  // The variable is what separates the two uses: in an ordinary run of all tests it is unset and
  // the test is skipped.
  const QString path = qEnvironmentVariable("STREAMHOP_SAVE_CHILD_PATH");
  if (path.isEmpty()) GTEST_SKIP() << "only run as the kill test's child";
  Config config;
  config.Server = {"SN-1", childSecret};
  std::printf("saving\n");
  // Standard output is a pipe here and thus block-buffered; without the flush this line would stay
  // in the child's memory while it saves.
  std::fflush(stdout);
  // The bound lets a child that is never killed come to an end. The port runs from 5000 to 5999
  // and starts over, so round 1000 writes 5000 again and consecutive saves differ.
  for (int round = 0; round < 100000; ++round) {
    config.Relay.VideoLocalPort = 5000 + round % 1000;
    ASSERT_TRUE(SaveConfig(config, path));
  }
}

// Saves killed at random moments: the configuration is always whole, and the relay's next
// start removes every file the kills left with the link secret in it (also the older release's
// "config.yaml.XXXXXX"), keeping a person's own copies.
TEST_F(ConfigFileTest, KilledSavesLeaveTheFileWholeAndTheNextStartRemovesTheSecretsTheyLeft) {
  const QString path = dir.filePath("config.yaml");
  write(QByteArray("server:\n  deviceSn: SN-0\n  secret: \"") + childSecret + "\"\n");
  // Stands for a leftover that was there before the first kill, so the final check has something
  // to find even if no kill leaves a file.
  const QString older =
      write(QByteArray("server:\n  secret: \"") + childSecret + "\"\n", "config.yaml.Qx3vT9");
  ASSERT_TRUE(QFile::setPermissions(older, QFile::ReadOwner | QFile::WriteOwner));
  // "backup" has six characters, just like the suffix of the leftover above, so the shape of the
  // name alone cannot tell the two apart. This copy does not contain the secret.
  const QString mine = write("server:\n  deviceSn: kept\n", "config.yaml.backup");
  int kills = 0;
  int leftoversSeen = 0;
  for (int round = 0; round < 12; ++round) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("STREAMHOP_SAVE_CHILD_PATH", path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ConfigFileChild.savesUntilKilled"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForReadyRead(veyrun_test::scaledMs(10000)));
    // A pause below 20 ms, different each time, so that the kills hit different points of a save.
    QThread::usleep(QRandomGenerator::global()->bounded(20000));
    if (child.state() == QProcess::Running) {
      ::kill(pid_t(child.processId()), SIGKILL);
      ++kills;
    }
    child.waitForFinished(veyrun_test::scaledMs(10000));
    const auto whole = InitConfig(path, fixedSettings());
    ASSERT_TRUE(whole) << "round " << round << ": " << whole.error().message.toStdString();
    EXPECT_EQ(whole->Server.Secret, childSecret);
    // The 3 are config.yaml, the older leftover and the personal copy. The sum runs over rounds,
    // so one file that stays for three rounds adds 3. It is only printed, because whether a kill
    // leaves a file is a matter of timing.
    leftoversSeen += QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() - 3;
  }
  // Without a single kill the rounds above would have shown nothing about interrupted saves.
  EXPECT_GT(kills, 0);

  // The relay's next start, as it ships (it stops at the usage text).
  QProcess relay;
  relay.setWorkingDirectory(dir.path());
  relay.start(STREAMHOP_EXE, {"-h"});
  ASSERT_TRUE(relay.waitForFinished(veyrun_test::scaledMs(15000)));
  QStringList holdingSecret;
  for (const QFileInfo& entry : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
    QFile file(entry.filePath());
    // config.yaml is left out because it rightly holds the secret; any other file that contains it
    // is a leftover that the start should have removed.
    if (entry.fileName() != "config.yaml" && file.open(QIODevice::ReadOnly) &&
        file.readAll().contains(childSecret)) {
      holdingSecret << entry.fileName();
    }
  }
  std::printf("%d kills in 12 saves; %d leftovers seen before the start\n", kills, leftoversSeen);
  EXPECT_EQ(holdingSecret, QStringList{}) << holdingSecret.join(' ').toStdString();
  EXPECT_TRUE(QFile::exists(mine));
}

}  // namespace
}  // namespace streamhop
