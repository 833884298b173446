/*
 * Runs WebMode inside the test process on loopback ports picked by the system and drives it over
 * HTTP and WebSocket. HeldLink replaces the scanner link and CountingRelay the local relay, so a
 * test decides when a connect may finish and can count the starts. Requests change the shared
 * GlobalContext or start the link, and reports come back through StatusFeed. The access tests
 * write their own headers over raw connections, since a client library would choose some of them.
 * The last test starts the built program as a separate process.
 */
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

#include "BuildPath.h"
#include "support/ConsoleCapture.h"
#include "support/HttpExchange.h"
#include "support/LoopbackSocket.h"
#include "support/Waits.h"

namespace streamhop {
namespace {

using namespace std::chrono_literals;

// A link whose Run waits until the test lets it finish or CloseStream stops it. Its
// first report quotes the link code back, as a scanner's error text may.
class HeldLink : public ScannerLink {
 public:
  SendFunction Run(const QString& sn, const QString& secret, StatusReporter reporter,
                   const Config&) override {
    // The report goes out before the lock is taken, so release(), CloseStream() and runCount()
    // stay usable while the reporter works.
    reporter("error", 1, "link code " + secret + " rejected for " + sn);
    std::unique_lock lock(mutex);
    // Counted under the mutex and before the wait: once runCount() shows the new number, the test
    // knows that the connect has reached the link and is being held there.
    ++runs;
    changed.notify_all();
    // The condition is checked before sleeping, so a release() that came before this point is not
    // lost.
    changed.wait(lock, [this] { return released || closed; });
    // Clearing released lets one release() free one Run. closed is not cleared, so after a
    // CloseStream() later runs return without waiting for a release.
    released = false;
    // A run ended by CloseStream() returns the same kind of sender as a released one. The return
    // value therefore does not tell the caller that a close came in between.
    return [](const QByteArray&) -> Result<void> { return {}; };
  }
  void CloseStream() override {
    std::lock_guard lock(mutex);
    closed = true;
    ++closes;
    changed.notify_all();
  }
  void Shut() override { CloseStream(); }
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
  RelayEnd Run(SendFunction, StatusReporter, const Relay&, std::stop_token) override {
    ++runs;
    return RelayEnd::stopped;
  }
  // Atomic because the test thread reads the count while Run may be called on another thread.
  std::atomic<int> runs{0};
};

struct Reply {
  int httpStatus = 0;
  QByteArray body;
  // A body that is empty or not a JSON object gives an empty object, so a check on a member sees
  // its default value instead of crashing.
  [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Builds a started WebMode around test doubles that the test keeps pointers to. post() sends and
// waits for the answer; send() and finish() are its two halves, for a test that must act while a
// request is still open.
class WebModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Config config;
    config.Server = {"A1", "Qx9k123456"};
    config.Relay = {"udp", "10.0.0.9", 5000, "127.0.0.1", 6000, "tcp", "", 5001, "127.0.0.1", 6001};
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The real numbers
    // are known after Start and are read from httpPort() and port().
    config.System.HttpHost = "127.0.0.1:0";
    config.System.WsHost = "127.0.0.1:0";
    context.setConfig(config);
    // The mask gets the same code as the configuration above, so output printed before a test
    // changes the code is covered too.
    capture.mask->setLinkCode("Qx9k123456");
    feed = std::make_shared<StatusFeed>(capture.console(), capture.mask);
    web = std::make_unique<WebMode>(capture.console(), capture.mask, folder.filePath("config.yaml"),
                                    link, relay, feed);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use web and
    // both ports without checking them again.
    ASSERT_TRUE(web->Start(context));
    ASSERT_NE(web->httpPort(), 0);
    ASSERT_NE(feed->port(), 0);
  }

  // Returns at once with the request still under way. The caller must pass the reply to finish(),
  // which reads it and schedules its deletion.
  QNetworkReply* send(const QString& route, const QByteArray& body = "{}",
                      const QByteArray& method = "POST") {
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(web->httpPort()).arg(route)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The custom form takes the method as text, so one helper serves both the POST routes and the
    // GET test.
    return network.sendCustomRequest(request, method, body);
  }
  Reply finish(QNetworkReply* reply) {
    EXPECT_TRUE(test::waitUntil([reply] { return reply->isFinished(); }, test::longWait));
    // Status and body are copied out before deleteLater(), so the result does not depend on the
    // reply object.
    Reply result{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                 reply->readAll()};
    reply->deleteLater();
    return result;
  }
  Reply post(const QString& route, const QByteArray& body = "{}") {
    return finish(send(route, body));
  }

  // The order of these members matters. They are destroyed from last to first, so web goes before
  // the feed, link, relay and context it was given, and capture, whose console they print to,
  // outlives them.
  QTemporaryDir folder;
  test::ConsoleCapture capture;
  GlobalContext context;
  std::shared_ptr<HeldLink> link = std::make_shared<HeldLink>();
  std::shared_ptr<CountingRelay> relay = std::make_shared<CountingRelay>();
  std::shared_ptr<StatusFeed> feed;
  std::unique_ptr<WebMode> web;
  QNetworkAccessManager network;
};

// A valid request with eight members. The two local addresses of the settings are not among them,
// so a change made with this body has to leave those as they were.
constexpr const char* fullRelay =
    R"({"video_connection_type":"udp","video_local_port":5000,"video_des_ip":"127.0.0.1",)"
    R"("video_des_port":6000,"protocol_connection_type":"tcp","protocol_des_ip":"127.0.0.1",)"
    R"("protocol_local_port":5001,"protocol_des_port":6001})";

struct RouteCase {
  const char* name;
  const char* route;
  QByteArray body;
  // The status member of the JSON record, not the HTTP status, which the test expects to be 200
  // for refusals as well.
  int status;
  const char* message;
};

class WebModeRouteTest : public WebModeTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(WebModeRouteTest, RepliesWithTheResponseRecord) {
  const Reply reply = post(GetParam().route, GetParam().body);
  EXPECT_EQ(reply.httpStatus, 200);
  const QJsonObject json = reply.json();
  // The default of 99 matches no row, so a record without the member fails instead of passing as
  // status 0. error_code is read the same way.
  EXPECT_EQ(json.value("status").toInt(99), GetParam().status) << reply.body.toStdString();
  EXPECT_EQ(json.value("message").toString(), QString::fromUtf8(GetParam().message));
  EXPECT_EQ(json.value("error_code").toInt(99), 0);
  EXPECT_TRUE(json.contains("data"));
}

// A valid body with one member replaced, so a refusal can be traced to that member. The value is
// JSON text, wrapped in brackets because a document is parsed from an array or object: "1.5"
// becomes [1.5], whose element 0 is the number 1.5, while "\"5001\"" becomes the text 5001.
QByteArray relayWith(const char* key, const char* value) {
  QJsonObject body = QJsonDocument::fromJson(fullRelay).object();
  body.insert(key, QJsonDocument::fromJson(QByteArray("[") + value + "]").array().at(0));
  return QJsonDocument(body).toJson();
}

// The same valid body with one member left out, to show that a missing setting is refused and not
// filled in from the old ones.
QByteArray relayWithout(const char* key) {
  QJsonObject body = QJsonDocument::fromJson(fullRelay).object();
  body.remove(key);
  return QJsonDocument(body).toJson();
}

// The rows mark the edges of what is accepted. A code of three characters, "abc", is refused and
// one of four, "c0de", is taken. A port must be a whole JSON number: 0, 1.5, the text "5001" and
// 65536, one above the largest port, fail. 6e26 and -1e10 do not fit a 32-bit int, so they must be
// rejected before a conversion could turn them into a plausible port. Connection types are
// case-sensitive, and addresses must be IPv4 numbers, not names.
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
                      RouteCase{"CodeTooShort", "/config/serDeviceSn",
                                R"({"sn":"B2","secret":"abc"})", -1, "参数错误"},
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
                      RouteCase{"RelayTypeUnknown", "/config/setRelay",
                                relayWith("video_connection_type", "\"bogus\""), -1, "参数错误"},
                      RouteCase{"RelayTypeUpperCase", "/config/setRelay",
                                relayWith("protocol_connection_type", "\"TCP\""), -1, "参数错误"},
                      RouteCase{"RelayAddressIsAName", "/config/setRelay",
                                relayWith("protocol_des_ip", "\"scanner.local\""), -1, "参数错误"},
                      RouteCase{"RelayAddressIsIpv6", "/config/setRelay",
                                relayWith("video_des_ip", "\"::1\""), -1, "参数错误"},
                      RouteCase{"RelayPortTooLarge", "/config/setRelay",
                                relayWith("video_des_port", "65536"), -1, "参数错误"},
                      RouteCase{"RelayPortBeyondInt", "/config/setRelay",
                                relayWith("video_des_port", "6e26"), -1, "参数错误"},
                      RouteCase{"RelayPortBelowInt", "/config/setRelay",
                                relayWith("protocol_des_port", "-1e10"), -1, "参数错误"},
                      RouteCase{"RelayMissingMember", "/config/setRelay",
                                relayWithout("protocol_des_ip"), -1, "参数错误"},
                      RouteCase{"RelayBodyIsList", "/config/setRelay", "[1,2]", -1, "参数错误"},
                      RouteCase{"GetConfig", "/config/getConfig", "", 0, "获取成功"},
                      RouteCase{"CloseBeforeConnect", "/stream/closeConnect", "", -1, "未连接"}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the bytes and not the parsed record: data is present as null, there are no spaces, and
// the members stand in the sorted order that QJsonObject gives them.
TEST_F(WebModeTest, CloseBeforeConnectIsTheExactRecord) {
  EXPECT_EQ(post("/stream/closeConnect").body,
            R"({"data":null,"error_code":0,"message":"未连接","status":-1})");
}

TEST_F(WebModeTest, SetRelaySavesTheFileAndKeepsTheLocalAddresses) {
  const Reply reply = post("/config/setRelay", fullRelay);
  const QJsonObject data = reply.json().value("data").toObject();
  EXPECT_EQ(data.value("ProtocolLocalPort").toInt(), 5001);
  // The request had no local address, so this value must come from the settings in use before it.
  EXPECT_EQ(data.value("VideoLocalIp").toString(), "10.0.0.9");
  EXPECT_EQ(context.config().Relay.ProtocolConnectType, "tcp");
  QFile saved(folder.filePath("config.yaml"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QByteArray text = saved.readAll();
  EXPECT_TRUE(text.contains("protocolLocalPort: 5001"));
  // The serial was not part of the request either. Finding it shows that the whole configuration
  // is written, not just the relay section.
  EXPECT_TRUE(text.contains("deviceSn: \"A1\""));
}

TEST_F(WebModeTest, AFailedSaveChangesNothing) {
  const Relay before = context.config().Relay;
  // The first WebMode is destroyed before a second one is built on the same link, relay and feed,
  // so the two do not use them at the same time.
  web.reset();
  web = std::make_unique<WebMode>(capture.console(), capture.mask,
                                  folder.filePath("missing/folder/config.yaml"), link, relay, feed);
  ASSERT_TRUE(web->Start(context));
  // The folder in the path does not exist, so the file cannot be written. Port 7001 differs from
  // the 5001 in use, so a change kept in memory despite the failed save would show in the
  // comparison below.
  EXPECT_EQ(post("/config/setRelay", relayWith("protocol_local_port", "7001"))
                .json()
                .value("message")
                .toString(),
            "设置失败");
  EXPECT_EQ(context.config().Relay, before);
}

TEST_F(WebModeTest, ASettingTheRelayCannotRunWithIsNeitherSavedNorKept) {
  const Relay before = context.config().Relay;
  EXPECT_EQ(post("/config/setRelay", relayWith("video_connection_type", "\"bogus\""))
                .json()
                .value("message")
                .toString(),
            "参数错误");
  // No file at all means the settings were checked before the save began; a check made afterwards
  // would leave a bad file for the next start.
  EXPECT_FALSE(QFile::exists(folder.filePath("config.yaml")));
  EXPECT_EQ(context.config().Relay, before);
}

TEST_F(WebModeTest, BadSettingsFromTheFileAreRefusedAtConnectUntilRepaired) {
  Config config = context.config();
  // Set directly in the context, this value bypasses the checks of /config/setRelay, as a value
  // read from a file does. Connect therefore has to check the settings again.
  config.Relay.VideoConnectType = "bogus";
  context.setConfig(config);
  const Reply refused = post("/stream/connect");
  EXPECT_EQ(refused.json().value("status").toInt(), -1);
  EXPECT_EQ(refused.json().value("message").toString(),
            R"(relay.videoConnectionType "bogus" must be "tcp" or "udp")");
  // A refused connect must leave the state at NotConnected; if it stayed at Connecting, the
  // repaired attempt below would be turned away as already under way.
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::NotConnected);
  EXPECT_EQ(link->runCount(), 0);

  ASSERT_EQ(post("/config/setRelay", fullRelay).json().value("status").toInt(), 0);
  // Connect answers when the link's Run returns, so it is sent without waiting, released once the
  // link is running, and finished afterwards.
  QNetworkReply* connecting = send("/stream/connect");
  ASSERT_TRUE(test::waitUntil([&] { return link->runCount() == 1; }));
  link->release();
  EXPECT_EQ(finish(connecting).httpStatus, 200);
}

// Sets two codes in turn and then offers a one-letter code, which is refused and leaves the second
// in place. Of the four words printed, just Vn5second comes out as ***. The starting code and
// Wq4first are no longer in use and show as plain text, and "e" was not taken up as a code to
// hide.
TEST_F(WebModeTest, OnlyTheCodeInUseIsMaskedAndShortCodesAreRefused) {
  ASSERT_EQ(post("/config/serDeviceSn", R"({"sn":"B2","secret":"Wq4first"})")
                .json()
                .value("status")
                .toInt(),
            0);
  ASSERT_EQ(post("/config/serDeviceSn", R"({"sn":"B2","secret":"Vn5second"})")
                .json()
                .value("status")
                .toInt(),
            0);
  ASSERT_EQ(
      post("/config/serDeviceSn", R"({"sn":"B2","secret":"e"})").json().value("status").toInt(),
      -1);
  EXPECT_EQ(context.config().Server.Secret, "Vn5second");
  capture.console().print({"Wq4first", "Vn5second", "Qx9k123456", "e"});
  EXPECT_TRUE(capture.out().contains("\nWq4first *** Qx9k123456 e\n"))
      << capture.out().toStdString();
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
  // Compares the whole object, so an extra member beside the serial number fails the test even if
  // it holds something other than the code.
  EXPECT_EQ(data.value("server").toObject(), (QJsonObject{{"DeviceSN", "B2"}}));
  EXPECT_EQ(data.value("relay").toObject().keys().size(), 10);
  EXPECT_FALSE(reply.body.contains("Zy7secret"));
  // The code from SetUp was replaced above, but it must not appear in the answer either.
  EXPECT_FALSE(reply.body.contains("Qx9k123456"));
}

TEST_F(WebModeTest, GetIsTheFrameworksUnknownRoute) {
  EXPECT_EQ(finish(send("/config/getConfig", {}, "GET")).httpStatus, 404);
}

// Follows a connection through its states: Connecting while Run is held, Connected after release,
// NotConnected after a close, then up again. A second connect gets a different message in the
// first two states.
TEST_F(WebModeTest, AConnectIsHeldUntilTheLinkIsUpAndRefusedMeanwhile) {
  QNetworkReply* held = send("/stream/connect");
  // Without this wait the second request could overtake the first and become the held one itself.
  ASSERT_TRUE(test::waitUntil([&] { return link->runCount() == 1; }));
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::Connecting);
  EXPECT_EQ(post("/stream/connect").json().value("message").toString(), "连接中，请稍等");
  EXPECT_FALSE(held->isFinished());

  link->release();
  const Reply reply = finish(held);
  EXPECT_EQ(reply.httpStatus, 200);
  // A successful connect answers with an empty body; refusals carry the JSON record. Tests of
  // success therefore look at the HTTP status.
  EXPECT_TRUE(reply.body.isEmpty());
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::Connected);
  EXPECT_EQ(post("/stream/connect").json().value("message").toString(), "已连接,无需重复连接");
  // The wait is needed because the local relay may start after the connect has been answered.
  ASSERT_TRUE(test::waitUntil([&] { return relay->runs.load() == 1; }));

  EXPECT_EQ(post("/stream/closeConnect").json().value("message").toString(), "断开连接");
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::NotConnected);
  // A second connect reuses the local relay started by the first.
  QNetworkReply* again = send("/stream/connect");
  ASSERT_TRUE(test::waitUntil([&] { return link->runCount() == 2; }));
  link->release();
  EXPECT_EQ(finish(again).httpStatus, 200);
  // Still 1, although two connects have succeeded.
  EXPECT_EQ(relay->runs.load(), 1);
}

// A close that arrives while the link is coming up must end the waiting request too. HeldLink
// hands back a usable sender even then, so WebMode has to notice the close itself, answer the held
// connect with status -1, and not start the local relay.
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
  // Text that a client sends is printed to the console; waiting for it also proves that the feed
  // has taken this client before the first report goes out.
  ASSERT_TRUE(test::waitUntil([&] { return capture.out().contains("receive:hello relay\n"); }));
  feed->SendMessage("error", 2, "设备视频流断开");
  ASSERT_TRUE(test::waitUntil([&] { return firstGot.size() == 1; }));
  // The three arguments of SendMessage arrive as the members level, code and message of one JSON
  // object.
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
    // Sent anew on each poll, because a report sent before the switch can still go to the first
    // client.
    feed->SendMessage("info", 3, "设备正在进行重连");
    return !secondGot.isEmpty();
  }));
  // Taken after the second client has received a report, so reports the first one got during the
  // switch are already counted and the number must stay the same from here on.
  const auto firstCount = firstGot.size();
  feed->SendMessage("success", 5, "设备重连成功");
  ASSERT_TRUE(test::waitUntil([&] { return secondGot.last().contains("设备重连成功"); }));
  EXPECT_EQ(firstGot.size(), firstCount);

  second.close();
  ASSERT_TRUE(test::waitUntil([&] { return second.state() == QAbstractSocket::UnconnectedState; }));
  feed->SendMessage("info", 3, "nobody listens");  // a client that went away is forgotten
  EXPECT_TRUE(capture.out().contains("WebSocket server is running on ws://localhost127.0.0.1:0\n"));
}

TEST_F(WebModeTest, ReportsReachTheFeedWithTheLinkCodeMasked) {
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1/ws").arg(feed->port()));
  QWebSocket client;
  QStringList got;
  QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& m) { got << m; });
  client.open(url);
  ASSERT_TRUE(test::waitUntil([&] { return client.state() == QAbstractSocket::ConnectedState; }));
  // The feed takes the client on its own thread: wait until reports reach it.
  ASSERT_TRUE(test::waitUntil([&] {
    feed->SendMessage("info", 3, "设备正在进行重连");
    return !got.isEmpty();
  }));
  // The code is changed after the client has joined, so the test also shows that masking follows
  // the new code.
  ASSERT_EQ(post("/config/serDeviceSn", R"({"sn":"B2","secret":"Zy7secret"})")
                .json()
                .value("status")
                .toInt(),
            0);
  QNetworkReply* held = send("/stream/connect");
  // HeldLink sends its report at the start of Run, before it waits, so the message arrives while
  // the connect is still held.
  ASSERT_TRUE(test::waitUntil([&] { return got.last().contains("rejected"); }));
  EXPECT_EQ(
      QJsonDocument::fromJson(got.last().toUtf8()).object(),
      (QJsonObject{{"code", 1}, {"level", "error"}, {"message", "link code *** rejected for B2"}}));
  for (const QString& message : got) EXPECT_FALSE(message.contains("Zy7secret"));
  // Lets Run return so that the held request can finish before the fixture is torn down.
  link->release();
  finish(held);
}

// One request per row, sent raw so that every header is the test's; the body is a
// serial number and link code, so a request that got through shows in the settings.
struct AccessCase {
  const char* name;
  const char* host;         // "%1" is the HTTP port
  const char* origin;       // nullptr: none
  const char* contentType;  // nullptr: none
  int status;
};

// Combines the running WebMode with one row of headers per test, so a change made by one row
// cannot carry over into the next.
class WebModeAccessTest : public WebModeTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(WebModeAccessTest, OnlyThisHostsClientsSteerIt) {
  const AccessCase& row = GetParam();
  const QByteArray port = QByteArray::number(web->httpPort());
  test::HeaderList headers{{"Host", QByteArray(row.host).replace("%1", port)}};
  if (row.origin)
    headers.append(qMakePair(QByteArray("Origin"), QByteArray(row.origin).replace("%1", port)));
  if (row.contentType)
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(row.contentType)));
  auto exchange = test::HttpExchange::connect("127.0.0.1", web->httpPort());
  ASSERT_TRUE(exchange);
  ASSERT_TRUE(exchange->send("POST", "/config/serDeviceSn", headers,
                             R"({"sn":"EVIL","secret":"Ev1lcode"})"));
  const auto reply = exchange->readReply(test::shortWait);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, row.status) << reply->head.toStdString();
  // The status alone could hide a request that was refused but still carried out, so the stored
  // serial is checked as well: EVIL after a 200, the original A1 otherwise.
  EXPECT_EQ(context.config().Server.DeviceSN, row.status == 200 ? "EVIL" : "A1");
}

// A request passes when its Host is a plain loopback name or address, its Origin, if present,
// matches in scheme, host and port, and its type is JSON; parameters such as a charset are
// allowed. PlainTextFromAPage breaks two rules and expects 403, so the origin is judged before the
// type. Names are compared as written: 0177 is octal for 127 (64 + 56 + 7), yet that spelling is
// refused, as are "127.1" and a leading plus sign.
INSTANTIATE_TEST_SUITE_P(
    Requests, WebModeAccessTest,
    ::testing::Values(
        AccessCase{"NoOrigin", "127.0.0.1:%1", nullptr, "application/json", 200},
        AccessCase{"LocalhostName", "localhost:%1", nullptr, "application/json", 200},
        AccessCase{"Ipv6LoopbackHost", "[::1]:%1", nullptr, "application/json", 200},
        AccessCase{"OwnOrigin", "127.0.0.1:%1", "http://127.0.0.1:%1", "application/json", 200},
        AccessCase{"OwnOriginByName", "localhost:%1", "http://localhost:%1",
                   "application/json; charset=utf-8", 200},
        AccessCase{"ForeignOrigin", "127.0.0.1:%1", "http://evil.example", "application/json", 403},
        AccessCase{"LoopbackOriginOfAnotherPort", "127.0.0.1:%1", "http://127.0.0.1:1",
                   "application/json", 403},
        AccessCase{"SecureSchemeOrigin", "127.0.0.1:%1", "https://127.0.0.1:%1", "application/json",
                   403},
        AccessCase{"NullOrigin", "127.0.0.1:%1", "null", "application/json", 403},
        AccessCase{"ReboundName", "evil.example:%1", nullptr, "application/json", 403},
        AccessCase{"ReboundNameWithItsOrigin", "evil.example:%1", "http://evil.example:%1",
                   "application/json", 403},
        AccessCase{"HostWithUserInfo", "a@127.0.0.1:%1", nullptr, "application/json", 403},
        // Spellings a URL parser maps onto a loopback host, which no browser sends for ours.
        AccessCase{"HostWithEmptyUserInfo", "@localhost:%1", nullptr, "application/json", 403},
        AccessCase{"ShorthandLoopback", "127.1:%1", nullptr, "application/json", 403},
        AccessCase{"OctalLoopback", "0177.0.0.1:%1", nullptr, "application/json", 403},
        AccessCase{"SignedAddress", "+127.0.0.1:%1", nullptr, "application/json", 403},
        AccessCase{"SoftHyphenInTheName", "local\xADhost:%1", nullptr, "application/json", 403},
        AccessCase{"EmptyPort", "localhost:", nullptr, "application/json", 403},
        AccessCase{"OriginPortWithALeadingZero", "127.0.0.1:%1", "http://127.0.0.1:0%1",
                   "application/json", 403},
        AccessCase{"OriginWithEmptyUserInfo", "127.0.0.1:%1", "http://@localhost:%1",
                   "application/json", 403},
        AccessCase{"OriginWithSoftHyphen", "127.0.0.1:%1", "http://local\xADhost:%1",
                   "application/json", 403},
        AccessCase{"OriginOfTheDefaultPort", "127.0.0.1:%1", "http://localhost", "application/json",
                   403},
        AccessCase{"PlainText", "127.0.0.1:%1", nullptr, "text/plain", 415},
        AccessCase{"PlainTextFromAPage", "127.0.0.1:%1", "http://evil.example", "text/plain", 403},
        AccessCase{"FormBody", "127.0.0.1:%1", nullptr, "application/x-www-form-urlencoded", 415},
        AccessCase{"NoBodyType", "127.0.0.1:%1", nullptr, nullptr, 415}),
    [](const auto& info) { return std::string(info.param.name); });

// These routes do not need a body, so a handler would have no reason to look at its type. The 415
// shows that the check applies before the route's own work.
TEST_F(WebModeTest, TheRoutesWithoutABodyAreGuardedToo) {
  for (const char* route : {"/config/getConfig", "/stream/connect", "/stream/closeConnect"}) {
    // A new connection for each route keeps one refusal from affecting the next request.
    auto exchange = test::HttpExchange::connect("127.0.0.1", web->httpPort());
    ASSERT_TRUE(exchange);
    ASSERT_TRUE(
        exchange->send("POST", route, {{"Host", "127.0.0.1"}, {"Content-Type", "text/plain"}}));
    const auto reply = exchange->readReply(test::shortWait);
    ASSERT_TRUE(reply) << route;
    EXPECT_EQ(reply->status, 415) << route;
  }
  // One of the refused routes was /stream/connect, and it must not have reached the link.
  EXPECT_EQ(link->runCount(), 0);
}

// Builds the upgrade as raw text so that Host and Origin are exactly the test's. An empty origin
// leaves the header out altogether, and the final blank line ends the header block; without it the
// server would go on waiting.
QByteArray upgradeRequest(const QByteArray& host, const QByteArray& origin) {
  return "GET /ws HTTP/1.1\r\nHost: " + host +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n" +
         (origin.isEmpty() ? QByteArray() : "Origin: " + origin + "\r\n") + "\r\n";
}

TEST_F(WebModeTest, AWebSocketUpgradeFromAForeignOriginIsForbidden) {
  auto socket = test::LoopbackSocket::connectTcp(feed->port());
  ASSERT_TRUE(socket);
  ASSERT_TRUE(socket->sendAll(upgradeRequest("127.0.0.1", "http://evil.example")));
  // A raw socket shows the status line itself, so the test can tell a 403 from other ways of
  // failing to connect.
  const QByteArray reply = socket->readSome(test::shortWait);
  EXPECT_TRUE(reply.startsWith("HTTP/1.1 403")) << reply.toStdString();

  // The same request with the feed's own address and port as its origin succeeds, which pins the
  // refusal above on the origin.
  const QByteArray own = "http://127.0.0.1:" + QByteArray::number(feed->port());
  auto allowed = test::LoopbackSocket::connectTcp(feed->port());
  ASSERT_TRUE(allowed);
  ASSERT_TRUE(allowed->sendAll(upgradeRequest("127.0.0.1", own)));
  EXPECT_TRUE(allowed->readSome(test::shortWait).startsWith("HTTP/1.1 101"));
}

// A listener first takes the feed, then a second client connects with a foreign Host. Since the
// feed serves its newest client, wrongly accepting the second would cut off the first.
TEST_F(WebModeTest, AWebSocketClientNamingAForeignHostNeverTakesTheFeed) {
  QWebSocket listener;
  QStringList got;
  QObject::connect(&listener, &QWebSocket::textMessageReceived,
                   [&](const QString& m) { got << m; });
  listener.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(feed->port())));
  ASSERT_TRUE(test::waitUntil([&] { return listener.state() == QAbstractSocket::ConnectedState; }));
  // Repeated until a report arrives, so the listener is known to hold the feed before the other
  // client appears.
  ASSERT_TRUE(test::waitUntil([&] {
    feed->SendMessage("info", 3, "before");
    return !got.isEmpty();
  }));

  auto rebound = test::LoopbackSocket::connectTcp(feed->port());
  ASSERT_TRUE(rebound);
  ASSERT_TRUE(
      rebound->sendAll(upgradeRequest("evil.example:" + QByteArray::number(feed->port()), {})));
  const auto closed = rebound->readUntilClosed(test::shortWait);
  // There must be a result here: the relay has to end this connection itself within shortWait.
  ASSERT_TRUE(closed);
  // The upgrade's answer, then a close frame and nothing else: no report reached it.
  EXPECT_FALSE(closed->contains("after")) << closed->toStdString();
  feed->SendMessage("info", 3, "after");
  // The listener still gets reports after the other client has come and gone, so it was not
  // replaced.
  ASSERT_TRUE(test::waitUntil([&] { return got.last().contains("after"); }));
}

// The listening socket keeps its port for the whole test, so the feed's bind must fail. Start then
// returns false and prints the address, and SendMessage stays callable on a feed that never
// started.
TEST(StatusFeedTest, ABusyPortIsPrintedAndTheFeedStaysOut) {
  auto busy = test::LoopbackSocket::listenTcp();
  ASSERT_TRUE(busy);
  test::ConsoleCapture capture;
  StatusFeed feed(capture.console(), capture.mask);
  EXPECT_FALSE(feed.Start(QStringLiteral("127.0.0.1:%1").arg(busy->localPort())));
  EXPECT_TRUE(
      capture.out().contains(QStringLiteral("listen tcp 127.0.0.1:%1").arg(busy->localPort())));
  feed.SendMessage("info", 3, "nobody listens");  // still only logged
}

// Runs the built program against a port already in use and expects it to end by itself. The busy
// port is given as wsHost while httpHost uses port 0, so just one of the two servers can fail to
// listen.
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
  // Closing flushes the text to disk before the program reads it.
  deployment.close();
  QFile config(work.filePath("config.yaml"));
  ASSERT_TRUE(config.open(QIODevice::WriteOnly));
  // The configuration file exists but is empty; the serial number and link code come from the
  // command line.
  config.close();
  QProcess relay;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("STREAMHOP_DEPLOYMENT", deployment.fileName());
  environment.insert("HOME", work.path());
  relay.setProcessEnvironment(environment);
  relay.setWorkingDirectory(work.path());
  relay.start(STREAMHOP_EXE, {"-ServerType=web", "-sn=A1", "-secret=Qx9k123456"});
  // True just if the program exits on its own in time. A program that kept running without its
  // server would fail here, before the exit code is looked at.
  ASSERT_TRUE(relay.waitForFinished(veyrun_test::scaledMs(15000)));
  EXPECT_EQ(relay.exitCode(), 1);
  const QString err = QString::fromUtf8(relay.readAllStandardError());
  EXPECT_TRUE(err.contains(QStringLiteral("listen tcp 127.0.0.1:%1").arg(busy->localPort())))
      << err.toStdString();
  // The code was on the command line, so the error output is checked for it as well.
  EXPECT_FALSE(err.contains("Qx9k123456"));
}

}  // namespace
}  // namespace streamhop
