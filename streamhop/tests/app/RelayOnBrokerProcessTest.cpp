// The built relay in command mode, as the app starts it, against a local mosquitto: what it
// tells on its output while the scanner link cannot come up, and its MQTT sessions beside
// other relays of this machine. In a network namespace of its own (tests/support/in-netns):
// the offers' ICE candidates are the namespace's test addresses.
#include <memory>
#include <set>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "support/MosquittoBroker.h"
#include "support/Waits.h"

namespace streamhop {
namespace {

using namespace std::chrono_literals;

// One relay process in a working folder of its own.
class RelayRun {
 public:
  RelayRun(const QString& brokerUrl, const QString& sn, const QString& code) {
    QFile deployment(work.filePath("deploy.yaml"));
    EXPECT_TRUE(deployment.open(QIODevice::WriteOnly));
    deployment.write(
        QStringLiteral("mqtt:\n  broker: \"%1\"\niceServers: []\n"
                       "waits:\n  linkRetry: 200\n  reconnect: 300\n  peerConnect: 10000\n")
            .arg(brokerUrl)
            .toUtf8());
    deployment.close();
    QFile config(work.filePath("config.yaml"));
    EXPECT_TRUE(config.open(QIODevice::WriteOnly));
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("STREAMHOP_DEPLOYMENT", deployment.fileName());
    environment.insert("HOME", work.path());
    environment.insert("STREAMHOP_SECRET", code);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work.path());
    // What the app passes.
    process.start(STREAMHOP_EXE,
                  {"-sn=" + sn, "-protocol_connection_type=tcp", "-protocol_local_port=0"});
    EXPECT_TRUE(process.waitForStarted(5000));
  }
  ~RelayRun() {
    process.kill();
    process.waitForFinished(5000);
  }
  RelayRun(const RelayRun&) = delete;
  RelayRun& operator=(const RelayRun&) = delete;

  // The output so far.
  QString output() {
    out += process.readAllStandardOutput();
    return QString::fromUtf8(out);
  }
  // A scanner is given up on only after the offer's ICE gathering and answer waits.
  [[nodiscard]] bool waitLine(const QString& line,
                              std::chrono::milliseconds limit = 3 * test::longWait) {
    return test::waitUntil([&] { return output().split('\n').contains(line); }, limit);
  }
  // The log records of the run, one JSON object each.
  [[nodiscard]] std::vector<QJsonObject> logRecords() const {
    std::vector<QJsonObject> records;
    const QDir folder(work.filePath("log/log"));
    for (const QString& name : folder.entryList(QDir::Files)) {
      QFile file(folder.filePath(name));
      if (!file.open(QIODevice::ReadOnly)) continue;
      for (const QByteArray& line : file.readAll().split('\n')) {
        const QJsonDocument record = QJsonDocument::fromJson(line);
        if (record.isObject()) records.push_back(record.object());
      }
    }
    return records;
  }

  QTemporaryDir work;
  QProcess process;
  QByteArray out;
};

QString randomSuffix() {
  return QString::number(QRandomGenerator::global()->generate(), 16);
}

// The levels of the records that carry a status report with this code.
QStringList reportLevels(const std::vector<QJsonObject>& records, int code) {
  QStringList levels;
  for (const QJsonObject& record : records) {
    const QString text = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
    if (text.contains("\"message:\"") && text.contains(QStringLiteral("\"code\":%1").arg(code)))
      levels << record.value("level").toString();
  }
  return levels;
}

struct TroubleCase {
  const char* name;
  bool brokerRuns;
  bool brokerRefusesAnonymous;
  const char* line;
};

class RelayTroubleTest : public ::testing::TestWithParam<TroubleCase> {};

// No broker, a broker that refuses the relay, and a broker with no scanner behind it: each is
// told on the output, logged at error level, and tried again.
TEST_P(RelayTroubleTest, isToldOnTheOutputAndLoggedAsAnError) {
  std::optional<test::MosquittoBroker::Account> account;
  if (GetParam().brokerRefusesAnonymous) account = test::MosquittoBroker::Account{"orvel", "pw"};
  test::MosquittoBroker broker(account);
  if (GetParam().brokerRuns) {
    ASSERT_TRUE(broker.start());
  }
  const QString suffix = randomSuffix();
  RelayRun relay(broker.url(), "SN" + suffix, "Code" + suffix);
  ASSERT_TRUE(relay.waitLine(GetParam().line)) << relay.output().toStdString();
  EXPECT_EQ(relay.output().count(GetParam().line), 1) << relay.output().toStdString();
  // Tried again: a second report follows the first, each at error level.
  ASSERT_TRUE(test::waitUntil([&] { return reportLevels(relay.logRecords(), 1).size() >= 2; },
                              4 * test::longWait));
  for (const QString& level : reportLevels(relay.logRecords(), 1)) EXPECT_EQ(level, "error");
  EXPECT_EQ(relay.process.state(), QProcess::Running);
}

INSTANTIATE_TEST_SUITE_P(
    Troubles, RelayTroubleTest,
    ::testing::Values(TroubleCase{"noBroker", false, false, "link_trouble=broker_unreachable"},
                      TroubleCase{"refusingBroker", true, true, "link_trouble=broker_refused"},
                      TroubleCase{"silentScanner", true, false, "link_trouble=scanner_silent"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RelayTroubleTest, aBrokerThatComesUpLaterEndsTheTrouble) {
  test::MosquittoBroker broker;
  const QString suffix = randomSuffix();
  RelayRun relay(broker.url(), "SN" + suffix, "Code" + suffix);
  ASSERT_TRUE(relay.waitLine("link_trouble=broker_unreachable")) << relay.output().toStdString();
  ASSERT_TRUE(broker.start());
  EXPECT_TRUE(relay.waitLine("link_trouble=none")) << relay.output().toStdString();
}

// The client identifiers of the broker's connections, in the order they connected.
QStringList connectedIds(const QString& brokerLog) {
  static const QRegularExpression connected(" as (\\S+) \\(");
  QStringList ids;
  for (const QString& line : brokerLog.split('\n')) {
    if (!line.contains("New client connected")) continue;
    const auto match = connected.match(line);
    if (match.hasMatch()) ids << match.captured(1);
  }
  return ids;
}

// Two app instances for one scanner and a third for another, on one broker: none pushes
// another off it.
TEST(RelaySessionsTest, relaysOfOneMachineKeepTheirOwnSessions) {
  test::MosquittoBroker broker;
  ASSERT_TRUE(broker.start());
  const QString suffix = randomSuffix();
  std::vector<std::unique_ptr<RelayRun>> relays;
  for (const QString& sn : {"SNA" + suffix, "SNA" + suffix, "SNB" + suffix}) {
    relays.push_back(std::make_unique<RelayRun>(broker.url(), sn, "Code" + suffix));
  }
  // Each has connected, subscribed and sent its offer; a clash shows at the second connect.
  for (const auto& relay : relays) {
    ASSERT_TRUE(relay->waitLine("link_trouble=scanner_silent")) << relay->output().toStdString();
  }
  const QString log = broker.log();
  EXPECT_FALSE(log.contains("already connected")) << log.toStdString();
  const QStringList ids = connectedIds(log);
  EXPECT_EQ(ids.size(), 3) << log.toStdString();
  EXPECT_EQ(std::set<QString>(ids.begin(), ids.end()).size(), 3U) << log.toStdString();
  for (const QString& id : ids) {
    EXPECT_TRUE(id.startsWith("module5g_client_")) << id.toStdString();
    EXPECT_TRUE(id.contains("_SNA" + suffix + "_") || id.contains("_SNB" + suffix + "_"))
        << id.toStdString();
  }
}

}  // namespace
}  // namespace streamhop
