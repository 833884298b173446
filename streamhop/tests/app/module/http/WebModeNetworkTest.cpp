// Web mode of the built relay as an installation runs it, inside a network namespace of
// its own (tests/support/in-netns): 198.18.0.2 plays another host of the network. The
// namespace has its own ports, so the shipped fixed ports are free here.
#include <QFile>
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
constexpr quint16 httpPort = 8002;
constexpr quint16 feedPort = 8001;

constexpr const char* fullConfig =
    "relay:\n  videoConnectionType: udp\n  videoLocalPort: 5000\n  videoDesIp: 127.0.0.1\n"
    "  videoDesPort: 6000\n  protocolConnectionType: tcp\n  protocolLocalPort: 5001\n"
    "  protocolDesIp: 127.0.0.1\n  protocolDesPort: 6001\n";

class WebModeNetworkTest : public ::testing::Test {
 protected:
  // Starts web mode; deployment empty: the file the build ships beside the program.
  void startRelay(const QByteArray& deployment = {}) {
    QFile config(work.filePath("config.yaml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(fullConfig);
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("STREAMHOP_DEPLOYMENT");
    if (!deployment.isEmpty()) {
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
          out += relay.readAllStandardOutput();
          return out.contains("启动成功\n");
        },
        test::longWait))
        << out.toStdString() << relay.readAllStandardError().toStdString();
  }
  void TearDown() override {
    relay.kill();
    relay.waitForFinished(veyrun_test::scaledMs(5000));
    if (HasFailure()) std::cerr << out.toStdString() << relay.readAllStandardError().toStdString();
  }

  // The status of one POST from "from" to "to", or 0 when the connection is refused.
  static int post(const char* from, const char* to, const QByteArray& route,
                  const test::HeaderList& headers, const QByteArray& body = "{}") {
    auto exchange = test::HttpExchange::connect(to, httpPort, from);
    if (!exchange || !exchange->send("POST", route, headers, body)) return 0;
    const auto reply = exchange->readReply(test::shortWait);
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

  QTemporaryDir work;
  QProcess relay;
  QByteArray out;
};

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
  startRelay(
      "system:\n  httpHost: \"0.0.0.0:8001\"\n  wsHost: \"0.0.0.0:8002\"\n"
      "mqtt:\n  broker: \"tcp://127.0.0.1:1\"\niceServers: []\n");
  const QByteArray here = QByteArray(thisHost) + ":8002";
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
  EXPECT_EQ(post(otherHost, thisHost, "/config/serDeviceSn",
                 test::localJsonHeaders("evil.example:8002"), R"({"sn":"C3","secret":"Ev1lcode"})"),
            403);
  EXPECT_EQ(upgrade(otherHost, thisHost, QByteArray(thisHost) + ":8001", "http://evil.example"),
            403);

  // Only the first change got through.
  auto exchange = test::HttpExchange::connect(thisHost, httpPort, otherHost);
  ASSERT_TRUE(exchange);
  ASSERT_TRUE(exchange->send("POST", "/config/getConfig", test::localJsonHeaders(here), "{}"));
  const auto reply = exchange->readReply(test::shortWait);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->body.contains(R"("DeviceSN":"B2")")) << reply->body.toStdString();
}

}  // namespace
}  // namespace streamhop
