// "Internet" end to end: mosquitto_pub on the scanner's preview topics, the app's subscriber,
// the desktop console and the real viewer library in a window (under Xvfb).
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "BuildPath.h"
#include "QtEnvelopes.h"
#include "ScannerPayloads.h"
#include "slam/helper/MqttTestBroker.h"
#include "slam/helper/MqttTool.h"
#include "slam/helper/SubscriptionClient.h"
#include "support/TestTimeout.h"
#include "ui/home/HomeDesktopController.h"
#include "ui/home/HomeDesktopFixture.h"
#include "ui/home/SubscriptionClientSubscriber.h"

namespace veyrun {
namespace {

using test::longWait;
using test::waitUntil;

// Carries a single green point along with the position.
QByteArray composedFrame(const Point3D& at) {
  const payloads::ColouredPoint points[] = {{.x = 0.5f, .y = 0.5f, .z = 0.5f, .green = 200}};
  return payloads::mqttPayload(
      payloads::toQByteArray(payloads::composedFrame({.x = at.x, .y = at.y, .z = at.z}, points)));
}

QByteArray pose(const Point3D& at) {
  const payloads::Pose record{.x = at.x, .y = at.y, .z = at.z};
  return payloads::mqttPayload(payloads::toQByteArray(payloads::poses(std::span(&record, 1))));
}

// A preview topic and the payload of a position on it.
struct TopicRow {
  // Last segment of the topic, and also the parameterised test's name, so it may hold only
  // letters, digits and underscores.
  const char* leaf;
  QByteArray (*payloadAt)(const Point3D&);
};

constexpr auto deviceId = "e2e-desk";
// Ends in deviceId and is matched against the broker's log, so the two must change together.
const QString clientId = QStringLiteral("device_SLAM_VEYRUN_e2e-desk");

class HomeDesktopInternetViewerTest : public test::HomeDesktopFixture {
 protected:
  HomeDesktopInternetViewerTest() : HomeDesktopFixture(RAVLO_UI_PATH) {
    // Eight hex digits padded with zeros: a draw of 0x2f gives QUILLON0000002f.
    sn = QStringLiteral("QUILLON%1")
             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
  }

  void SetUp() override {
    ASSERT_TRUE(broker.start()) << broker.log().toStdString();
    // These settings are static on SubscriptionClient, so they are put in place before the console
    // starts, and TearDown shuts the client down for the next test.
    SubscriptionClient::setSettings({.serverUri = broker.serverUri(), .passwordSuffix = "E2e"});
    SubscriptionClient::setDeviceId(deviceId);
    // Reports a connection at once and never a change, so there is nothing to unregister.
    SubscriptionClient::setConnectivitySource([](std::function<void(bool)> report) {
      report(true);
      return Subscription();
    });
    // The lambda holds this fixture, so the client must be shut down before the fixture goes.
    SubscriptionClient::setPushTarget([this](const SlamAlgData& data) {
      // Before the window runs the viewer refuses pushes; the test sends again.
      (void)engine.pushData(data);
    });
    ASSERT_TRUE(engine.init());
    // "Internet" starts no relay.
    home = startedHome(
        homeDeps(subscriber,
                 {.relayProgram = {}, .relayWorkingFolder = {}, .lasFolder = dir.filePath("las")}));
    ASSERT_NE(SubscriptionClient::tool(), nullptr);
    ASSERT_TRUE(waitUntil([] { return SubscriptionClient::tool()->isConnected(); }, longWait));
  }
  // Takes things down from the outside in: the window is seen closed first, then the console goes
  // while its collaborators still live, and the client it subscribed through goes last.
  void TearDown() override {
    window.closePreviewWindow();
    EXPECT_TRUE(waitUntil([&] { return !window.windowOpened(); }, longWait));
    home.reset();
    SubscriptionClient::shutdown();
    if (HasFailure()) std::cerr << broker.log().toStdString();
  }

  // With leaf "pose" the topic is /slam/quillon/<sn>/stream/pose. Returns whether the publishing
  // succeeded.
  [[nodiscard]] bool publish(const QString& leaf, const QByteArray& payload) {
    return test::publishWithMosquittoPub(broker, "/slam/quillon/" + sn + "/stream/" + leaf,
                                         payload);
  }
  // Starts the preview and waits until the broker has confirmed `subacks` subscriptions.
  void startPreview(int subacks) {
    home->switchConnectMode(ConnectMode::internet);
    home->setSerialText(sn);
    test::await(home->runStartPreview());
    ASSERT_TRUE(snackbar.shown.isEmpty()) << snackbar.shown.join(';').toStdString();
    ASSERT_TRUE(home->windowOpened());
    // The count runs over the broker's whole log, so `subacks` is a total for the test, not for
    // this preview: 3 after the first start, 6 after the second.
    ASSERT_TRUE(waitUntil([&] { return broker.count("Sending SUBACK to " + clientId) >= subacks; },
                          longWait));
  }
  // The viewer drops pushes until its window runs: publishes until the position shows.
  [[nodiscard]] bool publishUntilShown(const TopicRow& row, const Point3D& at) {
    // Each attempt publishes once and gives the viewer 300 ms to show the position, and longWait
    // bounds the attempts together. A failed publish marks the test failed, yet the retries go on.
    return waitUntil(
        [&] {
          EXPECT_TRUE(publish(row.leaf, row.payloadAt(at)));
          return waitUntil([&] { return engine.getCurrentPos() == at; },
                           std::chrono::milliseconds(300));
        },
        longWait);
  }

  test::MqttTestBroker broker;
  SubscriptionClientSubscriber subscriber;
  QString sn;
  std::unique_ptr<HomeDesktopController> home;
};

class HomeDesktopInternetViewerTopics : public HomeDesktopInternetViewerTest,
                                        public ::testing::WithParamInterface<TopicRow> {};

// Runs once per TopicRow. The first position has to be retried until the viewer takes it; after
// that the window runs, so the later ones are sent once each.
TEST_P(HomeDesktopInternetViewerTopics, PayloadsOnThePreviewTopicMoveTheViewersPosition) {
  const TopicRow& row = GetParam();
  startPreview(3);
  ASSERT_TRUE(publishUntilShown(row, {1.0, 1.0, 1.0}))
      << engine.getCurrentPos().toString().toStdString();

  // The coordinates used here are exact binary fractions, so they come through float or double
  // unchanged and can be compared with ==.
  const Point3D last{4.0, -3.0, 2.5};
  ASSERT_TRUE(publish(row.leaf, row.payloadAt({-1.0, 0.5, 9.0})));
  ASSERT_TRUE(publish(row.leaf, row.payloadAt(last)));
  // Only the final position is awaited, since the one before it may be replaced before a poll sees
  // it.
  EXPECT_TRUE(waitUntil([&] { return engine.getCurrentPos() == last; }, longWait))
      << engine.getCurrentPos().toString().toStdString();

  // Closing the window ends the subscription.
  window.closePreviewWindow();
  ASSERT_TRUE(waitUntil([&] { return !window.windowOpened(); }, longWait));
  // One UNSUBSCRIBE for each of the three subscriptions that startPreview(3) waited for.
  EXPECT_TRUE(waitUntil([&] { return broker.count("Received UNSUBSCRIBE from " + clientId) >= 3; },
                        longWait))
      << broker.log().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Topics, HomeDesktopInternetViewerTopics,
                         ::testing::Values(TopicRow{"compose", &composedFrame},
                                           TopicRow{"pose", &pose}),
                         [](const ::testing::TestParamInfo<TopicRow>& info) {
                           // Names the cases by topic, so a failure reads .../compose or .../pose
                           // instead of an index.
                           return std::string(info.param.leaf);
                         });

// The same console and client serve both previews, so this covers subscribing again after the
// window's closing ended the first subscriptions.
TEST_F(HomeDesktopInternetViewerTest, ASecondPreviewAfterClosingShowsTheScannerAgain) {
  const TopicRow compose{"compose", &composedFrame};
  startPreview(3);
  ASSERT_TRUE(publishUntilShown(compose, {1.0, 2.0, 3.0}));
  window.closePreviewWindow();
  ASSERT_TRUE(waitUntil([&] { return !window.windowOpened(); }, longWait));

  // Six is the first preview's three confirmations plus three new ones; waiting for 3 would pass
  // at once on the old log lines. The next position differs from the first, so a leftover value
  // cannot satisfy the check.
  startPreview(6);
  EXPECT_TRUE(publishUntilShown(compose, {-6.0, 0.25, 8.0}))
      << engine.getCurrentPos().toString().toStdString();
}

}  // namespace
}  // namespace veyrun
