/*
 * Publishes scanner data through PushClient to a real test broker and checks what a subscriber on
 * /slam/# receives. The publisher asks the fixture for the current scanner through a callback,
 * connects once init() has run, and sends data while the process-wide publishing switch is on.
 * Tests follow a scanner, turn the switch on, publish, and then compare topics and payloads; the
 * broker's log shows connects and disconnects. The remaining tests cover serials that can't be
 * part of a topic and the mapping from scanner model to client type.
 */
#include <gtest/gtest.h>

#include "MqttSubRecorder.h"
#include "MqttTestBroker.h"
#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "slam/helper/MqttTool.h"
#include "slam/helper/PushClient.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using test::longWait;
using test::MqttSubRecorder;
using test::MqttTestBroker;
using test::waitUntil;

QByteArray cloudPayload() {
  const payloads::XyzPoint points[] = {{1.0f, 2.0f, 3.0f}, {-4.0f, 0.5f, 9.0f}};
  return payloads::toQByteArray(payloads::rawCloud(points));
}

// The x value tells one pose from another, so a test can recognise the message it sent.
QByteArray posePayload(double x) {
  const payloads::Pose records[] = {{.head = 7, .x = x, .y = 2.0, .z = 3.0}};
  return payloads::toQByteArray(payloads::poses(records));
}

QByteArray framePayload() {
  const payloads::ColouredPoint points[] = {{.x = 1.0f, .red = 200}};
  return payloads::toQByteArray(payloads::composedFrame({.x = 5.0}, points));
}

// Every type the hub hands over, the never-published ones first.
QList<SlamAlgData> everyType() {
  return {{SlamDataType::pointCloudCompressed, "draco"},
          {SlamDataType::json, R"({"method":"OnDeviceStatus"})"},
          {SlamDataType::pointCloud, cloudPayload()},
          {SlamDataType::pose, posePayload(1.0)},
          {SlamDataType::frameData, framePayload()}};
}

class MqttPushClientTest : public ::testing::Test {
 protected:
  // The order matters: the publisher's settings take the address of the broker, which has to be
  // running first. The recorder must be subscribed before a test publishes, or it would miss the
  // messages.
  void SetUp() override {
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    // The callback hands out whatever current holds at the time of the call, so changing the
    // scanner needs no new publisher.
    push.emplace([this] { return current; },
                 MqttSettings{.serverUri = broker.serverUri(), .passwordSuffix = "Abc123xyz"});
    ASSERT_TRUE(recorder.start()) << broker.log().toStdString();
  }
  void TearDown() override {
    // The publisher goes first, while the broker member is still alive to take its disconnect.
    push.reset();
    // The switch holds for the process; the next test starts with it off.
    PushClient::setPublishing(false);
    if (HasFailure()) std::cerr << broker.log().toStdString();
  }

  // The scanner the publisher reads as current from now on.
  void setCurrent(std::optional<PushDevice> device) {
    // Stored before the notification, because the publisher reads the new scanner back through the
    // callback.
    current = std::move(device);
    push->currentDeviceChanged();
  }
  // Follows the device and waits until its client is connected.
  void follow(const PushDevice& device) {
    setCurrent(device);
    test::await(push->init());
    // A failed ASSERT returns from follow() only; the calling test runs on and fails at its own
    // checks.
    ASSERT_NE(push->tool(), nullptr);
    ASSERT_TRUE(waitUntil([this] { return push->tool()->isConnected(); }, longWait));
  }

  void publishAll(const QList<SlamAlgData>& values) {
    for (const SlamAlgData& value : values) push->publishData(value);
  }

  MqttTestBroker broker;
  MqttSubRecorder recorder{broker, "/slam/#"};
  std::optional<PushDevice> current;
  std::optional<PushClient> push;
};

TEST_F(MqttPushClientTest, publishesCloudsPosesAndFramesOnTheirTopicsOnly) {
  setCurrent(PushDevice{"QUILLON0001", SlamDeviceType::quillon});
  EXPECT_EQ(push->tool(), nullptr);  // nothing connects before init
  follow({"QUILLON0001", SlamDeviceType::quillon});
  PushClient::setPublishing(true);
  publishAll(everyType());

  const QString base = "/slam/quillon/QUILLON0001/stream/";
  // Five types go in and three messages are expected: the compressed cloud and the JSON have no
  // topic here, and frame data travels under "compose".
  const QList<MqttMessage> expected{{base + "point_cloud", payloads::mqttPayload(cloudPayload())},
                                    {base + "pose", payloads::mqttPayload(posePayload(1.0))},
                                    {base + "compose", payloads::mqttPayload(framePayload())}};
  // One connection keeps the order, so anything sent for the first two would come first.
  ASSERT_TRUE(waitUntil([&] { return recorder.messages().size() >= 3; }, longWait));
  EXPECT_EQ(recorder.messages(), expected);
  // The flags in the log say that the message is no duplicate, has QoS 0 and is not retained. The
  // client id is built from the model and the serial.
  EXPECT_TRUE(
      broker.log().contains("Received PUBLISH from device_SLAM_QUILLON_QUILLON0001 (d0, q0, r0"));
}

TEST_F(MqttPushClientTest, sendsNothingWhilePublishingIsOff) {
  follow({"QUILLON0002", SlamDeviceType::quillon});
  publishAll(everyType());
  PushClient::setPublishing(true);
  // That nothing was sent can't be waited for, so a recognisable pose follows once the switch is
  // on. As the sole message received, it shows that the earlier values were dropped and not held
  // back for later.
  const SlamAlgData marker{SlamDataType::pose, posePayload(42.0)};
  push->publishData(marker);

  ASSERT_TRUE(waitUntil([&] { return !recorder.messages().isEmpty(); }, longWait));
  EXPECT_EQ(recorder.messages(),
            (QList<MqttMessage>{{"/slam/quillon/QUILLON0002/stream/pose", marker.data}}));
}

TEST_F(MqttPushClientTest, scannerWithoutSerialUsesTheStandInId) {
  follow({"", SlamDeviceType::tormund});
  EXPECT_TRUE(broker.log().contains("as device_SLAM_TORMUND_slam_88888888 (p1"));
  PushClient::setPublishing(true);
  push->publishData({SlamDataType::pose, posePayload(3.0)});
  ASSERT_TRUE(waitUntil([&] { return !recorder.messages().isEmpty(); }, longWait));
  EXPECT_EQ(recorder.messages().front().topic, "/slam/tormund/88888888/stream/pose");
}

TEST_F(MqttPushClientTest, changingTheScannerReplacesTheClient) {
  follow({"QUILLON0003", SlamDeviceType::quillon});
  // Turned on once, before the second scanner is followed; the switch belongs to the process and
  // not to a client, so it still holds after the change.
  PushClient::setPublishing(true);
  follow({"SORVIK0003", SlamDeviceType::sorvik});
  // Polled, since the log may show the disconnect later than the new client's connect.
  EXPECT_TRUE(waitUntil([&] {
    return broker.log().contains("Received DISCONNECT from device_SLAM_QUILLON_QUILLON0003");
  }));
  EXPECT_TRUE(broker.log().contains("as device_SLAM_SORVIK_SORVIK0003 (p1"));
  push->publishData({SlamDataType::pose, posePayload(4.0)});
  ASSERT_TRUE(waitUntil([&] { return !recorder.messages().isEmpty(); }, longWait));
  EXPECT_EQ(recorder.messages().front().topic, "/slam/sorvik/SORVIK0003/stream/pose");

  // With no scanner left the client is dropped at once, without a replacement.
  setCurrent(std::nullopt);
  EXPECT_EQ(push->tool(), nullptr);
  EXPECT_TRUE(waitUntil([&] {
    return broker.log().contains("Received DISCONNECT from device_SLAM_SORVIK_SORVIK0003");
  }));
}

struct BadSerialRow {
  const char* name;
  QString sn;
};

void PrintTo(const BadSerialRow& row, std::ostream* os) {
  *os << row.name;
}

class MqttPushClientBadSerialTest : public MqttPushClientTest,
                                    public ::testing::WithParamInterface<BadSerialRow> {};

TEST_P(MqttPushClientBadSerialTest, refusesTheScannerBeforeAnyTopic) {
  // Doesn't use follow(), which asserts that a client exists, whereas here none may be created.
  setCurrent(PushDevice{GetParam().sn, SlamDeviceType::quillon});
  test::await(push->init());
  // On during the attempt, so that the silence is due to the serial and not to the switch.
  PushClient::setPublishing(true);
  publishAll(everyType());
  EXPECT_EQ(push->tool(), nullptr);
  EXPECT_EQ(PushClient::topicFor({GetParam().sn, SlamDeviceType::quillon}, SlamDataType::pose),
            std::nullopt);

  // A good scanner afterwards is published, and it is the only client the broker saw.
  follow({"QUILLON0004", SlamDeviceType::quillon});
  push->publishData({SlamDataType::pose, posePayload(5.0)});
  ASSERT_TRUE(waitUntil([&] { return !recorder.messages().isEmpty(); }, longWait));
  EXPECT_EQ(recorder.messages().size(), 1);
  // Counts connects in the whole log: a client for the bad serial would make it two, even if it
  // had sent nothing.
  EXPECT_EQ(broker.count("as device_SLAM_"), 1);
}

// In MQTT a slash separates topic levels, + and # are wildcards, and a NUL is not allowed in a
// topic. With QU/1 the serial would take up two levels instead of one. The NUL is added as a QChar
// because a plain string literal would end at it.
INSTANTIATE_TEST_SUITE_P(TopicCharacters, MqttPushClientBadSerialTest,
                         ::testing::Values(BadSerialRow{"slash", "QU/1"},
                                           BadSerialRow{"plus", "QU+1"},
                                           BadSerialRow{"hash", "QU#"},
                                           BadSerialRow{"nul", QString("QU") + QChar(u'\0') + "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MqttPushClientTypesTest, publisherKindFollowsTheModel) {
  // A model that isn't known falls back to the PELLAR type instead of going without one.
  const std::pair<SlamDeviceType, MqttClientType> rows[] = {
      {SlamDeviceType::pellar, MqttClientType::PELLAR},
      {SlamDeviceType::quillon, MqttClientType::QUILLON},
      {SlamDeviceType::tormund, MqttClientType::TORMUND},
      {SlamDeviceType::sorvik, MqttClientType::SORVIK},
      {SlamDeviceType::unknown, MqttClientType::PELLAR},
  };
  for (const auto& [model, kind] : rows) {
    EXPECT_EQ(mqttClientTypeFor(model), kind) << slamDeviceTypeName(model).toStdString();
  }
}

}  // namespace
}  // namespace veyrun
