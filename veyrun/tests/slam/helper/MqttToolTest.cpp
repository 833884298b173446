/*
 * Tests MqttTool from its naming rules up to live traffic. Tables check digests, client ids,
 * topics and addresses without a broker. The broker fixture starts a real mosquitto for each test
 * and reads its log to see what the client sent, with mosquitto_pub and MqttSubRecorder as
 * independent far ends. The burst fixtures add a publishing tool beside a subscribing one to test
 * order, queue bounds and the count of dropped messages. Subscriptions are confirmed in the log
 * before anything is published, since QoS 0 messages sent earlier would be lost.
 */
#include "slam/helper/MqttTool.h"

#include <memory>

#include <gtest/gtest.h>

#include "MqttSubRecorder.h"
#include "MqttTestBroker.h"
#include "slam/helper/PreviewTopics.h"
#include "support/TestTimeout.h"
#include "utils/DataHelper.h"

namespace veyrun {
namespace {

using test::longWait;
using test::MqttTestBroker;
using test::waitUntil;

// Bytes a text-minded client would mangle: NUL, high bytes, a line break.
const QByteArray binaryBytes("\x00\xff\x10\n\x7f payload", 13);

struct DigestRow {
  const char* text;
  const char* md5;
};

// The last row pins the encoding: ASCII text has the same bytes in Latin-1 and UTF-8, the Chinese
// text does not.
TEST(MqttToolNamesTest, string2MD5IsLowerHexOfUtf8) {
  const DigestRow rows[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"测试", "db06c78d1e24cf708a14ce81c9b617ec"},
  };
  for (const DigestRow& row : rows) {
    EXPECT_EQ(DataHelper::string2MD5(QString::fromUtf8(row.text)), QString::fromLatin1(row.md5))
        << row.text;
  }
}

// The fixed digest pins both parts and their order. The second check changes only the last digit
// of the id, so two devices sharing a suffix still get different passwords.
TEST(MqttToolNamesTest, passwordIsDigestOfIdThenSuffix) {
  EXPECT_EQ(MqttTool::passwordFor("slam_88888888", "Abc123xyz"),
            "91a02f121e556ccf98086010853bdf31");
  EXPECT_NE(MqttTool::passwordFor("slam_88888888", "Abc123xyz"),
            MqttTool::passwordFor("slam_88888889", "Abc123xyz"));
}

// The broker tests search the log for these same ids, so a change of format breaks their waits as
// well.
TEST(MqttToolNamesTest, clientIdNamesTypeAndId) {
  const std::pair<MqttClientType, const char*> rows[] = {
      {MqttClientType::VEYRUN, "device_SLAM_VEYRUN_id-1"},
      {MqttClientType::PELLAR, "device_SLAM_PELLAR_id-1"},
      {MqttClientType::QUILLON, "device_SLAM_QUILLON_id-1"},
      {MqttClientType::TORMUND, "device_SLAM_TORMUND_id-1"},
      {MqttClientType::SORVIK, "device_SLAM_SORVIK_id-1"},
  };
  for (const auto& [type, expected] : rows) {
    EXPECT_EQ(MqttTool::clientIdFor(type, "id-1"), QString::fromLatin1(expected));
  }
}

// Without an error the parts must be accepted, and all three topics are compared in full.
struct TopicPartRow {
  const char* name;
  QString model;
  QString sn;
  std::optional<PreviewTopicError> error;
};

void PrintTo(const TopicPartRow& row, std::ostream* os) {
  *os << row.name;
}

class PreviewTopicsTest : public ::testing::TestWithParam<TopicPartRow> {};

TEST_P(PreviewTopicsTest, refusesPartsThatChangeTopicLevels) {
  const TopicPartRow& row = GetParam();
  const auto topics = PreviewTopics::of(row.model, row.sn);
  // The detail must name the part at fault, so a message about the model cannot pass for a bad
  // serial.
  if (row.error) {
    ASSERT_FALSE(topics);
    EXPECT_EQ(topics.error().code, *row.error);
    EXPECT_TRUE(topics.error().detail.contains(
        *row.error == PreviewTopicError::badSerial ? "serial" : "model"));
  } else {
    ASSERT_TRUE(topics);
    EXPECT_EQ(topics->compose, "/slam/" + row.model + "/" + row.sn + "/stream/compose");
    EXPECT_EQ(topics->pointCloud, "/slam/" + row.model + "/" + row.sn + "/stream/point_cloud");
    EXPECT_EQ(topics->pose, "/slam/" + row.model + "/" + row.sn + "/stream/pose");
  }
}

// A slash would add a topic level, plus and hash are wildcards, and an empty serial would leave an
// empty level. percentSignsStay guards against building topics with chained QString::arg calls:
// SN%1%2 has to come out as /slam/quillon/SN%1%2/stream/pose, with nothing filled in for %1 or %2.
INSTANTIATE_TEST_SUITE_P(
    Parts, PreviewTopicsTest,
    ::testing::Values(TopicPartRow{"plain", "quillon", "QUILLON123456789", std::nullopt},
                      TopicPartRow{"percentSignsStay", "quillon", "SN%1%2", std::nullopt},
                      TopicPartRow{"slashInSerial", "quillon", "QU/123",
                                   PreviewTopicError::badSerial},
                      TopicPartRow{"plusInSerial", "quillon", "QU+", PreviewTopicError::badSerial},
                      TopicPartRow{"hashInSerial", "quillon", "#", PreviewTopicError::badSerial},
                      TopicPartRow{"nulInSerial", "quillon", QString("QU") + QChar(u'\0') + "1",
                                   PreviewTopicError::badSerial},
                      TopicPartRow{"emptySerial", "quillon", "", PreviewTopicError::badSerial},
                      TopicPartRow{"slashInModel", "a/b", "QU1", PreviewTopicError::badModel},
                      TopicPartRow{"wildcardModel", "+", "QU1", PreviewTopicError::badModel}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the map both ways. Types without a topic of their own give nullopt, and for these there
// is no way back to test.
TEST(PreviewTopicsMapTest, mapsOnlyTheThreePublishedTypes) {
  const auto topics = PreviewTopics::of("sorvik", "S1");
  ASSERT_TRUE(topics);
  const std::pair<SlamDataType, std::optional<QString>> rows[] = {
      {SlamDataType::pointCloud, topics->pointCloud},
      {SlamDataType::pose, topics->pose},
      {SlamDataType::frameData, topics->compose},
      {SlamDataType::pointCloudCompressed, std::nullopt},
      {SlamDataType::json, std::nullopt},
  };
  for (const auto& [type, topic] : rows) {
    EXPECT_EQ(topics->topicFor(type), topic) << toString(type).toStdString();
    if (topic) {
      EXPECT_EQ(topics->typeOf(*topic), type) << toString(type).toStdString();
    }
  }
  // A known prefix with another leaf, then a known leaf under another serial: typeOf has to
  // compare the whole topic, not just its end.
  EXPECT_EQ(topics->typeOf("/slam/sorvik/S1/stream/other"), std::nullopt);
  EXPECT_EQ(topics->typeOf("/slam/sorvik/S2/stream/pose"), std::nullopt);
}

class MqttToolBrokerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(broker.start()) << broker.log().toStdString(); }
  void TearDown() override {
    if (HasFailure()) std::cerr << broker.log().toStdString();
  }

  // Waiting for connect() does not prove a connection, because it completes after a failure too.
  // Tests that depend on the connection check isConnected() or wait for a line in the broker's
  // log.
  [[nodiscard]] std::unique_ptr<MqttTool> connectedTool(const QString& id) {
    auto tool = std::make_unique<MqttTool>(id, MqttClientType::VEYRUN, settings());
    test::await(tool->connect());
    return tool;
  }
  // Reads the broker's address, so it belongs after SetUp has started the broker.
  [[nodiscard]] MqttSettings settings() const {
    return {.serverUri = broker.serverUri(), .passwordSuffix = "Abc123xyz"};
  }

  MqttTestBroker broker;
};

TEST_F(MqttToolBrokerTest, connectsAsMqtt31WithItsIdUserAndKeepAlive) {
  const auto tool = connectedTool("desk-1");
  ASSERT_TRUE(tool->isConnected());
  // p1 is the broker's name for protocol "MQIsdp" level 3.
  EXPECT_TRUE(waitUntil([&] {
    // In mosquitto's log c1 means a clean session, k60 a keep-alive of 60 seconds, and u is the
    // user name.
    return broker.log().contains("as device_SLAM_VEYRUN_desk-1 (p1, c1, k60, u'orvel_monitor')");
  }));
  // The count is case-sensitive: mosquitto writes a capital W only when a client brings a will,
  // and "No will message specified" otherwise.
  EXPECT_EQ(broker.count("Will"), 0);
}

TEST_F(MqttToolBrokerTest, connectingTwiceMakesOneConnection) {
  const auto tool = connectedTool("desk-2");
  // Awaited to the end, so a second connection would already be in the log when it is counted.
  test::await(tool->connect());
  EXPECT_EQ(broker.count("as device_SLAM_VEYRUN_desk-2"), 1);
}

TEST_F(MqttToolBrokerTest, carriesBinaryPayloadsBothWays) {
  const auto tool = connectedTool("desk-3");
  QList<MqttMessage> received;
  const Subscription watch =
      tool->onMessage([&](const QList<MqttMessage>& batch) { received += batch; });
  tool->subscribe("/t/in");
  // mosquitto_pub sends once and exits, so the subscription must stand before it runs.
  // recorder.start() gives the same guarantee for the way out.
  ASSERT_TRUE(
      waitUntil([&] { return broker.count("Sending SUBACK to device_SLAM_VEYRUN_desk-3"); }));
  ASSERT_TRUE(test::publishWithMosquittoPub(broker, "/t/in", binaryBytes));
  ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, longWait));
  EXPECT_EQ(received, (QList<MqttMessage>{{"/t/in", binaryBytes}}));

  test::MqttSubRecorder recorder(broker, "/t/out");
  ASSERT_TRUE(recorder.start());
  const auto sent = tool->publishBinaryMessage("/t/out", binaryBytes);
  ASSERT_TRUE(sent) << sent.error().detail.toStdString();
  ASSERT_TRUE(waitUntil([&] { return !recorder.messages().isEmpty(); }, longWait));
  EXPECT_EQ(recorder.messages(), (QList<MqttMessage>{{"/t/out", binaryBytes}}));
  // QoS 0, not retained.
  EXPECT_TRUE(broker.log().contains("Received PUBLISH from device_SLAM_VEYRUN_desk-3 (d0, q0, r0"));
}

// connect() is never called. The caller gets the error at once; the message is not kept for a
// later connection.
TEST_F(MqttToolBrokerTest, publishingWhileDisconnectedIsAnError) {
  MqttTool tool("desk-4", MqttClientType::VEYRUN, settings());
  const auto sent = tool.publishBinaryMessage("/t/out", binaryBytes);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().code, MqttError::notConnected);
}

TEST_F(MqttToolBrokerTest, disconnectLeavesTheBroker) {
  const auto tool = connectedTool("desk-5");
  tool->disconnect();
  // disconnect() returns before the broker has seen it, so both the log line and the tool's own
  // state are waited for.
  EXPECT_TRUE(waitUntil(
      [&] { return broker.log().contains("Received DISCONNECT from device_SLAM_VEYRUN_desk-5"); }));
  EXPECT_TRUE(waitUntil([&] { return !tool->isConnected(); }));
}

TEST_F(MqttToolBrokerTest, keepsItsSubscriptionsAcrossABrokerRestart) {
  const auto tool = connectedTool("desk-6");
  QList<MqttMessage> received;
  const Subscription watch =
      tool->onMessage([&](const QList<MqttMessage>& batch) { received += batch; });
  tool->subscribe("/t/kept");
  ASSERT_TRUE(
      waitUntil([&] { return broker.count("Sending SUBACK to device_SLAM_VEYRUN_desk-6"); }));

  // settings() was read before the stop, so the tool finds the broker again only if it comes back
  // at the same address.
  broker.stop();
  ASSERT_TRUE(broker.start());
  // The broker forgot the clean session; the client must subscribe again on its own.
  ASSERT_TRUE(waitUntil(
      [&] { return broker.count("Sending SUBACK to device_SLAM_VEYRUN_desk-6") == 2; }, longWait));
  // Arrival here shows that the handler from onMessage also outlived the lost connection.
  ASSERT_TRUE(test::publishWithMosquittoPub(broker, "/t/kept", "after"));
  ASSERT_TRUE(waitUntil([&] { return !received.isEmpty(); }, longWait));
  EXPECT_EQ(received, (QList<MqttMessage>{{"/t/kept", "after"}}));
}

TEST_F(MqttToolBrokerTest, aConnectFailureIsOnlyLogged) {
  // Stopped after SetUp, so settings() names an address where nobody listens any more.
  broker.stop();
  MqttTool tool("desk-7", MqttClientType::VEYRUN, settings());
  test::await(tool.connect());  // completes, does not throw
  EXPECT_FALSE(tool.isConnected());
}

// A payload whose every byte depends on its number, so a swap or a cut shows.
QByteArray numberedPayload(int number, qsizetype size) {
  // Byte i is (number * 131 + i) & 0xff: message 1 starts with 0x83, 0x84 and message 2 with 0x06,
  // 0x07. As 131 is odd, the pattern repeats only for numbers 256 apart.
  QByteArray payload(size, '\0');
  for (qsizetype i = 0; i < size; ++i) payload[i] = static_cast<char>((number * 131 + i) & 0xff);
  return payload;
}

// A connected publisher beside a subscriber tool that collects one topic.
class MqttToolBurstTest : public MqttToolBrokerTest {
 protected:
  static constexpr auto topic = "/t/burst";

  // False when either client does not come up or the subscription is not confirmed.
  [[nodiscard]] bool startClients(MqttSettings publisherSettings) {
    // The subscriber keeps the default settings; only the publisher gets the ones under test, so a
    // small queue limit cannot disturb the receiving side.
    subscriber = connectedTool("sub");
    watch = subscriber->onMessage([this](const QList<MqttMessage>& batch) { received += batch; });
    subscriber->subscribe(topic);
    publisher =
        std::make_unique<MqttTool>("pub", MqttClientType::PELLAR, std::move(publisherSettings));
    test::await(publisher->connect());
    // The subscription must be confirmed before a burst starts, or its first messages would have
    // no receiver.
    return publisher->isConnected() &&
           waitUntil([&] { return broker.count("Sending SUBACK to device_SLAM_VEYRUN_sub") > 0; });
  }
  // Publishes numbers first..last in one go, without returning to the event loop.
  void publishBurst(int count, qsizetype size) {
    // Numbers run from 0 to count - 1. A message that is dropped from the queue later still counts
    // as accepted here; only an error from the publish call ends the burst.
    for (int number = 0; number < count; ++number) {
      const auto sent = publisher->publishBinaryMessage(topic, numberedPayload(number, size));
      ASSERT_TRUE(sent) << "message " << number << ": " << sent.error().detail.toStdString();
    }
  }
  // Ends at count or more, so surplus messages do not stall the wait; the comparison afterwards
  // finds them.
  [[nodiscard]] bool awaitReceived(qsizetype count) {
    return waitUntil([&] { return received.size() >= count; }, longWait);
  }
  // The numbers of the expected payloads, in order, each of the given size.
  [[nodiscard]] QList<MqttMessage> expected(const QList<int>& numbers, qsizetype size) const {
    QList<MqttMessage> messages;
    for (const int number : numbers) messages.push_back({topic, numberedPayload(number, size)});
    return messages;
  }

  std::unique_ptr<MqttTool> subscriber;
  std::unique_ptr<MqttTool> publisher;
  Subscription watch;
  QList<MqttMessage> received;
};

struct BurstRow {
  const char* name;
  int count;
  qsizetype size;
};

// Makes GoogleTest show the row's name and not its raw bytes.
void PrintTo(const BurstRow& row, std::ostream* os) {
  *os << row.name;
}

// The parameter is added through WithParamInterface because the burst fixture already derives from
// testing::Test.
class MqttToolWholeBurstTest : public MqttToolBurstTest,
                               public ::testing::WithParamInterface<BurstRow> {};

TEST_P(MqttToolWholeBurstTest, aBurstIsAcceptedAndArrivesWholeInOrder) {
  const BurstRow& row = GetParam();
  ASSERT_TRUE(startClients(settings()));
  publishBurst(row.count, row.size);
  ASSERT_TRUE(awaitReceived(row.count)) << received.size() << " of " << row.count;
  QList<int> all;
  for (int number = 0; number < row.count; ++number) all.push_back(number);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the payloads, which come to 12 *
  // 240 KiB for the clouds.
  EXPECT_TRUE(received == expected(all, row.size));
  // The default limits have to hold whatever waits during the burst: up to 400 * 60 = 24000 bytes
  // in many messages, or 2880 KiB in few.
  EXPECT_EQ(publisher->droppedMessages(), 0);
}

// More small messages than the MQTT library queues on its own, and full-size clouds, each
// larger than the socket takes at once.
INSTANTIATE_TEST_SUITE_P(Bursts, MqttToolWholeBurstTest,
                         ::testing::Values(BurstRow{"poses", 400, 60},
                                           BurstRow{"clouds", 12, 240 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both limits apply at once, so each row leaves one of them too large to matter. arriving lists
// the message numbers that must get through, in order.
struct QueueBoundRow {
  const char* name;
  std::size_t maxMessages;
  std::size_t maxBytes;
  QList<int> arriving;
};

void PrintTo(const QueueBoundRow& row, std::ostream* os) {
  *os << row.name;
}

class MqttToolQueueBoundTest : public MqttToolBurstTest,
                               public ::testing::WithParamInterface<QueueBoundRow> {};

TEST_P(MqttToolQueueBoundTest, aFullQueueDropsTheOldestWaitingAndCountsThem) {
  const QueueBoundRow& row = GetParam();
  // Larger than the send window, so the first message is the only one handed over while the
  // burst runs; the rest wait in the bounded queue.
  constexpr qsizetype size = 100 * 1024;
  // Far more than any row's queue holds, so each limit is passed many times during the burst.
  constexpr int count = 50;
  MqttSettings bounded = settings();
  bounded.maxQueuedMessages = row.maxMessages;
  bounded.maxQueuedBytes = row.maxBytes;
  ASSERT_TRUE(startClients(bounded));
  publishBurst(count, size);
  // Read straight after the burst, before any wait: messages are dropped while publishing, not
  // later. For byCount that is 50 - 6 = 44, namely numbers 1 to 44.
  EXPECT_EQ(publisher->droppedMessages(), count - row.arriving.size());
  ASSERT_TRUE(awaitReceived(row.arriving.size()));
  // Nothing dropped arrives late.
  EXPECT_FALSE(waitUntil([&] { return received.size() > row.arriving.size(); },
                         std::chrono::milliseconds(300)));
  // Checks order as well as choice: the first message, then the newest ones that fitted.
  EXPECT_TRUE(received == expected(row.arriving, size));
}

// Number 0 is in each row because it left the queue before the limit was reached. byCount keeps
// the last five. byBytes has room for three payloads of 100 KiB, so 47 to 49 stay. In
// newestAlwaysKept the limit of 1024 bytes is smaller than a single payload, yet 49 stays: the
// byte limit never removes the message just added.
INSTANTIATE_TEST_SUITE_P(
    Bounds, MqttToolQueueBoundTest,
    ::testing::Values(QueueBoundRow{"byCount", 5, 64 * 1024 * 1024, {0, 45, 46, 47, 48, 49}},
                      QueueBoundRow{"byBytes", 10000, 3 * 100 * 1024, {0, 47, 48, 49}},
                      QueueBoundRow{"newestAlwaysKept", 10000, 1024, {0, 49}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MqttToolBurstTest, disconnectingCountsWhatWasStillWaiting) {
  ASSERT_TRUE(startClients(settings()));
  // Nothing returns to the event loop between the burst and the disconnect, so the large payloads
  // cannot drain in between.
  publishBurst(10, 100 * 1024);
  publisher->disconnect();
  // All ten are counted, number 0 included, although it was already handed over and may still
  // arrive.
  EXPECT_EQ(publisher->droppedMessages(), 10);
  // A later connection starts with an empty queue.
  ASSERT_TRUE(waitUntil([&] { return !publisher->isConnected(); }));
  // A connect asked for while the disconnect is on its way follows it.
  test::await(publisher->connect());
  ASSERT_TRUE(waitUntil([&] { return publisher->isConnected(); }, longWait));
  // Ten bytes long, so it cannot be mistaken for message 7 of the burst, which has 100 KiB.
  ASSERT_TRUE(publisher->publishBinaryMessage(topic, numberedPayload(7, 10)));
  const MqttMessage after{topic, numberedPayload(7, 10)};
  // Looks for the message itself and not for a number of messages, since number 0 may or may not
  // have come first.
  ASSERT_TRUE(waitUntil([&] { return received.contains(after); }, longWait));
  // The one message handed over before the disconnect may have made it; the waiting ones not.
  for (const MqttMessage& message : received) {
    // A leftover from the old queue, any of numbers 1 to 9, would fail here.
    EXPECT_TRUE(message == after || message.payload == numberedPayload(0, 100 * 1024));
  }
}

// Needs no broker, as no connection is ever made. connect() still completes, subscribe() and
// disconnect() return without throwing, and publishing reports the same error as for any
// unconnected client.
TEST(MqttToolAddressTest, aBadBrokerAddressGivesAClientThatNeverConnects) {
  MqttTool tool("desk-8", MqttClientType::VEYRUN,
                {.serverUri = "no scheme at all", .passwordSuffix = {}});
  test::await(tool.connect());
  EXPECT_FALSE(tool.isConnected());
  tool.subscribe("/t/x");
  tool.disconnect();
  EXPECT_EQ(tool.publishBinaryMessage("/t/x", "x").error().code, MqttError::notConnected);
}

// The mqtt scheme becomes tcp, a given port is kept and a missing one becomes 1883, the standard
// MQTT port. An address that already has tcp passes through unchanged.
TEST(MqttSettingsTest, brokerUriFromTheIotEndpoint) {
  const std::pair<const char*, const char*> rows[] = {
      {"mqtt://mqtt.example.invalid:2883", "tcp://mqtt.example.invalid:2883"},
      {"mqtt://127.0.0.1", "tcp://127.0.0.1:1883"},
      {"tcp://127.0.0.1:9", "tcp://127.0.0.1:9"},
  };
  for (const auto& [iot, uri] : rows) {
    EXPECT_EQ(MqttSettings::serverUriFromIot(iot), QString::fromLatin1(uri)) << iot;
  }
}

// id and suffix are what the client uses; the broker's account stays the same for all rows, so
// connects tells whether they lead to that account's password.
struct PasswordRow {
  const char* name;
  const char* id;
  const char* suffix;
  bool connects;
};

void PrintTo(const PasswordRow& row, std::ostream* os) {
  *os << row.name;
}

class MqttToolPasswordTest : public ::testing::TestWithParam<PasswordRow> {};

TEST_P(MqttToolPasswordTest, brokerAcceptsOnlyTheDerivedPassword) {
  const PasswordRow& row = GetParam();
  // The broker's account holds the password of the one client id under test.
  MqttTestBroker broker(
      MqttTestBroker::Account{"orvel_monitor", MqttTool::passwordFor("desk-1", "S3cr3tSfx")});
  ASSERT_TRUE(broker.start()) << broker.log().toStdString();
  // The account belongs to desk-1, so a client with another id derives another password even from
  // the right suffix.
  MqttTool tool(row.id, MqttClientType::VEYRUN,
                {.serverUri = broker.serverUri(), .passwordSuffix = row.suffix});
  test::await(tool.connect());
  // connect() completes after a refusal too, so only the state afterwards tells whether the broker
  // accepted the client.
  EXPECT_EQ(tool.isConnected(), row.connects) << broker.log().toStdString();
  // The password itself never reaches the log.
  EXPECT_FALSE(broker.log().contains(MqttTool::passwordFor("desk-1", "S3cr3tSfx")));
}

// wrongSuffix differs from the right one only in the case of its last letter, and otherId only in
// the id: either change alone must be enough for a refusal.
INSTANTIATE_TEST_SUITE_P(Accounts, MqttToolPasswordTest,
                         ::testing::Values(PasswordRow{"derived", "desk-1", "S3cr3tSfx", true},
                                           PasswordRow{"wrongSuffix", "desk-1", "S3cr3tSfX", false},
                                           PasswordRow{"otherId", "desk-2", "S3cr3tSfx", false},
                                           PasswordRow{"noSuffix", "desk-1", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
