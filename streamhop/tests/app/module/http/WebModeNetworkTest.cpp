// Web mode of the built relay as an installation runs it, inside a network namespace of
// its own (tests/support/in-netns): 198.18.0.2 plays another host of the network. The
// namespace has its own ports, so the shipped fixed ports are free here.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "support/HttpExchange.h"
#include "support/Waits.h"

namespace streamhop {
namespace {

constexpr const char* thisHost = "198.18.0.1";
constexpr const char* otherHost = "198.18.0.2";
// The tests dial these two ports as fixed numbers, so they must match the shipped deployment file
// and the deployment text in the last test.
constexpr quint16 httpPort = 8002;
constexpr quint16 feedPort = 8001;

// A complete relay section, so the relay settings come from the file, while startRelay passes the
// serial number and link code on the command line.
constexpr const char* fullConfig =
    "relay:\n  videoConnectionType: udp\n  videoLocalPort: 5000\n  videoDesIp: 127.0.0.1\n"
    "  videoDesPort: 6000\n  protocolConnectionType: tcp\n  protocolLocalPort: 5001\n"
    "  protocolDesIp: 127.0.0.1\n  protocolDesPort: 6001\n";

// Gives each test its own temporary folder and relay process. A test calls startRelay first, then
// talks to the relay with post and upgrade or lets hostile run a scripted client against it.
// TearDown kills the process, so a failed test leaves no relay holding the fixed ports for the
// next one.
class WebModeNetworkTest : public ::testing::Test {
 protected:
  // Starts web mode; deployment empty: the file the build ships beside the program.
  void startRelay(const QByteArray& deployment = {}) {
    QFile config(work.filePath("config.yaml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(fullConfig);
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value inherited from the caller's shell would otherwise replace the shipped file in the
    // tests that want that file.
    environment.remove("STREAMHOP_DEPLOYMENT");
    if (!deployment.isEmpty()) {
      // The file object dies at the end of this block, which closes it and flushes the text before
      // the relay starts and reads it.
      QFile file(work.filePath("deploy.yaml"));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(deployment);
      environment.insert("STREAMHOP_DEPLOYMENT", file.fileName());
    }
    environment.insert("HOME", work.path());
    relay.setProcessEnvironment(environment);
    relay.setWorkingDirectory(work.path());
    relay.start(STREAMHOP_EXE, {"-ServerType=web", "-sn=A1", "-secret=Qx9k123456"});
    ASSERT_TRUE(relay.waitForStarted(veyrun_test::scaledMs(5000)));
    ASSERT_TRUE(test::waitUntil(
        [&] {
          // Reading drains the pipe and the start message may arrive in pieces, so the output is
          // collected in out and searched as a whole.
          out += relay.readAllStandardOutput();
          return out.contains("启动成功\n");
        },
        test::longWait))
        << out.toStdString() << relay.readAllStandardError().toStdString();
  }
  void TearDown() override {
    relay.kill();
    // Waits for the killed process to be gone before the QProcess and the folder it runs in are
    // destroyed.
    relay.waitForFinished(veyrun_test::scaledMs(5000));
    if (HasFailure()) std::cerr << out.toStdString() << relay.readAllStandardError().toStdString();
  }

  // The status of one POST from "from" to "to", or 0 when the connection is refused.
  static int post(const char* from, const char* to, const QByteArray& route,
                  const test::HeaderList& headers, const QByteArray& body = "{}") {
    auto exchange = test::HttpExchange::connect(to, httpPort, from);
    if (!exchange || !exchange->send("POST", route, headers, body)) return 0;
    const auto reply = exchange->readReply(test::shortWait);
    // -1 means the request was sent but no reply could be read within shortWait. That keeps a
    // silent relay apart from a refused connection, which the tests expect as exactly 0.
    return reply ? reply->status : -1;
  }
  // The status of one WebSocket upgrade, or 0 when the connection is refused.
  static int upgrade(const char* from, const char* to, const QByteArray& host,
                     const QByteArray& origin) {
    auto exchange = test::HttpExchange::connect(to, feedPort, from);
    test::HeaderList headers{{"Host", host},
                             {"Upgrade", "websocket"},
                             {"Connection", "Upgrade"},
                             {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
                             {"Sec-WebSocket-Version", "13"}};
    if (!origin.isEmpty()) headers.append(qMakePair(QByteArray("Origin"), origin));
    if (!exchange || !exchange->send("GET", "/ws", headers)) return 0;
    const auto reply = exchange->readReply(test::shortWait);
    return reply ? reply->status : -1;
  }

  // Runs one misbehaving client to its end; samples the relay's memory meanwhile.
  QJsonObject hostile(const QString& mode) {
    // The level before the client starts is subtracted below, so peakGrowth measures what this
    // client caused and not the relay's normal size.
    const qint64 before = residentBytesOf(relay.processId());
    QProcess client;
    // The script's error text goes straight to the test's own output, which leaves standard output
    // holding just the JSON result.
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.start("/usr/bin/python3",
                 {HOSTILE_WEB_CLIENT, mode, QString::number(httpPort), QString::number(feedPort)});
    peakGrowth = 0;
    EXPECT_TRUE(test::waitUntil(
        [&] {
          // Sampling comes before the state check, so even a client that has already ended gives
          // one sample. The result is the highest value seen at a poll.
          peakGrowth = std::max(peakGrowth, residentBytesOf(relay.processId()) - before);
          return client.state() == QProcess::NotRunning;
        },
        test::longWait));
    // Output that is not a JSON object gives an empty object here. Its "closed" then reads as
    // false and its texts as empty, so a crashed script fails the checks instead of passing them.
    return QJsonDocument::fromJson(client.readAllStandardOutput().trimmed()).object();
  }

  // Resident memory in bytes, or 0 when the process has no readable status. A line "VmRSS:   5120
  // kB" loses its first six characters, is trimmed to "5120 kB", split at the space to "5120", and
  // multiplied by 1024 to give 5242880.
  static qint64 residentBytesOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmRSS:"))
        return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
  }

  QTemporaryDir work;
  QProcess relay;
  QByteArray out;
  qint64 peakGrowth = 0;
};

// What a hostile client of web mode does, and what it must see.
struct HostileCase {
  const char* name;
  const char* mode;
  const char* answer;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HostileCase. Failure messages then show the row's name instead of its raw bytes.
void PrintTo(const HostileCase& row, std::ostream* out) {
  *out << row.name;
}

class WebModeHostileTest : public WebModeNetworkTest,
                           public ::testing::WithParamInterface<HostileCase> {};

// A request is refused by its header block: the relay answers at once and holds none of
// the body, which keeps coming.
TEST_P(WebModeHostileTest, AHugeBodyIsRefusedBeforeItIsRead) {
  startRelay();
  const QJsonObject run = hostile(GetParam().mode);
  const std::string shown = QJsonDocument(run).toJson().toStdString();
  EXPECT_EQ(run.value("answer").toString(), GetParam().answer) << shown;
  EXPECT_TRUE(run.value("closed").toBool()) << shown;
  // The bound is 48 * 1048576 = 50331648 bytes. A relay that stored the incoming body would grow
  // with it and pass this mark.
  EXPECT_LT(peakGrowth, qint64(48) << 20) << shown;
  // It still serves the well-behaved.
  EXPECT_EQ(
      post(nullptr, "127.0.0.1", "/config/getConfig", test::localJsonHeaders("127.0.0.1:8002")),
      200);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WebModeHostileTest,
    ::testing::Values(HostileCase{"announced", "announce", "HTTP/1.1 413 Payload Too Large"},
                      HostileCase{"foreignHost", "foreign", "HTTP/1.1 403 Forbidden"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebModeNetworkTest, AFeedFrameOverTheLimitClosesTheConnectionBeforeItIsHeld) {
  startRelay();
  const QJsonObject run = hostile("frame");
  const std::string shown = QJsonDocument(run).toJson().toStdString();
  EXPECT_EQ(run.value("upgrade").toString(), "HTTP/1.1 101 Switching Protocols") << shown;
  EXPECT_TRUE(run.value("closed").toBool()) << shown;
  // 1009 is the WebSocket close code for a message too big to process, so the relay must end the
  // connection with that reason and not merely drop it.
  EXPECT_EQ(run.value("close_code").toInt(), 1009) << shown;
  EXPECT_LT(peakGrowth, qint64(48) << 20) << shown;
}

// Only the newest feed client gets the reports: the relay closes the ones before it.
TEST_F(WebModeNetworkTest, TheFeedKeepsOnlyItsNewestClient) {
  startRelay();
  const QJsonObject run = hostile("crowd");
  const std::string shown = QJsonDocument(run).toJson().toStdString();
  // The 300 upgrades must all succeed first: the other 299 clients are closed after they were
  // accepted, not turned away at the door.
  EXPECT_EQ(run.value("upgraded").toInt(), 300) << shown;
  EXPECT_EQ(run.value("still_open").toInt(), 1) << shown;
  EXPECT_TRUE(run.value("newest_open").toBool()) << shown;
}

TEST_F(WebModeNetworkTest, TheShippedDeploymentServesThisHostOnly) {
  startRelay();
  const test::HeaderList local = test::localJsonHeaders("127.0.0.1:8002");
  EXPECT_EQ(post(nullptr, "127.0.0.1", "/config/getConfig", local), 200);
  EXPECT_EQ(upgrade(nullptr, "127.0.0.1", "127.0.0.1:8001", {}), 101);
  // Nothing listens where another host could reach it.
  EXPECT_EQ(post(otherHost, thisHost, "/config/getConfig",
                 test::localJsonHeaders(QByteArray(thisHost) + ":8002")),
            0);
  EXPECT_EQ(upgrade(otherHost, thisHost, QByteArray(thisHost) + ":8001", {}), 0);
  // Pages of other sites are refused even here.
  EXPECT_EQ(post(nullptr, "127.0.0.1", "/config/serDeviceSn",
                 {{"Host", "127.0.0.1:8002"}, {"Content-Type", "text/plain"}},
                 R"({"sn":"B2","secret":"Ev1lcode"})"),
            415);
  test::HeaderList foreign = local;
  foreign.append(qMakePair(QByteArray("Origin"), QByteArray("http://evil.example")));
  EXPECT_EQ(post(nullptr, "127.0.0.1", "/stream/connect", foreign), 403);
  EXPECT_EQ(upgrade(nullptr, "127.0.0.1", "127.0.0.1:8001", "http://evil.example"), 403);
}

TEST_F(WebModeNetworkTest, OpenedToTheNetworkItStillRefusesPagesAndReboundNames) {
  // The deployment opens both servers on every address of the host. Here httpHost carries port
  // 8001, which upgrade() dials, and wsHost carries 8002, which post() dials. The broker address
  // is on loopback, so the test needs no outside service.
  startRelay(
      "system:\n  httpHost: \"0.0.0.0:8001\"\n  wsHost: \"0.0.0.0:8002\"\n"
      "mqtt:\n  broker: \"tcp://127.0.0.1:1\"\niceServers: []\n");
  const QByteArray here = QByteArray(thisHost) + ":8002";
  // This accepted change stores serial B2. The refused ones below carry C3 where they name a
  // serial, so the final read shows whether one of them got through.
  EXPECT_EQ(post(otherHost, thisHost, "/config/serDeviceSn", test::localJsonHeaders(here),
                 R"({"sn":"B2","secret":"c0de"})"),
            200);
  EXPECT_EQ(upgrade(otherHost, thisHost, QByteArray(thisHost) + ":8001", {}), 101);

  test::HeaderList foreign = test::localJsonHeaders(here);
  foreign.append(qMakePair(QByteArray("Origin"), QByteArray("http://evil.example")));
  EXPECT_EQ(post(otherHost, thisHost, "/config/serDeviceSn", foreign,
                 R"({"sn":"C3","secret":"Ev1lcode"})"),
            403);
  EXPECT_EQ(post(otherHost, thisHost, "/config/setRelay",
                 {{"Host", here}, {"Content-Type", "text/plain"}}, "{}"),
            415);
  // The connection still goes to this host's address; just the Host header names another site, as
  // when a foreign name resolves to this address.
  EXPECT_EQ(post(otherHost, thisHost, "/config/serDeviceSn",
                 test::localJsonHeaders("evil.example:8002"), R"({"sn":"C3","secret":"Ev1lcode"})"),
            403);
  EXPECT_EQ(upgrade(otherHost, thisHost, QByteArray(thisHost) + ":8001", "http://evil.example"),
            403);

  // Only the first change got through.
  auto exchange = test::HttpExchange::connect(thisHost, httpPort, otherHost);
  ASSERT_TRUE(exchange);
  // Uses the exchange directly because post() returns the status alone and the stored serial is in
  // the body.
  ASSERT_TRUE(exchange->send("POST", "/config/getConfig", test::localJsonHeaders(here), "{}"));
  const auto reply = exchange->readReply(test::shortWait);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->body.contains(R"("DeviceSN":"B2")")) << reply->body.toStdString();
}

}  // namespace
}  // namespace streamhop
