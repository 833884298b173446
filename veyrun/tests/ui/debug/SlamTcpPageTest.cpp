// The TCP stream test page on the live-stream client, the data hub and the emulator's data
// ports: the address checks, the payloads the hub counts, a second connect and leaving.
#include "DiagnosticsFixture.h"
#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "slam/helper/HttpServerManager.h"
#include "slam/helper/SlamDataHelper.h"
#include "slam/src/protocol/SlamCloudPointDataClient.h"
#include "ui/debug/SlamTcpPageController.h"

namespace veyrun {
namespace {

using emulator::DataPort;
using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

// Tests built on this count payloads, not points: two of these carry four points, yet the hub's
// total is expected to reach 2.
QByteArray cloudPayload() {
  const std::vector<payloads::XyzPoint> points{{1, 2, 3}, {4, 5, 6}};
  return payloads::toQByteArray(payloads::rawCloud(points));
}

// SetUp builds upwards from the running emulator to the page and TearDown goes the other way,
// because the hub is built on the client and the page on both.
class SlamTcpPageTest : public test::DiagnosticsFixture {
 protected:
  void SetUp() override {
    test::DiagnosticsFixture::SetUp();
    // The ports below are read back from the emulator, so it has to be running first. A failure
    // here skips the test body but not TearDown, which copes with pointers that are still null.
    ASSERT_TRUE(streaming.start()) << streaming.errorString().toStdString();
    SlamCloudPointDataSettings settings;
    settings.ports = {.pointCloud = streaming.dataPorts().port(DataPort::pointCloud),
                      .pose = streaming.dataPorts().port(DataPort::pose),
                      .frame = streaming.dataPorts().port(DataPort::frame)};
    // The folder is looked up when the client asks for it, not copied while the settings are made.
    settings.documentsFolder = [this] { return folders.get().documents; };
    client = std::make_unique<SlamCloudPointDataClient>(std::move(settings));
    hub = std::make_unique<SlamDataHelper>(httpServers, *client, SlamDataHelper::Deps{});
    page = makePage();
  }
  // The base fixture goes last, since the page's makeDevice callback reaches its repository.
  // Resetting a page that a test has already destroyed does nothing.
  void TearDown() override {
    page.reset();
    hub.reset();
    client.reset();
    test::DiagnosticsFixture::TearDown();
  }
  std::unique_ptr<SlamTcpPageController> makePage() {
    return std::make_unique<SlamTcpPageController>(SlamTcpPageDeps{
        .client = *client, .hub = *hub, .makeDevice = [this](const BaseSlamDevice& record) {
          return repository->createController(record);
        }});
  }
  // Counted at the emulator's end, so it does not rest on what the client believes: 3 means that
  // one client holds every port, 0 that all have been let go.
  [[nodiscard]] int clientsOnAllPorts() {
    return streaming.dataPorts().server(DataPort::pointCloud).clientCount() +
           streaming.dataPorts().server(DataPort::pose).clientCount() +
           streaming.dataPorts().server(DataPort::frame).clientCount();
  }

  emulator::ScannerEmulator streaming{
      {.model = emulator::ScannerModel::sorvik, .dataPorts = emulator::DataPortsConfig{0, 0, 0}}};
  // Loopback and ephemeral ports keep runs on one machine from competing for a fixed port.
  HttpServerManager httpServers{{.bindAddress = QHostAddress::LocalHost, .ephemeralPorts = true}};
  std::unique_ptr<SlamCloudPointDataClient> client;
  std::unique_ptr<SlamDataHelper> hub;
  std::unique_ptr<SlamTcpPageController> page;
};

TEST_F(SlamTcpPageTest, theAddressIsCheckedBeforeAnythingIsOpened) {
  // Nothing has been typed yet, so the page asks for an address instead of calling one malformed.
  page->connectTyped();
  EXPECT_EQ(page->snackTitle(), "错误");
  EXPECT_EQ(page->snackMessage(), "请输入IP地址");
  EXPECT_TRUE(page->snackIsError());
  // Typed and erased is no longer "nothing typed".
  for (const QString text : {"", "1.2.3", "256.1.1.1", "abc", "127.0.0.1:19800"}) {
    // The texts fail in different ways: empty, three parts, a part above 255, letters, and a port
    // behind a good address.
    page->setAddress(text);
    page->connectTyped();
    EXPECT_EQ(page->snackMessage(), "请输入正确IP地址") << text.toStdString();
  }
  // Neither the missing address nor the five malformed ones may have started an attempt.
  EXPECT_FALSE(client->isConnecting());
  // The scanner link's own parser decides: an IPv6 address passes.
  page->setAddress("::1");
  page->connectTyped();
  EXPECT_EQ(page->snackTitle(), "连接");
  EXPECT_EQ(page->snackMessage(), "尝试连接::1");
  EXPECT_FALSE(page->snackIsError());
  EXPECT_TRUE(client->isConnecting());
  EXPECT_EQ(client->host(), "::1");
}

TEST_F(SlamTcpPageTest, theTypedHostsStreamReachesTheHubAndLeavingClosesAllThreePorts) {
  ASSERT_NE(page->sampleDevice(), nullptr);
  EXPECT_EQ(page->sampleDevice()->deviceType(), SlamDeviceType::sorvik);
  page->setAddress("127.0.0.1");
  page->connectTyped();
  EXPECT_EQ(page->snackMessage(), "尝试连接127.0.0.1");
  EXPECT_EQ(page->sampleDevice()->ip(), "127.0.0.1");
  // The two ends of a connection learn of it at different moments, so both the emulator's count
  // and the client's own flag are awaited before anything is sent.
  ASSERT_TRUE(waitUntil([&] { return clientsOnAllPorts() == 3; }, test::longWait));
  ASSERT_TRUE(waitUntil([&] { return client->isPointCloudConnected(); }, test::longWait));
  streaming.dataPorts().sendPayloads(DataPort::pointCloud, {cloudPayload(), cloudPayload()});
  ASSERT_TRUE(waitUntil([&] { return hub->currentLossRate().total == 2; }, test::longWait));
  ASSERT_TRUE(waitUntil([&] { return page->receivedText() == "data 2"; }));

  // Only the page goes; client and hub live on. The ports must therefore close because the page
  // was left, not because the client was destroyed.
  page.reset();
  ASSERT_TRUE(waitUntil([&] { return clientsOnAllPorts() == 0; }, test::longWait));
  EXPECT_FALSE(client->isConnecting());
  // Nothing further reaches the hub.
  streaming.dataPorts().sendPayloads(DataPort::pointCloud, {cloudPayload()});
  // That nothing arrives cannot be waited for, so the payload gets a fixed time in which it would
  // have raised the total to 3.
  QTest::qWait(300);
  EXPECT_EQ(hub->currentLossRate().total, 2);
}

TEST_F(SlamTcpPageTest, aSecondConnectDropsTheOldConnectionsFirst) {
  page->setAddress("127.0.0.1");
  page->connectTyped();
  ASSERT_TRUE(waitUntil([&] { return clientsOnAllPorts() == 3; }, test::longWait));
  // Three clients are connected before and after the reconnect, so clientCount alone cannot prove
  // it. The accepted count keeps growing: if it is 1 here, it must become 2.
  const int accepted = streaming.dataPorts().server(DataPort::pose).acceptedCount();
  page->connectTyped();
  // Both conditions must hold at once: one further accept on the pose port, and three open
  // connections in all. Old connections left open beside the new ones would make six.
  ASSERT_TRUE(waitUntil(
      [&] {
        return streaming.dataPorts().server(DataPort::pose).acceptedCount() == accepted + 1 &&
               clientsOnAllPorts() == 3;
      },
      test::longWait));
}

TEST_F(SlamTcpPageTest, aRefusedHostIsRetriedSilently) {
  // The ports are still the emulator's, but on another loopback address, where the test expects no
  // connection to come about.
  page->setAddress("127.0.0.9");
  page->connectTyped();
  EXPECT_TRUE(client->isConnecting());
  QTest::qWait(500);
  // The snack still shows the attempt, so no error has replaced it, and the client is still trying
  // after half a second.
  EXPECT_EQ(page->snackMessage(), "尝试连接127.0.0.9");
  EXPECT_TRUE(client->isConnecting());
  EXPECT_FALSE(client->isPointCloudConnected());
}

}  // namespace
}  // namespace veyrun
