// Republishing end to end: the emulator's TCP data ports, the LAN client, the hub and the
// publisher, as a mosquitto_sub on "/slam/#" sees it.
#include <gtest/gtest.h>

#include "MqttSubRecorder.h"
#include "MqttTestBroker.h"
#include "QtEnvelopes.h"
#include "ScannerEmulator.h"
#include "ScannerPayloads.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/MqttTool.h"
#include "slam/helper/PushClient.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using emulator::DataDelivery;
using emulator::DataPort;
using test::longWait;
using test::waitUntil;

constexpr auto serial = "QUILLON0E2E";
// Topics are this base plus one leaf per kind of data, so the point cloud leaf gives
// "/slam/quillon/QUILLON0E2E/stream/point_cloud". The type and serial in it must match the
// PushDevice built in SetUp().
const QString topicBase = QStringLiteral("/slam/quillon/QUILLON0E2E/stream/");

// The x value makes each cloud's bytes differ, so a swapped, lost or repeated payload shows up
// when lists are compared.
QByteArray publishedCloud(float x) {
  const payloads::XyzPoint points[] = {{x, 2.0f, 3.0f}, {-4.0f, 0.5f, 9.0f}};
  return payloads::toQByteArray(payloads::rawCloud(points));
}

QByteArray publishedPose(double x) {
  const payloads::Pose records[] = {{.head = 3, .x = x, .y = -1.0, .z = 0.5}};
  return payloads::toQByteArray(payloads::poses(records));
}

QByteArray publishedFrame(double x) {
  const payloads::ColouredPoint points[] = {{.x = 1.0f, .y = 2.0f, .red = 90, .blue = 7}};
  return payloads::toQByteArray(payloads::composedFrame({.x = x, .y = 1.0}, points));
}

// Keeps the order of arrival within one topic. The order between topics is dropped, and must be,
// because the three kinds travel over separate TCP connections.
QList<QByteArray> payloadsOn(const QList<MqttMessage>& messages, const QString& leaf) {
  QList<QByteArray> found;
  for (const MqttMessage& message : messages) {
    if (message.topic == topicBase + leaf) found.append(message.payload);
  }
  return found;
}

class SlamDataHelperPublishTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    ASSERT_TRUE(recorder.start()) << broker.log().toStdString();
    ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();

    // The port numbers can be read only now: the emulator is configured with port 0 for each, so
    // the real ones exist once start() has succeeded.
    SlamCloudPointDataSettings settings;
    settings.ports = {.pointCloud = scanner.dataPorts().port(DataPort::pointCloud),
                      .pose = scanner.dataPorts().port(DataPort::pose),
                      .frame = scanner.dataPorts().port(DataPort::frame)};
    settings.documentsFolder = [this] { return folders.get().documents; };
    client = std::make_unique<SlamCloudPointDataClient>(std::move(settings));
    push.emplace(
        [] {
          return std::optional<PushDevice>(PushDevice{serial, SlamDeviceType::quillon});
        },
        MqttSettings{.serverUri = broker.serverUri(), .passwordSuffix = "E2eSuffix"});
    // The publish and startPublisher functions reach through push when they are called, so push
    // has to be filled before init() runs and has to stay until the helper is gone.
    helper = std::make_unique<SlamDataHelper>(
        httpServers, *client,
        SlamDataHelper::Deps{
            .publish = [this](const SlamAlgData& data) { push->publishData(data); },
            .startPublisher = [this] { return push->init(); },
            .supportFolder = [this] { return folders.get().appSupport; }});
    client->setPayloadCallback([this](SlamDataType type, const QByteArray& payload) {
      helper->onReceivedTcpData(type, payload);
    });
    // Listening begins before the client connects, so the size of shown can serve as a count of
    // the clouds the hub has handled.
    shownWatch =
        helper->pointCloudStream().listen([this](const SlamAlgData& data) { shown.append(data); });

    // init() runs startPublisher, which creates the MQTT tool checked next. Its connection comes
    // up later, hence the separate wait.
    test::await(helper->init());
    ASSERT_NE(push->tool(), nullptr);
    ASSERT_TRUE(waitUntil([this] { return push->tool()->isConnected(); }, longWait));
    PushClient::setPublishing(true);

    client->connect("127.0.0.1");
    ASSERT_TRUE(waitUntil(
        [this] {
          return client->isPointCloudConnected() && client->isPoseConnected() &&
                 client->isFrameConnected();
        },
        longWait));
    // The emulator must have accepted all three before anything is sent.
    ASSERT_TRUE(waitUntil([this] {
      return scanner.dataPorts().server(DataPort::pointCloud).clientCount() == 1 &&
             scanner.dataPorts().server(DataPort::pose).clientCount() == 1 &&
             scanner.dataPorts().server(DataPort::frame).clientCount() == 1;
    }));
  }
  void TearDown() override {
    // The order matters: the client's callback calls into the helper, and the helper's functions
    // call into push, so each one is stopped or destroyed before what it uses.
    client->disconnect();
    helper.reset();
    push.reset();
    // The switch holds for the process; the next test starts with it off.
    PushClient::setPublishing(false);
    if (HasFailure()) std::cerr << broker.log().toStdString();
  }

  // Declared first and so destroyed last, because the functions given to the client and the helper
  // read these folders.
  test::TempFolders folders;
  test::MqttTestBroker broker;
  test::MqttSubRecorder recorder{broker, "/slam/#"};
  emulator::ScannerEmulator scanner{{.dataPorts = emulator::DataPortsConfig{0, 0, 0}}};
  HttpServerManager httpServers{{.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true}};
  std::unique_ptr<SlamCloudPointDataClient> client;
  std::optional<PushClient> push;
  std::unique_ptr<SlamDataHelper> helper;
  QList<SlamAlgData> shown;
  Subscription shownWatch;
};

struct DeliveryRow {
  const char* name;
  DataDelivery delivery;
};

class SlamDataHelperPublishDelivery : public SlamDataHelperPublishTest,
                                      public ::testing::WithParamInterface<DeliveryRow> {};

TEST_P(SlamDataHelperPublishDelivery, portsPayloadsAppearOnTheScannersTopicsInOrder) {
  // Each kind is sent as one list, and its topic must show the same list in the same order.
  const QList<QByteArray> clouds{publishedCloud(1.0f), publishedCloud(7.5f)};
  // Fewer poses than the hub keeps off its stream: they are published all the same.
  const QList<QByteArray> poses{publishedPose(1.0), publishedPose(2.0), publishedPose(3.0)};
  const QList<QByteArray> frames{publishedFrame(5.0)};
  const DataDelivery& delivery = GetParam().delivery;
  scanner.dataPorts().sendPayloads(DataPort::pointCloud, clouds, delivery);
  scanner.dataPorts().sendPayloads(DataPort::pose, poses, delivery);
  scanner.dataPorts().sendPayloads(DataPort::frame, frames, delivery);

  // Two clouds, three poses and one frame make 6 messages. Waiting for at least 6 lets a surplus
  // message end the wait and fail the exact size check below, instead of running into the timeout.
  ASSERT_TRUE(waitUntil([&] { return recorder.messages().size() >= 6; }, longWait))
      << recorder.messages().size();
  const QList<MqttMessage> received = recorder.messages();
  EXPECT_EQ(payloadsOn(received, "point_cloud"), clouds);
  EXPECT_EQ(payloadsOn(received, "pose"), poses);
  EXPECT_EQ(payloadsOn(received, "compose"), frames);
  EXPECT_EQ(received.size(), 6);
  // Only the two point clouds count here; poses and frames leave the total alone.
  EXPECT_EQ(helper->currentLossRate().total, 2);
  EXPECT_TRUE(broker.log().contains("Received PUBLISH from device_SLAM_QUILLON_QUILLON0E2E"));
}

// The second row adds stray bytes and a chunk size of 5 but expects the same payloads, order and
// total as the first, so the client has to hide how the bytes were delivered. The row names become
// part of the test names, where GoogleTest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Deliveries, SlamDataHelperPublishDelivery,
    ::testing::Values(DeliveryRow{"whole", {}},
                      DeliveryRow{"chunkedAfterGarbage", {.garbage = "\x01#ORV", .chunkSize = 5}}),
    [](const ::testing::TestParamInfo<DeliveryRow>& info) { return std::string(info.param.name); });

TEST_F(SlamDataHelperPublishTest, onlyWhatArrivesWhilePublishingIsOnIsSent) {
  scanner.dataPorts().sendPayloads(DataPort::pointCloud, {publishedCloud(1.0f)});
  // The first cloud must have reached the broker's subscriber before the switch goes off, or it
  // could be held back as well.
  ASSERT_TRUE(waitUntil([&] { return recorder.messages().size() == 1; }, longWait));

  PushClient::setPublishing(false);
  scanner.dataPorts().sendPayloads(DataPort::pointCloud, {publishedCloud(2.0f)});
  // No message will come for the second cloud, so its arrival on the hub's stream is the sign that
  // it was handled while the switch was off. It also shows that the switch leaves the stream
  // alone.
  ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }, longWait));

  PushClient::setPublishing(true);
  scanner.dataPorts().sendPayloads(DataPort::pointCloud, {publishedCloud(3.0f)});
  ASSERT_TRUE(waitUntil([&] { return shown.size() == 3; }, longWait));
  // At least two, not exactly two: if the second cloud leaked out, the list would start with
  // clouds 1 and 2 and the comparison with 1 and 3 would fail.
  ASSERT_TRUE(waitUntil([&] { return recorder.messages().size() >= 2; }, longWait));
  EXPECT_EQ(payloadsOn(recorder.messages(), "point_cloud"),
            (QList<QByteArray>{publishedCloud(1.0f), publishedCloud(3.0f)}));
}

}  // namespace
}  // namespace veyrun
