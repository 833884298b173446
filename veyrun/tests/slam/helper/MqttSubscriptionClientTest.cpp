/*
 * Drives the static SubscriptionClient against a real mosquitto broker. Payloads enter through
 * mosquitto_pub and come back through the push target into pushed, while the broker's log shows
 * what the client sent. The client's state is static and outlives a fixture, so settings, device
 * id, connectivity source and push target are set before init(), and shutdown() ends each test.
 * Log counts are running totals for one broker: a subscribe() call adds three confirmations, and
 * tests wait for the total before they publish.
 */
#include "slam/helper/SubscriptionClient.h"

#include <functional>

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include "MqttTestBroker.h"
#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "slam/helper/MqttTool.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::longWait;
using test::MqttTestBroker;
using test::publishWithMosquittoPub;
using test::waitUntil;

// Tests pass a different x for each pose, so pushed shows which pose arrived and in what order.
QByteArray mqttPosePayload(double x) {
  const payloads::Pose records[] = {{.head = 1, .x = x}};
  return payloads::mqttPayload(payloads::toQByteArray(payloads::poses(records)));
}

QByteArray mqttCloudPayload() {
  const payloads::XyzPoint points[] = {{0.5f, 1.5f, 2.5f}};
  return payloads::mqttPayload(payloads::toQByteArray(payloads::rawCloud(points)));
}

QByteArray mqttFramePayload() {
  const payloads::ColouredPoint points[] = {{.z = 2.0f, .blue = 9}};
  return payloads::mqttPayload(payloads::toQByteArray(payloads::composedFrame({.y = 1.0}, points)));
}

QString topicOf(const QString& sn, const char* leaf) {
  return "/slam/quillon/" + sn + "/stream/" + leaf;
}

// Connectivity the test reports by hand.
class FakeConnectivity {
 public:
  // Registering reports the current state at once, then set() reports each later one. The returned
  // Subscription carries the callable that clears the callback, after which set() only stores the
  // value for the next registration.
  SubscriptionClient::ConnectivitySource source() {
    return [this](std::function<void(bool)> fn) {
      report = std::move(fn);
      report(online);
      return Subscription([this] { report = {}; });
    };
  }
  // The value is stored before it is reported, so set(false) ahead of init() counts even if nobody
  // is listening yet.
  void set(bool value) {
    online = value;
    if (report) report(value);
  }

 private:
  bool online = true;
  std::function<void(bool)> report;
};

class MqttSubscriptionClientTest : public ::testing::Test {
 protected:
  // init() is left to the tests, because some of them first stop the broker, go offline or never
  // call it.
  void SetUp() override {
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    SubscriptionClient::setSettings({.serverUri = broker.serverUri(), .passwordSuffix = "Abc"});
    SubscriptionClient::setDeviceId("desk-sub");
    SubscriptionClient::setConnectivitySource(connectivity.source());
    SubscriptionClient::setPushTarget([this](const SlamAlgData& data) { pushed.push_back(data); });
  }
  void TearDown() override {
    // The push target and the connectivity source hold pointers into this fixture, so the client
    // has to let go of them before the members are destroyed.
    SubscriptionClient::shutdown();
    if (HasFailure()) std::cerr << broker.log().toStdString();
  }

  // Waiting for init() alone is not enough: it also completes without a connection, as the offline
  // test shows, so the connection is waited for separately.
  void initConnected() {
    test::await(SubscriptionClient::init());
    ASSERT_NE(SubscriptionClient::tool(), nullptr);
    ASSERT_TRUE(waitUntil([] { return SubscriptionClient::tool()->isConnected(); }, longWait));
  }
  // Waits until the broker has confirmed n subscriptions of the desktop client in all.
  [[nodiscard]] bool subscribed(int n) {
    // n is a total since the broker was made, not a difference: after two subscribe() calls it is
    // 6. A message published before its subscription is confirmed would be lost.
    return waitUntil(
        [&] { return broker.count("Sending SUBACK to device_SLAM_VEYRUN_desk-sub") >= n; },
        longWait);
  }
  void publish(const QString& topic, const QByteArray& payload) {
    ASSERT_TRUE(publishWithMosquittoPub(broker, topic, payload));
  }

  MqttTestBroker broker;
  FakeConnectivity connectivity;
  QList<SlamAlgData> pushed;
};

TEST_F(MqttSubscriptionClientTest, feedsEachTopicsPayloadsAsTheirType) {
  initConnected();
  EXPECT_TRUE(broker.log().contains("as device_SLAM_VEYRUN_desk-sub (p1"));
  ASSERT_TRUE(SubscriptionClient::subscribe("QU1", "quillon"));
  // The log is read only after three confirmations. A topic missing from it would give index -1,
  // which passes as the smaller side of the comparisons below.
  ASSERT_TRUE(subscribed(3));
  // Compose, point cloud, pose: the order the topics are subscribed in.
  const QString log = broker.log();
  EXPECT_LT(log.indexOf(topicOf("QU1", "compose") + " (QoS 0)"),
            log.indexOf(topicOf("QU1", "point_cloud") + " (QoS 0)"));
  EXPECT_LT(log.indexOf(topicOf("QU1", "point_cloud") + " (QoS 0)"),
            log.indexOf(topicOf("QU1", "pose") + " (QoS 0)"));

  // Sent in another order than the topics were subscribed in, so a type taken from the position
  // and not from the topic would show. Each mosquitto_pub run ends before the next starts, which
  // fixes the order expected in pushed.
  publish(topicOf("QU1", "point_cloud"), mqttCloudPayload());
  publish(topicOf("QU1", "pose"), mqttPosePayload(1.0));
  publish(topicOf("QU1", "compose"), mqttFramePayload());
  ASSERT_TRUE(waitUntil([&] { return pushed.size() >= 3; }, longWait));
  EXPECT_EQ(pushed, (QList<SlamAlgData>{{SlamDataType::pointCloud, mqttCloudPayload()},
                                        {SlamDataType::pose, mqttPosePayload(1.0)},
                                        {SlamDataType::frameData, mqttFramePayload()}}));
}

TEST_F(MqttSubscriptionClientTest, subscribingTwiceHandlesEachMessageOnce) {
  initConnected();
  ASSERT_TRUE(SubscriptionClient::subscribe("QU2", "quillon"));
  // The repeat sends the three topics again, hence six confirmations. A handler added twice would
  // turn poses 2, 3 into 2, 2, 3, 3.
  ASSERT_TRUE(SubscriptionClient::subscribe("QU2", "quillon"));
  ASSERT_TRUE(subscribed(6));
  publish(topicOf("QU2", "pose"), mqttPosePayload(2.0));
  publish(topicOf("QU2", "pose"), mqttPosePayload(3.0));
  ASSERT_TRUE(waitUntil([&] { return pushed.size() >= 2; }, longWait));
  // The wait above ends at two messages; this gives a duplicate the chance to be delivered before
  // the exact comparison.
  QCoreApplication::processEvents();
  EXPECT_EQ(pushed, (QList<SlamAlgData>{{SlamDataType::pose, mqttPosePayload(2.0)},
                                        {SlamDataType::pose, mqttPosePayload(3.0)}}));
}

TEST_F(MqttSubscriptionClientTest, anUnexpectedTopicSkipsOnlyThatMessage) {
  initConnected();
  ASSERT_TRUE(SubscriptionClient::subscribe("QU3", "quillon"));
  // A subscription of someone else on the same client brings in foreign topics.
  SubscriptionClient::tool()->subscribe("/slam/other/#");
  // Three preview topics and the foreign filter make four.
  ASSERT_TRUE(subscribed(4));
  // The UI thread takes no events until all three are out, so they arrive as one list.
  publish(topicOf("QU3", "pose"), mqttPosePayload(1.0));
  publish("/slam/other/x", "foreign");
  publish(topicOf("QU3", "pose"), mqttPosePayload(2.0));
  // Sleeping keeps this thread from handling events, so the broker's log has to tell when all
  // three messages are out. If time runs out the loop just ends and the checks below decide.
  const QDeadlineTimer deadline(longWait);
  while (broker.count("Sending PUBLISH to device_SLAM_VEYRUN_desk-sub") < 3 &&
         !deadline.hasExpired()) {
    QThread::msleep(5);
  }
  ASSERT_TRUE(waitUntil([&] { return pushed.size() >= 2; }, longWait));
  // The second pose came after the foreign message, so finding it here shows that the rest of the
  // list is still handled.
  EXPECT_EQ(pushed, (QList<SlamAlgData>{{SlamDataType::pose, mqttPosePayload(1.0)},
                                        {SlamDataType::pose, mqttPosePayload(2.0)}}));
}

TEST_F(MqttSubscriptionClientTest, anotherScannerReplacesTheTopicsAndUnsubscribeEndsThem) {
  initConnected();
  ASSERT_TRUE(SubscriptionClient::subscribe("QU4", "quillon"));
  ASSERT_TRUE(SubscriptionClient::subscribe("QU5", "quillon"));
  ASSERT_TRUE(subscribed(6));
  // The first subscribe() had nothing to replace; the second takes back the three topics of QU4.
  EXPECT_TRUE(waitUntil(
      [&] { return broker.count("Received UNSUBSCRIBE from device_SLAM_VEYRUN_desk-sub") == 3; }));
  // The old scanner's pose goes first: were its topic still live, 4.0 would stand ahead of 5.0 in
  // pushed.
  publish(topicOf("QU4", "pose"), mqttPosePayload(4.0));
  publish(topicOf("QU5", "pose"), mqttPosePayload(5.0));
  ASSERT_TRUE(waitUntil([&] { return !pushed.isEmpty(); }, longWait));
  EXPECT_EQ(pushed, (QList<SlamAlgData>{{SlamDataType::pose, mqttPosePayload(5.0)}}));

  SubscriptionClient::unsubscribe();
  EXPECT_TRUE(waitUntil(
      [&] { return broker.count("Received UNSUBSCRIBE from device_SLAM_VEYRUN_desk-sub") == 6; }));
  // Messages already on their way are not handled either.
  publish(topicOf("QU5", "pose"), mqttPosePayload(6.0));
  ASSERT_TRUE(SubscriptionClient::subscribe("QU6", "quillon"));
  // Third subscribe() call, so 3 * 3 confirmations.
  ASSERT_TRUE(subscribed(9));
  publish(topicOf("QU6", "pose"), mqttPosePayload(7.0));
  ASSERT_TRUE(waitUntil([&] { return pushed.size() >= 2; }, longWait));
  EXPECT_EQ(pushed.last(), (SlamAlgData{SlamDataType::pose, mqttPosePayload(7.0)}));
  // Pose 6.0 was published before 7.0, so it would have made this three.
  EXPECT_EQ(pushed.size(), 2);
}

TEST_F(MqttSubscriptionClientTest, followsConnectivityWithOneConnection) {
  initConnected();
  // Must not open a second connection; the count at the end would then be three.
  connectivity.set(true);  // online again while connected
  connectivity.set(false);
  EXPECT_TRUE(waitUntil([] { return !SubscriptionClient::tool()->isConnected(); }, longWait));
  // The broker writes its log line after the client has already let go.
  EXPECT_TRUE(waitUntil([&] {
    return broker.log().contains("Received DISCONNECT from device_SLAM_VEYRUN_desk-sub");
  }));
  connectivity.set(true);
  EXPECT_TRUE(waitUntil([] { return SubscriptionClient::tool()->isConnected(); }, longWait));
  // One connection from initConnected() and one from coming back online.
  EXPECT_EQ(broker.count("as device_SLAM_VEYRUN_desk-sub"), 2);
}

TEST_F(MqttSubscriptionClientTest, offlineAtStartDoesNotConnect) {
  // Set before init(), so the client finds itself offline when it would first connect.
  connectivity.set(false);
  test::await(SubscriptionClient::init());
  EXPECT_FALSE(SubscriptionClient::tool()->isConnected());
  // A preview started now would stay empty: the user is told instead.
  const auto refused = SubscriptionClient::subscribe("QU9", "quillon");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, SubscribeError::notConnected);
  // Coming online is enough to connect; init() is not called again.
  connectivity.set(true);
  EXPECT_TRUE(waitUntil([] { return SubscriptionClient::tool()->isConnected(); }, longWait));
}

// A broker that comes up after the client was made is reached by a later attempt, and the
// console's line says meanwhile why nothing arrives.
TEST_F(MqttSubscriptionClientTest, aBrokerThatComesUpLaterIsReachedAndTheProblemClears) {
  // SetUp has already given the client this broker's address, so the test relies on the restarted
  // broker listening there again.
  broker.stop();
  QString problem;
  // Registered before init() so that the first failed attempt already has a listener.
  const Subscription watch = SubscriptionClient::watchProblem(
      [&](const BrokerProblem& told) { problem = brokerProblemText(told); });
  test::await(SubscriptionClient::init());
  ASSERT_TRUE(waitUntil([&] { return problem.contains("cannot be reached"); }, longWait))
      << problem.toStdString();
  ASSERT_TRUE(broker.start());
  // Measured in retry intervals, since after a failed attempt the next one may be almost a whole
  // interval away.
  EXPECT_TRUE(waitUntil([] { return SubscriptionClient::tool()->isConnected(); },
                        3 * SubscriptionClient::retryInterval));
  EXPECT_TRUE(waitUntil([&] { return problem.isEmpty(); }, longWait)) << problem.toStdString();
}

// refusingBroker gives the broker an account the client does not use, suffix goes into the
// client's settings, and says is a part of the text the console must show.
struct ProblemRow {
  const char* name;
  bool refusingBroker;
  QString suffix;
  const char* says;
};

// Does not build on the fixture above, because the broker here needs an account chosen by the row.
class MqttSubscriptionProblemTest : public ::testing::TestWithParam<ProblemRow> {
 protected:
  void TearDown() override { SubscriptionClient::shutdown(); }
};

TEST_P(MqttSubscriptionProblemTest, theConsoleIsToldWhyTheClientIsNotConnected) {
  const ProblemRow& row = GetParam();
  MqttTestBroker broker(row.refusingBroker
                            ? std::optional<MqttTestBroker::Account>({"someone_else", "secret"})
                            : std::nullopt);
  ASSERT_TRUE(broker.start()) << broker.log().toStdString();
  SubscriptionClient::setSettings({.serverUri = broker.serverUri(), .passwordSuffix = row.suffix});
  SubscriptionClient::setDeviceId("desk-problem");
  QString problem;
  // Declared after problem and so destroyed before it: the callback writes into that string.
  const Subscription watch = SubscriptionClient::watchProblem(
      [&](const BrokerProblem& told) { problem = brokerProblemText(told); });
  test::await(SubscriptionClient::init());
  EXPECT_TRUE(waitUntil([&] { return problem.contains(row.says); }, longWait))
      << problem.toStdString();
}

// Both rows use the refusing broker, yet the second expects another text: a missing suffix has to
// be reported as such and not as a refusal.
INSTANTIATE_TEST_SUITE_P(
    Causes, MqttSubscriptionProblemTest,
    ::testing::Values(ProblemRow{"refused", true, "Abc", "refused the connection (code"},
                      ProblemRow{"noSuffix", true, "", "The Internet preview is not set up"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MqttSubscriptionClientTest, subscribeBeforeInitIsRefused) {
  // SetUp has configured everything but made no client, which is a different error from a client
  // that is not connected.
  const auto refused = SubscriptionClient::subscribe("QU7", "quillon");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, SubscribeError::noClient);
}

struct BadPartRow {
  const char* name;
  QString sn;
  QString model;
  SubscribeError error;
};

// GoogleTest calls this to print a parameter; without it a failing row would appear as raw bytes.
void PrintTo(const BadPartRow& row, std::ostream* os) {
  *os << row.name;
}

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in that base a second time.
class MqttSubscriptionBadPartTest : public MqttSubscriptionClientTest,
                                    public ::testing::WithParamInterface<BadPartRow> {};

TEST_P(MqttSubscriptionBadPartTest, refusedBeforeAnyTopicIsSubscribed) {
  const BadPartRow& row = GetParam();
  initConnected();
  const auto refused = SubscriptionClient::subscribe(row.sn, row.model);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, row.error);
  EXPECT_FALSE(refused.error().detail.isEmpty());

  // The next good subscription is the first the broker sees.
  ASSERT_TRUE(SubscriptionClient::subscribe("QU8", "quillon"));
  ASSERT_TRUE(subscribed(3));
  // A refused call that still sent something would raise this above three.
  EXPECT_EQ(broker.count("Received SUBSCRIBE from device_SLAM_VEYRUN_desk-sub"), 3);
}

// A slash adds a topic level, plus and hash are wildcards, and MQTT forbids NUL in a topic. The
// NUL is appended as a QChar because a string literal would end at it. The model row has a good
// serial, so its error can only come from the model.
INSTANTIATE_TEST_SUITE_P(
    TopicCharacters, MqttSubscriptionBadPartTest,
    ::testing::Values(BadPartRow{"slash", "QU/8", "quillon", SubscribeError::badSerial},
                      BadPartRow{"plus", "+", "quillon", SubscribeError::badSerial},
                      BadPartRow{"hash", "QU#", "quillon", SubscribeError::badSerial},
                      BadPartRow{"nul", QString("QU") + QChar(u'\0'), "quillon",
                                 SubscribeError::badSerial},
                      BadPartRow{"model", "QU8", "quil/lon", SubscribeError::badModel}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
