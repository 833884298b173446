// The Wi-Fi state helper (the network view and the repository's Wi-Fi view) and the connection
// controller over the real Wi-Fi layer and a NetworkManager mock, wired as the app's start-up
// wires them.
#include <vector>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "channel/ChannelNames.h"
#include "channel/ChannelRegistry.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/controllers/WifiMockFixture.h"
#include "support/LogLines.h"
#include "support/TempFolders.h"
#include "ui/home/HostResolver.h"
#include "ui/home/WifiStateHelper.h"
#include "utils/EventBus.h"
#include "utils/Events.h"
#include "utils/location/LocationController.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {

using test::await;
using test::waitUntil;

// Counts the network-change events the bus delivers.
struct NetEventCount final : Receiver {
  void handleEvent(const BaseEvent& event) override {
    if (dynamic_cast<const NetStateChangeEvent*>(&event)) ++count;
  }
  int count = 0;
};

class WifiStateOverLayerTest : public test::WifiMockFixture {
 protected:
  void SetUp() override {
    WifiMockFixture::SetUp();
    startMock();
    mock->setActiveAccessPoint(device, scannerAp);
    mock->setIp4Address(device, "192.168.4.23");
    startLayer();
    receivers.push_back(&events);
    state.emplace(WifiStateHelperDeps{
        .wifi = wifi.get(),
        .location = location,
        .resolver = resolver,
        .timers = timers,
        .probeHost = QStringLiteral("localhost"),
        .post = [this](std::shared_ptr<const BaseEvent> event) { bus.postEvent(std::move(event)); },
    });
    controller = std::make_unique<ConnectionController>(
        *state, [this](Receiver& receiver) { receivers.push_back(&receiver); });
    // The controller's first online check is a real lookup of "localhost": let it answer
    // before a change is handled, or its late answer would overwrite the change's.
    ASSERT_TRUE(waitUntil([&] { return controller->online(); }));
  }
  void TearDown() override {
    controller.reset();
    state.reset();
    WifiMockFixture::TearDown();
  }

  test::TempFolders folders;
  std::vector<Receiver*> receivers;
  EventBus bus{receivers};
  NetEventCount events;
  Preferences prefs{folders.path("prefs.ini")};
  // Qt Positioning without a source: permission granted, no position.
  QtLocationPlatform platform{[] { return std::unique_ptr<QGeoPositionInfoSource>(); }};
  LocationController location{platform, prefs, [] {}};
  QtHostResolver resolver;
  QtTimerSource timers;
  std::optional<WifiStateHelper> state;
  std::unique_ptr<ConnectionController> controller;
};

TEST_F(WifiStateOverLayerTest, theControllerFollowsEachConnectivityChangeOnceWithTheLayersFacts) {
  QSignalSpy changes(controller.get(), &ConnectionController::changed);
  mock->setConnectivity(3);
  ASSERT_TRUE(waitUntil([&] { return changes.count() >= 1; }));
  settle();
  EXPECT_EQ(events.count, 1);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(controller->currentWifi(), QString(scannerSsid));
  EXPECT_TRUE(controller->isPellar());
  // On a scanner's access point the computer counts as offline.
  EXPECT_FALSE(controller->online());

  const ConnectedWifi connected = await(state->getConnectedWifi());
  EXPECT_EQ(connected.wifi, QString(scannerSsid));
  EXPECT_EQ(connected.bssid, QString(scannerBssid));
  EXPECT_EQ(connected.wifiIP, QStringLiteral("192.168.4.23"));

  mock->setActiveAccessPoint(device, homeAp);
  mock->setDeviceDisconnected(device);
  ASSERT_TRUE(waitUntil([&] { return changes.count() >= 2; }));
  settle();
  EXPECT_EQ(events.count, 2);
  EXPECT_EQ(controller->currentWifi(), QStringLiteral("HomeNet"));
  EXPECT_FALSE(controller->isPellar());
}

// As the entry wires it, the helper receives the host's Wi-Fi reports on the process's
// channels, and the layer is the host that sends them: a lost Wi-Fi link is the layer's
// notice and the host's onLost, each one event.
TEST_F(WifiStateOverLayerTest, theLayerSendsTheHostsWifiReportsToTheHelper) {
  state->receiveHostMessages(ChannelRegistry::instance());
  ASSERT_TRUE(
      ChannelRegistry::instance().hasHandler(generatedChannelName("WifiStateCallback", "onLost")));
  mock->setDeviceDisconnected(device);
  ASSERT_TRUE(waitUntil([&] { return events.count >= 2; }));
  settle();
  EXPECT_EQ(events.count, 2);
  // A change that keeps the link as it was sends no report.
  mock->setConnectivity(3);
  ASSERT_TRUE(waitUntil([&] { return events.count >= 3; }));
  settle();
  EXPECT_EQ(events.count, 3);
}

TEST_F(WifiStateOverLayerTest, aProvisioningJoinSwitchesWifiOnAndLogsTheSsidOnly) {
  mock->setWirelessEnabled(false);
  await(state->connectSlamWifi(scannerSsid, "scanner-pass-1"));
  EXPECT_TRUE(mock->wirelessEnabled());
  EXPECT_EQ(mock->calls(mock->settingsPath, "AddConnectionUnsaved").size(), 1);

  const QStringList appLog = test::logLines(folders.get().appSupport);
  EXPECT_EQ(appLog.filter(QStringLiteral("joined ") + scannerSsid).size(), 1)
      << appLog.join('\n').toStdString();
  EXPECT_EQ(appLog.filter("scanner-pass-1").size(), 0);
  EXPECT_EQ(messages.lines().filter("scanner-pass-1").size(), 0);
}

}  // namespace
}  // namespace veyrun
