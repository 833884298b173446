#include "app/module/server/Mqtt.h"

#include <condition_variable>
#include <cstdio>
#include <future>
#include <thread>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "support/MosquittoBroker.h"
#include "support/Waits.h"
#include "tool/system/RandStr.h"

namespace streamhop {
namespace {

using server::Mqtt;

using test::longWait;
using test::waitUntil;

// Short enough to watch several reconnect attempts; the reconnect test derives its lower time
// bound from it.
constexpr auto reconnectWait = std::chrono::milliseconds(300);

// A child process whose merged output goes to a file the test reads while it runs.
class Peer {
 public:
  // Does not wait for the program to start. Callers wait for a sign that it is ready, in its
  // output or in the broker's log.
  Peer(const QString& logPath, const QString& program, const QStringList& arguments)
      : logPath(logPath) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(logPath);
    process.start(program, arguments);
  }
  // Asks the process to end first and kills it only if it has not done so within the bounded wait.
  ~Peer() {
    process.terminate();
    if (!process.waitForFinished(veyrun_test::scaledMs(3000))) {
      process.kill();
      process.waitForFinished(veyrun_test::scaledMs(3000));
    }
  }
  // Reads the whole file anew at each call. A file that cannot be opened gives empty text, so a
  // polling caller simply tries again.
  [[nodiscard]] QString output() const {
    QFile file(logPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

 private:
  QString logPath;
  QProcess process;
};

class MqttTest : public ::testing::Test {
 protected:
  // Runs once for each suite built on this fixture, so MqttReplyTest gets a broker run of its own.
  static void SetUpTestSuite() {
    broker = new test::MosquittoBroker();
    ASSERT_TRUE(broker->start());
  }
  static void TearDownTestSuite() {
    delete broker;
    broker = nullptr;
  }

  void SetUp() override {
    out = std::fopen(QFile::encodeName(dir.filePath("relay-out.txt")).constData(), "w");
    ASSERT_NE(out, nullptr);
    // The code is masked before the console exists, so no line can be printed ahead of the mask.
    // Both console streams go to the same file.
    mask->add(code);
    console = std::make_unique<Console>(mask, out, out);
  }
  void TearDown() override {
    // The order matters: the client uses the console and the console writes to out, so each goes
    // after its user. Ending the client first also puts its last lines under the check that the
    // code does not show in the output.
    mqtt.reset();
    EXPECT_FALSE(relayOutput().contains(code)) << relayOutput().toStdString();
    console.reset();
    std::fclose(out);
  }

  [[nodiscard]] QString relayOutput() const {
    QFile file(dir.filePath("relay-out.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  // Uses EXPECT and returns null on failure, because ASSERT works only in functions that return
  // void. The client is created here but not yet connected; that is left to Start.
  std::unique_ptr<Mqtt> makeClient(const QString& url,
                                   std::chrono::milliseconds answerWait = Mqtt::responderWait) {
    auto client = Mqtt::NewMqttClient(url, identity, sn, code, Mqtt::ClientIdFor(identity, sn),
                                      *console, reconnectWait, answerWait);
    EXPECT_TRUE(client) << client.error().message.toStdString();
    return client ? std::move(*client) : nullptr;
  }
  void connect(std::chrono::milliseconds answerWait = Mqtt::responderWait) {
    mqtt = makeClient(broker->url(), answerWait);
    ASSERT_TRUE(mqtt);
    const auto started = mqtt->Start();
    ASSERT_TRUE(started) << started.error().message.toStdString();
  }
  // A second client, of another identity, that sends requests to the responder of mqtt.
  std::unique_ptr<Mqtt> connectRequester() {
    // Serial, code and identity are those of mqtt, so the topics match its responder. The client
    // id has to differ: a broker drops the older connection when the same id connects again.
    auto client = Mqtt::NewMqttClient(broker->url(), identity, sn, code, "requester-" + RandStr(6),
                                      *console, reconnectWait);
    EXPECT_TRUE(client) << client.error().message.toStdString();
    if (!client) return nullptr;
    const auto started = (*client)->Start();
    EXPECT_TRUE(started) << started.error().message.toStdString();
    return started ? std::move(*client) : nullptr;
  }

  // Waits for the "ready" line, since a request published before anyone subscribes would be lost.
  // The caller has to keep the returned Peer, as dropping it ends the process.
  std::unique_ptr<Peer> startStandIn(const QString& mode) {
    auto peer = std::make_unique<Peer>(
        dir.filePath("standin-" + mode + ".txt"), STREAMHOP_PYTHON,
        QStringList{STREAMHOP_STANDIN, "--port", QString::number(broker->port()), "--sn", sn,
                    "--code", code, "--mode", mode});
    EXPECT_TRUE(waitUntil([&] { return peer->output().contains("ready"); }, longWait))
        << peer->output().toStdString();
    return peer;
  }

  // Counts over the broker's whole log, earlier tests included, so the text should contain an id
  // of the current test.
  [[nodiscard]] int brokerCount(const QString& text) const {
    return static_cast<int>(broker->log().count(text));
  }
  [[nodiscard]] QString unsubscribeLine() const {
    return "Received UNSUBSCRIBE from " + Mqtt::ClientIdFor(identity, sn);
  }

  static test::MosquittoBroker* broker;
  QTemporaryDir dir;
  // Unique per test, so tests never share topics.
  const QString sn = "SN" + RandStr(6);
  const QString code = "c0de" + RandStr(6);
  const QString identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
  std::shared_ptr<SecretMask> mask = std::make_shared<SecretMask>();
  std::FILE* out = nullptr;
  std::unique_ptr<Console> console;
  // Declared after the console it uses, so it is destroyed before it.
  std::unique_ptr<Mqtt> mqtt;
};

test::MosquittoBroker* MqttTest::broker = nullptr;

TEST_F(MqttTest, RequestGoesOnTheAgreedTopicAndItsReplyIsReturned) {
  const QString subscriberId = "recorder-" + RandStr(6);
  // Prints one line for each message with topic, QoS, retain flag and payload, the form that the
  // pattern below matches.
  Peer recorder(dir.filePath("recorder.txt"), "mosquitto_sub",
                {"-h", "127.0.0.1", "-p", QString::number(broker->port()), "-i", subscriberId, "-v",
                 "-q", "1", "-t", "/control/#", "-F", "%t qos=%q retain=%r %p"});
  // The recorder prints nothing when it subscribes, so the broker's log has to tell when it is
  // listening.
  ASSERT_TRUE(waitUntil([&] { return brokerCount("Received SUBSCRIBE from " + subscriberId) > 0; },
                        longWait));
  const auto standIn = startStandIn("reply");
  connect();

  const auto reply = mqtt->ControlRequest(sn, code, "send_offer_sdp",
                                          QJsonObject{{"sdp", "offer"}, {"type", "data"}}, 5);
  ASSERT_TRUE(reply) << reply.error().message.toStdString();
  EXPECT_EQ(*reply, (QJsonObject{{"sdp", "answer-sdp"}, {"n", 1}}));

  // What the relay published, as a third party saw it.
  const QRegularExpression published(
      "^/control/module5g/" + sn + "/" + code + "/([A-Za-z0-9]{8}) qos=1 retain=0 (\\{.*\\})$",
      QRegularExpression::MultilineOption);
  ASSERT_TRUE(waitUntil([&] { return published.match(recorder.output()).hasMatch(); }))
      << recorder.output().toStdString();
  // The first group is the random last part of the topic, the second the payload. The same last
  // part ends the result topic checked below, which ties a reply to its request.
  const auto match = published.match(recorder.output());
  // Compared as JSON objects, so the order of the keys in the payload does not matter.
  EXPECT_EQ(QJsonDocument::fromJson(match.captured(2).toUtf8()).object(),
            (QJsonObject{{"action", "send_offer_sdp"},
                         {"params", QJsonObject{{"sdp", "offer"}, {"type", "data"}}}}));

  const QString log = broker->log();
  const QString clientId = Mqtt::ClientIdFor(identity, sn);
  // In Mosquitto's connection line c1 is a clean session, k30 a keep-alive of 30 seconds and u the
  // user name, here the identity.
  EXPECT_TRUE(log.contains("as " + clientId + " (p2, c1, k30, u'" + identity + "')"))
      << log.toStdString();
  const QString resultTopic =
      "/controlResult/module5g/" + sn + "/" + code + "/" + match.captured(1);
  EXPECT_TRUE(log.contains("\t" + resultTopic + " (QoS 1)")) << log.toStdString();
  // The broker may log the unsubscription after the request has returned, so this has to poll.
  EXPECT_TRUE(waitUntil([&] { return brokerCount(unsubscribeLine()) == 1; }));
  EXPECT_EQ(relayOutput().count("mqtt连接成功！回调-------------------"), 1);
}

struct ReplyCase {
  const char* name;
  const char* mode;
  int timeout;
  bool isError;
  QString errorText;
  QJsonObject data;
};

class MqttReplyTest : public MqttTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(MqttReplyTest, ReplyModeGivesItsResultAndLeavesNoSubscription) {
  const ReplyCase& row = GetParam();
  const auto standIn = startStandIn(row.mode);
  connect();
  const auto started = std::chrono::steady_clock::now();
  const auto reply = mqtt->ControlRequest(sn, code, "send_offer_sdp", {}, row.timeout);
  const auto took = std::chrono::steady_clock::now() - started;

  if (row.isError) {
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message, row.errorText);
    EXPECT_EQ(reply.error().data, row.data);
  } else {
    ASSERT_TRUE(reply) << reply.error().message.toStdString();
    EXPECT_EQ(*reply, row.data);
  }
  // A request that gave up early would show here: a row with a timeout of 1 must take at least one
  // second.
  if (row.errorText == "response is timeout") {
    EXPECT_GE(took, std::chrono::seconds(row.timeout));
  }
  EXPECT_TRUE(waitUntil([&] { return brokerCount(unsubscribeLine()) == 1; }))
      << broker->log().toStdString();

  // The client keeps working after every kind of reply (a second reply included).
  const auto again = mqtt->ControlRequest(sn, code, "send_offer_sdp", {}, row.timeout);
  // Compares success or failure only, not the data. The silent rows wait out their timeout a
  // second time.
  EXPECT_EQ(static_cast<bool>(again), static_cast<bool>(reply));
}

// A reply that is not JSON or has wrong types counts as a success with an empty object, not as an
// error. A reply on another topic is not accepted at all, and the request times out.
INSTANTIATE_TEST_SUITE_P(
    Modes, MqttReplyTest,
    ::testing::Values(
        ReplyCase{"valid", "reply", 5, false, {}, QJsonObject{{"sdp", "answer-sdp"}, {"n", 1}}},
        ReplyCase{"error_text", "error", 5, true, "device busy", QJsonObject{{"retry", 3}}},
        ReplyCase{"not_json", "notjson", 5, false, {}, {}},
        ReplyCase{"wrong_types", "badtypes", 5, false, {}, {}},
        ReplyCase{"first_of_two", "twice", 5, false, {}, QJsonObject{{"which", "first"}}},
        ReplyCase{"silence", "silent", 1, true, "response is timeout", {}},
        ReplyCase{"reply_on_another_topic", "othertopic", 1, true, "response is timeout", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MqttTest, ReplyOfOneMebibyteIsHandled) {
  const auto standIn = startStandIn("big");
  connect();
  const auto reply = mqtt->ControlRequest(sn, code, "send_offer_sdp", {}, 10);
  ASSERT_TRUE(reply) << reply.error().message.toStdString();
  // The blob alone is 1024 * 1024 = 1048576 characters, so the whole message with its JSON is a
  // little larger.
  EXPECT_EQ((*reply)["blob"].toString().size(), 1024 * 1024);
}

TEST_F(MqttTest, ConcurrentRequestsEachGetTheirOwnReply) {
  const auto standIn = startStandIn("echo");
  connect();
  constexpr int requestCount = 8;
  std::vector<std::future<Result<QJsonObject, ControlError>>> replies;
  for (int i = 0; i < requestCount; ++i) {
    replies.push_back(std::async(std::launch::async, [this, i] {
      return mqtt->ControlRequest(sn, code, "ask", QJsonObject{{"i", i}}, 10);
    }));
  }
  for (int i = 0; i < requestCount; ++i) {
    const auto reply = replies[static_cast<std::size_t>(i)].get();
    ASSERT_TRUE(reply) << reply.error().message.toStdString();
    EXPECT_EQ((*reply)["echo"].toObject()["params"].toObject()["i"].toInt(), i);
  }
}

TEST_F(MqttTest, NegativeTimeoutPublishesAndReturnsAtOnce) {
  const auto standIn = startStandIn("reply");
  connect();
  const auto reply = mqtt->ControlRequest(sn, code, "notify", QJsonObject{{"k", "v"}}, -1);
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->isEmpty());
  EXPECT_TRUE(waitUntil([&] { return standIn->output().contains("\"action\": \"notify\""); }))
      << standIn->output().toStdString();
  // Nothing awaited, so nothing subscribed.
  EXPECT_FALSE(
      broker->log().contains("Received SUBSCRIBE from " + Mqtt::ClientIdFor(identity, sn)));
}

TEST_F(MqttTest, TopicCharactersInSerialOrCodeAreRefusedBeforePublishing) {
  connect();
  // A slash would add a topic level, plus and hash are wildcards, and NUL is not allowed in a
  // topic. The NUL is added as a QChar because a plain literal would end there.
  for (const auto& [serial, secret] : {std::pair<QString, QString>{"A/1", code},
                                       {sn, "a+b"},
                                       {sn, "#"},
                                       {QString("A") + QChar(0) + "1", code}}) {
    const auto reply = mqtt->ControlRequest(serial, secret, "send_offer_sdp", {}, 1);
    ASSERT_FALSE(reply);
    // The error text must not give the code away, which matters in the rows that pass the real
    // one.
    EXPECT_FALSE(reply.error().message.contains(code));
  }
  EXPECT_FALSE(broker->log().contains("Received PUBLISH from " + Mqtt::ClientIdFor(identity, sn)));
}

TEST_F(MqttTest, BrokerDownAtStartReturnsTheLibrarysError) {
  // Creating the client succeeds without a broker; the failure has to come from Start.
  mqtt = makeClient(QStringLiteral("tcp://127.0.0.1:%1").arg(test::freeLoopbackPort()));
  ASSERT_TRUE(mqtt);
  const auto started = mqtt->Start();
  ASSERT_FALSE(started);
  EXPECT_FALSE(started.error().message.isEmpty());
  EXPECT_FALSE(relayOutput().contains("Attempting to reconnect..."));  // the caller retries
}

// A responder's handler that gives its answer only once told to stop, and what it went
// through.
class LateHandler {
 public:
  Mqtt::Handler handler() {
    return [this](const QJsonObject&, std::stop_token stop) {
      started = true;
      std::mutex mutex;
      std::unique_lock lock(mutex);
      // The condition is false each time, so nothing but the stop request ends this wait.
      std::condition_variable_any().wait(lock, stop, [] { return false; });
      stopped = stop.stop_requested();
      // Set last, so a test that sees it true can rely on the other two flags. The handler does
      // not touch the object after this.
      returned = true;
      return QJsonObject{{"late", true}};
    };
  }
  std::atomic<bool> started{false};
  std::atomic<bool> stopped{false};
  std::atomic<bool> returned{false};
};

TEST_F(MqttTest, TheResponderPublishesAHandlersAnswerOnTheResultTopic) {
  connect();
  // Registered before the responder is established, so it is in place when the first request
  // arrives.
  mqtt->AddControlHandler("probe", [](const QJsonObject& params, std::stop_token) {
    return QJsonObject{{"echo", params.value("x")}};
  });
  ASSERT_TRUE(mqtt->ControlEstablish());
  const auto requester = connectRequester();
  ASSERT_TRUE(requester);
  const auto reply = requester->ControlRequest(sn, code, "probe", QJsonObject{{"x", 7}}, 10);
  ASSERT_TRUE(reply) << reply.error().message.toStdString();
  EXPECT_EQ(*reply, (QJsonObject{{"echo", 7}}));
}

// The wait for an answer is a bound: at its end the handler is told to stop, and what it
// gives then is not published.
TEST_F(MqttTest, AHandlerThatDoesNotAnswerWithinTheWaitIsStoppedAndNothingIsPublished) {
  // The responder's wait of 300 ms is far below the requester's 3 seconds. A late answer published
  // by mistake would therefore still reach the requester and make the reply a success.
  connect(std::chrono::milliseconds(300));
  LateHandler late;
  mqtt->AddControlHandler("probe", late.handler());
  ASSERT_TRUE(mqtt->ControlEstablish());
  const auto requester = connectRequester();
  ASSERT_TRUE(requester);
  const auto reply = requester->ControlRequest(sn, code, "probe", {}, 3);
  EXPECT_TRUE(late.started.load());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error().message, "response is timeout");
  // The handler returns on its own thread, so its end is awaited before the flags are read and
  // late goes out of scope.
  EXPECT_TRUE(waitUntil([&] { return late.returned.load(); }));
  EXPECT_TRUE(late.stopped.load());
}

// The client's end does not wait out a handler that never answers: it stops it and joins its
// thread before it returns.
TEST_F(MqttTest, TheClientsEndStopsAHandlerThatNeverAnswersAndJoinsIt) {
  connect();
  LateHandler late;
  mqtt->AddControlHandler("probe", late.handler());
  ASSERT_TRUE(mqtt->ControlEstablish());
  const auto requester = connectRequester();
  ASSERT_TRUE(requester);
  // The negative timeout publishes without waiting for a reply, which the handler would not give.
  ASSERT_TRUE(requester->ControlRequest(sn, code, "probe", {}, -1));
  // Without this wait the client could end before the handler runs, and there would be nothing to
  // stop or join.
  ASSERT_TRUE(waitUntil([&] { return late.started.load(); }));

  // Ended on another thread so that its duration can be bounded. TearDown then finds mqtt already
  // empty.
  auto ending = std::async(std::launch::async, [this] { mqtt.reset(); });
  ASSERT_EQ(ending.wait_for(test::shortWait), std::future_status::ready);
  EXPECT_TRUE(late.returned.load());  // joined, not left running
  EXPECT_TRUE(late.stopped.load());
}

TEST_F(MqttTest, ReconnectsOnceTheBrokerIsBackAndSubscribesTheResponder) {
  connect();
  broker->stop();
  const auto attempts = [&] { return relayOutput().count("Attempting to reconnect..."); };
  ASSERT_TRUE(waitUntil([&] { return attempts() >= 2; }, longWait)) << relayOutput().toStdString();
  // One loop at the set pace: three more attempts take three waits (two loops, or a busy
  // one, would take less).
  const auto from = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitUntil([&] { return attempts() >= 5; }, longWait)) << relayOutput().toStdString();
  // Three waits of 300 ms make 900 ms; the bound of 750 ms leaves room for a late first look at
  // the output. Two loops would need about 450 ms.
  EXPECT_GE(std::chrono::steady_clock::now() - from, reconnectWait * 5 / 2);

  ASSERT_TRUE(broker->start());
  ASSERT_TRUE(
      waitUntil([&] { return relayOutput().contains("Reconnected to MQTT broker"); }, longWait))
      << relayOutput().toStdString();
  // ControlEstablish is not called in this test, yet the subscription must appear in the new
  // broker run. The plus stands for the random last part of a request's topic.
  const QString responder = "\t/control/module5g/" + sn + "/" + code + "/+ (QoS 1)";
  ASSERT_TRUE(waitUntil([&] { return broker->lastRunLog().contains(responder); }))
      << broker->lastRunLog().toStdString();
  // One connection in the new run shows that no second reconnect loop got through.
  EXPECT_EQ(broker->lastRunLog().count("as " + Mqtt::ClientIdFor(identity, sn) + " ("), 1);
  // Once for the first connection and once for the reconnection.
  EXPECT_EQ(relayOutput().count("mqtt连接成功！回调-------------------"), 2);

  // Requests work again on the new connection.
  const auto standIn = startStandIn("reply");
  const auto reply = mqtt->ControlRequest(sn, code, "send_offer_sdp", {}, 5);
  ASSERT_TRUE(reply) << reply.error().message.toStdString();
  EXPECT_EQ((*reply)["sdp"].toString(), "answer-sdp");
}

}  // namespace
}  // namespace streamhop
