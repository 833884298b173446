#include "app/module/http/WebMode.h"

#include <condition_variable>
#include <mutex>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>

#include <gtest/gtest.h>

#include "support/ConsoleCapture.h"
#include "support/LoopbackSocket.h"
#include "support/Waits.h"

namespace streamhop {
namespace {

using namespace std::chrono_literals;

// A link whose Run waits until the test lets it finish or CloseStream stops it.
class HeldLink : public ScannerLink {
 public:
  SendFunction Run(const QString&, const QString&, StatusReporter reporter,
                   const Config&) override {
    reporter("info", 3, "设备正在进行重连");
    std::unique_lock lock(mutex);
    ++runs;
    changed.notify_all();
    changed.wait(lock, [this] { return released || closed; });
    released = false;
    return [](const QByteArray&) -> Result<void> { return {}; };
  }
  void CloseStream() override {
    std::lock_guard lock(mutex);
    closed = true;
    ++closes;
    changed.notify_all();
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  int runCount() {
    std::lock_guard lock(mutex);
    return runs;
  }

 private:
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  bool closed = false;
  int runs = 0;
  int closes = 0;
};

class CountingRelay : public LocalRelay {
 public:
  void Run(SendFunction, StatusReporter, const Relay&) override { ++runs; }
  std::atomic<int> runs{0};
};

struct Reply {
  int httpStatus = 0;
  QByteArray body;
  [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class WebModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config config;
    config.Server = {"A1", "Qx9k123456"};
    config.Relay.VideoLocalIp = "10.0.0.9";
    config.System.HttpHost = "127.0.0.1:0";
    config.System.WsHost = "127.0.0.1:0";
    context.setConfig(config);
    capture.mask->add("Qx9k123456");
    feed = std::make_shared<StatusFeed>(capture.console());
    web = std::make_unique<WebMode>(capture.console(), capture.mask, folder.filePath("config.yaml"),
                                    link, relay, feed);
    web->Start(context);
    ASSERT_NE(web->httpPort(), 0);
    ASSERT_NE(feed->port(), 0);
  }

  QNetworkReply* send(const QString& route, const QByteArray& body = "{}",
                      const QByteArray& method = "POST") {
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(web->httpPort()).arg(route)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    return network.sendCustomRequest(request, method, body);
  }
  Reply finish(QNetworkReply* reply) {
    EXPECT_TRUE(test::waitUntil([reply] { return reply->isFinished(); }, test::longWait));
    Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 reply->readAll()};
    reply->deleteLater();
    return result;
  }
  Reply post(const QString& route, const QByteArray& body = "{}") {
    return finish(send(route, body));
  }

  QTemporaryDir folder;
  test::ConsoleCapture capture;
  GlobalContext context;
  std::shared_ptr<HeldLink> link = std::make_shared<HeldLink>();
  std::shared_ptr<CountingRelay> relay = std::make_shared<CountingRelay>();
  std::shared_ptr<StatusFeed> feed;
  std::unique_ptr<WebMode> web;
  QNetworkAccessManager network;
};

constexpr const char* fullRelay =
    R"({"video_connection_type":"udp","video_local_port":5000,"video_des_ip":"127.0.0.1",)"
    R"("video_des_port":6000,"protocol_connection_type":"tcp","protocol_des_ip":"127.0.0.1",)"
    R"("protocol_local_port":5001,"protocol_des_port":6001})";

struct RouteCase {
  const char* name;
  const char* route;
  QByteArray body;
  int status;
  const char* message;
};

class WebModeRouteTest : public WebModeTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(WebModeRouteTest, RepliesWithTheResponseRecord) {
  const Reply reply = post(GetParam().route, GetParam().body);
  EXPECT_EQ(reply.httpStatus, 200);
  const QJsonObject json = reply.json();
  EXPECT_EQ(json.value("status").toInt(99), GetParam().status) << reply.body.toStdString();
  EXPECT_EQ(json.value("message").toString(), QString::fromUtf8(GetParam().message));
  EXPECT_EQ(json.value("error_code").toInt(99), 0);
  EXPECT_TRUE(json.contains("data"));
}

QByteArray relayWith(const char* key, const char* value) {
  QJsonObject body = QJsonDocument::fromJson(fullRelay).object();
  body.insert(key, QJsonDocument::fromJson(QByteArray("[") + value + "]").array().at(0));
  return QJsonDocument(body).toJson();
}

QByteArray relayWithout(const char* key) {
  QJsonObject body = QJsonDocument::fromJson(fullRelay).object();
  body.remove(key);
  return QJsonDocument(body).toJson();
}

INSTANTIATE_TEST_SUITE_P(
    Routes, WebModeRouteTest,
    ::testing::Values(RouteCase{"SetSerial", "/config/serDeviceSn",
                                R"({"sn":"B2","secret":"c0de"})", 0, "设置成功"},
                      RouteCase{"SerialNotJson", "/config/serDeviceSn", "sn=B2", -1, "参数错误"},
                      RouteCase{"SerialMissingCode", "/config/serDeviceSn", R"({"sn":"B2"})", -1,
                                "参数错误"},
                      RouteCase{"SerialEmpty", "/config/serDeviceSn", R"({"sn":"","secret":"c"})",
                                -1, "参数错误"},
                      RouteCase{"SerialNotText", "/config/serDeviceSn", R"({"sn":7,"secret":"c"})",
                                -1, "参数错误"},
                      RouteCase{"SerialWithSlash", "/config/serDeviceSn",
                                R"({"sn":"B/2","secret":"c"})", -1, "参数错误"},
                      RouteCase{"CodeWithHash", "/config/serDeviceSn",
                                R"({"sn":"B2","secret":"c#"})", -1, "参数错误"},
                      RouteCase{"CodeWithPlus", "/config/serDeviceSn",
                                R"({"sn":"B2","secret":"+"})", -1, "参数错误"},
                      RouteCase{"CodeWithNul", "/config/serDeviceSn",
                                R"({"sn":"B2","secret":"a\u0000b"})", -1, "参数错误"},
                      RouteCase{"SetRelay", "/config/setRelay", fullRelay, 0, "设置成功"},
                      RouteCase{"RelayPortZero", "/config/setRelay",
                                relayWith("video_local_port", "0"), -1, "参数错误"},
                      RouteCase{"RelayPortText", "/config/setRelay",
                                relayWith("protocol_local_port", "\"5001\""), -1, "参数错误"},
                      RouteCase{"RelayPortFraction", "/config/setRelay",
                                relayWith("video_des_port", "1.5"), -1, "参数错误"},
                      RouteCase{"RelayTypeEmpty", "/config/setRelay",
                                relayWith("protocol_connection_type", "\"\""), -1, "参数错误"},
                      RouteCase{"RelayMissingMember", "/config/setRelay",
                                relayWithout("protocol_des_ip"), -1, "参数错误"},
                      RouteCase{"RelayBodyIsList", "/config/setRelay", "[1,2]", -1, "参数错误"},
                      RouteCase{"GetConfig", "/config/getConfig", "", 0, "获取成功"},
                      RouteCase{"CloseBeforeConnect", "/stream/closeConnect", "", -1, "未连接"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebModeTest, CloseBeforeConnectIsTheExactRecord) {
  EXPECT_EQ(post("/stream/closeConnect").body,
            R"({"data":null,"error_code":0,"message":"未连接","status":-1})");
}

TEST_F(WebModeTest, SetRelaySavesTheFileAndKeepsTheLocalAddresses) {
  const Reply reply = post("/config/setRelay", fullRelay);
  const QJsonObject data = reply.json().value("data").toObject();
  EXPECT_EQ(data.value("ProtocolLocalPort").toInt(), 5001);
  EXPECT_EQ(data.value("VideoLocalIp").toString(), "10.0.0.9");
  EXPECT_EQ(context.config().Relay.ProtocolConnectType, "tcp");
  QFile saved(folder.filePath("config.yaml"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray text = saved.readAll();
  EXPECT_TRUE(text.contains("protocolLocalPort: 5001"));
  EXPECT_TRUE(text.contains("deviceSn: \"A1\""));
}

TEST_F(WebModeTest, AFailedSaveChangesNothing) {
  web.reset();
  web = std::make_unique<WebMode>(capture.console(), capture.mask,
                                  folder.filePath("missing/folder/config.yaml"), link, relay, feed);
  web->Start(context);
  EXPECT_EQ(post("/config/setRelay", fullRelay).json().value("message").toString(), "设置失败");
  EXPECT_EQ(context.config().Relay.ProtocolConnectType, "");
}

TEST_F(WebModeTest, GetConfigNeverCarriesTheLinkCode) {
  ASSERT_EQ(post("/config/serDeviceSn", R"({"sn":"B2","secret":"Zy7secret"})")
                .json()
                .value("status")
                .toInt(),
            0);
  EXPECT_EQ(context.config().Server.Secret, "Zy7secret");
  const Reply reply = post("/config/getConfig");
  const QJsonObject data = reply.json().value("data").toObject();
  EXPECT_EQ(data.value("server").toObject(), (QJsonObject{{"DeviceSN", "B2"}}));
  EXPECT_EQ(data.value("relay").toObject().keys().size(), 10);
  EXPECT_FALSE(reply.body.contains("Zy7secret"));
  EXPECT_FALSE(reply.body.contains("Qx9k123456"));
}

TEST_F(WebModeTest, GetIsTheFrameworksUnknownRoute) {
  EXPECT_EQ(finish(send("/config/getConfig", {}, "GET")).httpStatus, 404);
}

TEST_F(WebModeTest, AConnectIsHeldUntilTheLinkIsUpAndRefusedMeanwhile) {
  QNetworkReply* held = send("/stream/connect");
  ASSERT_TRUE(test::waitUntil([&] { return link->runCount() == 1; }));
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::Connecting);
  EXPECT_EQ(post("/stream/connect").json().value("message").toString(), "连接中，请稍等");
  EXPECT_FALSE(held->isFinished());

  link->release();
  const Reply reply = finish(held);
  EXPECT_EQ(reply.httpStatus, 200);
  EXPECT_TRUE(reply.body.isEmpty());
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::Connected);
  EXPECT_EQ(post("/stream/connect").json().value("message").toString(), "已连接,无需重复连接");
  ASSERT_TRUE(test::waitUntil([&] { return relay->runs.load() == 1; }));

  EXPECT_EQ(post("/stream/closeConnect").json().value("message").toString(), "断开连接");
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::NotConnected);
  // A second connect reuses the local relay started by the first.
  QNetworkReply* again = send("/stream/connect");
  ASSERT_TRUE(test::waitUntil([&] { return link->runCount() == 2; }));
  link->release();
  EXPECT_EQ(finish(again).httpStatus, 200);
  EXPECT_EQ(relay->runs.load(), 1);
}

TEST_F(WebModeTest, ACloseWhileConnectingAnswersTheHeldConnect) {
  QNetworkReply* held = send("/stream/connect");
  ASSERT_TRUE(test::waitUntil([&] { return link->runCount() == 1; }));
  const Reply closed = post("/stream/closeConnect");
  EXPECT_EQ(closed.json().value("status").toInt(), 0);
  const Reply reply = finish(held);
  EXPECT_EQ(reply.json().value("status").toInt(), -1);
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::NotConnected);
  EXPECT_EQ(relay->runs.load(), 0);
}

TEST_F(WebModeTest, TheNewestWebSocketClientGetsTheReports) {
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1/ws").arg(feed->port()));
  QWebSocket first;
  QStringList firstGot;
  QObject::connect(&first, &QWebSocket::textMessageReceived,
                   [&](const QString& m) { firstGot << m; });
  first.open(url);
  ASSERT_TRUE(test::waitUntil([&] { return first.state() == QAbstractSocket::ConnectedState; }));
  first.sendTextMessage("hello relay");
  ASSERT_TRUE(test::waitUntil([&] { return capture.out().contains("receive:hello relay\n"); }));
  feed->SendMessage("error", 2, "设备视频流断开");
  ASSERT_TRUE(test::waitUntil([&] { return firstGot.size() == 1; }));
  EXPECT_EQ(QJsonDocument::fromJson(firstGot[0].toUtf8()).object(),
            (QJsonObject{{"code", 2}, {"level", "error"}, {"message", "设备视频流断开"}}));

  QWebSocket second;
  QStringList secondGot;
  QObject::connect(&second, &QWebSocket::textMessageReceived,
                   [&](const QString& m) { secondGot << m; });
  second.open(url);
  ASSERT_TRUE(test::waitUntil([&] { return second.state() == QAbstractSocket::ConnectedState; }));
  // The feed takes the new client on its own thread: wait until reports reach it.
  ASSERT_TRUE(test::waitUntil([&] {
    feed->SendMessage("info", 3, "设备正在进行重连");
    return !secondGot.isEmpty();
  }));
  const auto firstCount = firstGot.size();
  feed->SendMessage("success", 5, "设备重连成功");
  ASSERT_TRUE(test::waitUntil([&] { return secondGot.last().contains("设备重连成功"); }));
  EXPECT_EQ(firstGot.size(), firstCount);

  second.close();
  ASSERT_TRUE(test::waitUntil([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
  feed->SendMessage("info", 3, "nobody listens");  // a client that went away is forgotten
  EXPECT_TRUE(capture.out().contains("WebSocket server is running on ws://localhost127.0.0.1:0\n"));
}

TEST(StatusFeedTest, ABusyPortIsPrintedAndTheFeedStaysOut) {
  auto busy = test::LoopbackSocket::listenTcp();
  ASSERT_TRUE(busy);
  test::ConsoleCapture capture;
  StatusFeed feed(capture.console());
  EXPECT_FALSE(feed.Start(QStringLiteral("127.0.0.1:%1").arg(busy->localPort())));
  EXPECT_TRUE(
      capture.out().contains(QStringLiteral("listen tcp 127.0.0.1:%1").arg(busy->localPort())));
  feed.SendMessage("info", 3, "nobody listens");  // still only logged
}

TEST(WebModeProcessTest, ABusyHttpPortEndsTheProgramWithStatusOne) {
  auto busy = test::LoopbackSocket::listenTcp();
  ASSERT_TRUE(busy);
  QTemporaryDir work;
  QFile deployment(work.filePath("deploy.yaml"));
  ASSERT_TRUE(deployment.open(QIODevice::WriteOnly));
  deployment.write(
      QStringLiteral("system:\n  httpHost: \"127.0.0.1:0\"\n  wsHost: \"127.0.0.1:%1\"\n"
                     "mqtt:\n  broker: \"tcp://127.0.0.1:1\"\niceServers: []\n")
          .arg(busy->localPort())
          .toUtf8());
  deployment.close();
  QFile config(work.filePath("config.yaml"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  config.close();
  QProcess relay;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("STREAMHOP_DEPLOYMENT", deployment.fileName());
  environment.insert("HOME", work.path());
  relay.setProcessEnvironment(environment);
  relay.setWorkingDirectory(work.path());
  relay.start(STREAMHOP_EXE, {"-ServerType=web", "-sn=A1", "-secret=Qx9k123456"});
  ASSERT_TRUE(relay.waitForFinished(15000));
  EXPECT_EQ(relay.exitCode(), 1);
  const QString err = QString::fromUtf8(relay.readAllStandardError());
  EXPECT_TRUE(err.contains(QStringLiteral("listen tcp 127.0.0.1:%1").arg(busy->localPort())))
      << err.toStdString();
  EXPECT_FALSE(err.contains("Qx9k123456"));
}

}  // namespace
}  // namespace streamhop
