// Opening a scanner from its device entry, in the world of DeviceEntryFixture.
#include "ui/home/SlamItemController.h"

#include "DeviceEntryFixture.h"
#include "slam/service/AvahiDnsSdBrowser.h"
#include "slam/service/PrivateAvahi.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::otherSerial;
using test::waitUntil;

// Adds nothing to the fixture; the separate name keeps these tests apart from the Avahi ones. In
// both classes the device `other` is served by the emulator `second`, and the device `first` by
// `emulator`, so request counts on the two tell which scanner was talked to.
class SlamItemControllerTest : public test::DeviceEntryFixture {};
// Tests that start an avahi-daemon, whose pid file is machine-wide: never run at once.
class SlamItemAvahiTest : public test::DeviceEntryFixture {};

TEST_F(SlamItemControllerTest, anIdleConnectedScannerIsCheckedAndOpensOnTheWorkPage) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  SlamItemController& item = itemOf(other);
  // Both counts are taken after the connect and before the press: the paths collected later then
  // hold nothing from the connecting, and the first scanner's count can be compared for equality.
  const std::size_t before = second.requests().size();
  const std::size_t firstBefore = emulator.requests().size();
  item.press();
  ASSERT_TRUE(waitUntil([&] { return !pushes.empty(); }, test::longWait));
  ASSERT_TRUE(released(item));
  const QStringList asked = pathsOf(second, before);
  EXPECT_TRUE(asked.contains("/slam/get_work_status")) << asked.join(' ').toStdString();
  EXPECT_TRUE(asked.contains("/slam/get_error_status")) << asked.join(' ').toStdString();
  // The last error query has to follow the last work query. A path that was not asked gives -1
  // here, which alone could satisfy the comparison, so the two contains() checks above are needed
  // as well.
  EXPECT_EQ(
      asked.lastIndexOf("/slam/get_error_status") > asked.lastIndexOf("/slam/get_work_status"),
      true);
  // The other scanner was never asked.
  EXPECT_EQ(emulator.requests().size(), firstBefore);
  ASSERT_EQ(pushes.size(), 1u);
  EXPECT_EQ(pushes[0].name, "/slam");
  EXPECT_EQ(pushes[0].argument, other.get());
  EXPECT_EQ(repository->currentDevice(), other);
  EXPECT_TRUE(toasts.shown.isEmpty()) << toasts.shown.join('|').toStdString();
  EXPECT_TRUE(appLog().join('\n').contains(QString::fromLatin1(otherSerial) + " 连接设备成功"));
  // The open names serials only: no log carries the access point's password.
  EXPECT_FALSE(appLog().join('\n').contains("wifi-secret"));
  EXPECT_FALSE(deviceLog().join('\n').contains("wifi-secret"));
}

// The release is measured on the manual clock, so no real half minute passes: after 29 s the entry
// is still checking, and one second more reaches 30 s and frees it without a push or a current
// device.
TEST_F(SlamItemControllerTest, aSilentScannerReleasesTheEntryAfterThirtySecondsAndOpensNothing) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  emulator::ScriptedReply silent;
  silent.action = emulator::ScriptedReply::Action::silent;
  silent.sticky = true;
  second.script().add("/slam/get_version", silent);
  second.script().add("/slam/get_work_status", silent);
  SlamItemController& item = itemOf(other);
  item.press();
  // The clock may move only once the check is under way. Advanced earlier, the 29 s could pass
  // before the guard is started, and the limit would then fall later than the test expects.
  ASSERT_TRUE(
      waitUntil([&] { return !second.requestsTo("/slam/get_version").empty(); }, test::longWait));
  EXPECT_TRUE(item.isChecking());
  clock.advance(29s);
  EXPECT_TRUE(item.isChecking());
  clock.advance(1s);
  EXPECT_FALSE(item.isChecking());
  EXPECT_TRUE(pushes.empty());
  EXPECT_EQ(repository->currentDevice(), nullptr);
}

// The presses share one throttle that runs on the manual clock. The first press is at 0 ms and the
// neighbour's at 200 ms, which is too soon although it is another entry. The later attempt on the
// pressed entry comes at 600 ms and is refused for a different reason, the check still in flight,
// which the slow version reply keeps open.
TEST_F(SlamItemControllerTest, oneThrottleForAllEntriesAndNoSecondAttemptWhileChecking) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  emulator::ScriptedReply slow;
  slow.delay = 400ms;
  slow.sticky = true;
  second.script().add("/slam/get_version", slow);
  SlamItemController& pressed = itemOf(other);
  SlamItemController& neighbour = itemOf(first);
  pressed.press();
  clock.advance(200ms);
  neighbour.press();
  ASSERT_TRUE(waitUntil([&] { return pressed.isChecking(); }));
  // A press that is dropped gives no event to wait for, so the event loop runs for 50 ms to let a
  // wrongly started check show itself.
  QTest::qWait(50);
  EXPECT_FALSE(neighbour.isChecking());
  // The pressed entry ignores itself while checking, even past the throttle.
  clock.advance(400ms);
  // Calls the opening directly instead of going through press(), so only the entry's own checking
  // state can turn the attempt away.
  pressed.openDevice();
  ASSERT_TRUE(waitUntil([&] { return !pushes.empty(); }, test::longWait));
  ASSERT_TRUE(released(pressed));
  EXPECT_EQ(pushes.size(), 1u);
  EXPECT_TRUE(appLog().join('\n').contains("校验设备状态中，忽略本次。"));
  // The first scanner got no work query, which confirms that the neighbour's press started no
  // checks at all.
  EXPECT_TRUE(emulator.requestsTo("/slam/get_work_status").empty());
}

// Each row connects a healthy scanner, then breaks one thing and presses. The toast must name the
// step that failed, the entry must be free again, and no device may become current.
TEST_F(SlamItemControllerTest, aFailedCheckShowsItsToastAndOpensNothing) {
  struct Case {
    const char* name;
    std::function<void(emulator::ScannerEmulator&, SlamDevice&)> script;
    QString toast;
  };
  const std::vector<Case> cases{
      {"serial null and unreadable",
       [](emulator::ScannerEmulator& peer, SlamDevice& device) {
         // The text "null" goes into both the device object and the scanner's own state, so
         // neither the stored serial nor a fresh read yields a usable one.
         device.sn = QStringLiteral("null");
         peer.state().serial = QStringLiteral("null");
       },
       "Failed to get device serial number"},
      {"clock not readable",
       [](emulator::ScannerEmulator& peer, SlamDevice&) {
         // The scanner does answer, with a refusal that carries no data. The manual clock stands
         // still during the wait below, so the toast has to come from this reply and not from the
         // entry's time limit.
         auto refused = emulator::ScriptedReply::withEnvelope(
             {{"status", 1}, {"message", "busy"}, {"data", QJsonValue()}});
         refused.sticky = true;
         peer.script().add("/slam/get_sys_time", refused);
       },
       "System: Synchronizing time"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
    // Runs after the connect, because the scripted fault is meant for the checks and must not
    // disturb the connecting.
    row.script(second, *other);
    toasts.shown.clear();
    pushes.clear();
    SlamItemController& item = itemOf(other);
    // The throttle outlives the row. Without this second on the manual clock, the next row's press
    // would count as a repeat of the previous one and be dropped.
    clock.advance(1s);
    item.press();
    ASSERT_TRUE(waitUntil([&] { return toasts.shown.contains(row.toast); }, test::longWait))
        << toasts.shown.join('|').toStdString();
    EXPECT_TRUE(released(item));
    EXPECT_TRUE(pushes.empty());
    EXPECT_EQ(repository->currentDevice(), nullptr);
    // The emulator is shared by the rows, so its replies and serial are put back; otherwise the
    // next row would meet a scanner that still reports "null".
    second.script().clearAll();
    second.state().serial = QString::fromLatin1(otherSerial);
  }
}

TEST_F(SlamItemControllerTest, aLinkThatDropsDuringTheChecksShowsOneConnectionDialog) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  // From the first request of the checks on, the repository sees the link down whatever the
  // answers say.
  bool dropping = false;
  // Only the first version request of a press trips the drop; `dropping` then keeps later requests
  // from setting the state again.
  QObject::connect(&second, &emulator::ScannerEmulator::requestReceived, &second,
                   [&](const emulator::HttpRequest& request) {
                     if (request.path() != "/slam/get_version" || dropping) return;
                     dropping = true;
                     other->setConnectState(SlamConnectErrorState::disconnected);
                   });
  // An answer that still arrives may mark the device connected, and this handler turns it back at
  // once. Setting the state inside its own signal does not loop, since the nested signal carries
  // `disconnected` and fails the condition.
  QObject::connect(other.get(), &SlamDevice::connectStateChanged, other.get(),
                   [&](SlamConnectErrorState state) {
                     if (dropping && state == SlamConnectErrorState::connected) {
                       other->setConnectState(SlamConnectErrorState::disconnected);
                     }
                   });
  SlamItemController& item = itemOf(other);
  for (int press = 0; press < 2; ++press) {
    clock.advance(1s);
    // Has to be cleared before the state is set to connected: while it is true, the handler above
    // would undo that at once and the press would start from a link that is already down.
    dropping = false;
    other->setConnectState(SlamConnectErrorState::connected);
    item.press();
    // The check must be seen running first; an entry that has not started yet also looks released,
    // and the next wait would then prove nothing.
    ASSERT_TRUE(waitUntil([&] { return item.isChecking(); }));
    ASSERT_TRUE(released(item));
  }
  // Two presses fail the same way, yet the dialog was shown once and one dialog is open: the
  // second failure must not stack another on top.
  ASSERT_EQ(layer.shown.size(), 1u);
  EXPECT_EQ(layer.shown[0].first, "Connection Failed");
  EXPECT_EQ(layer.shown[0].second,
            "Failed to get current state of the device, please try again later");
  EXPECT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(pushes.empty());
}

// The device is never connected in this test. Its working state alone takes it to the work page,
// with the toast about the missing connection still shown and without the clock query that an idle
// scanner's checks include.
TEST_F(SlamItemControllerTest, aWorkingScannerOpensAtOnceEvenUnconnected) {
  other->state = DeviceState::Working;
  SlamItemController& item = itemOf(other);
  item.press();
  ASSERT_TRUE(waitUntil([&] { return !pushes.empty(); }, test::longWait));
  ASSERT_TRUE(released(item));
  EXPECT_EQ(pushes[0].argument, other.get());
  EXPECT_TRUE(toasts.shown.contains("No connected device"));
  EXPECT_EQ(repository->currentDevice(), other);
  EXPECT_TRUE(second.requestsTo("/slam/get_sys_time").empty());
}

TEST_F(SlamItemControllerTest, anUnconnectedScannerIsJoinedByModelAndOpensNothing) {
  SlamItemController& item = itemOf(other);
  item.press();
  ASSERT_TRUE(waitUntil([&] { return !wifi.joins.empty(); }, test::longWait));
  ASSERT_TRUE(released(item));
  EXPECT_EQ(wifi.joins[0].ssid, "PELLAR_0090");
  EXPECT_TRUE(pushes.empty());
  EXPECT_TRUE(toasts.shown.isEmpty());
  // No log line carries the access point's password.
  EXPECT_FALSE(appLog().join('\n').contains("wifi-secret"));
}

// With permissionAndService both answers must be yes; with permissionOnly the service is not
// considered, so the fourth row opens although the service is off.
TEST_F(SlamItemControllerTest, theLocationGateRefusesOrLetsThrough) {
  struct Case {
    const char* name;
    SlamItemLocationGate gate;
    bool granted;
    bool serviceOn;
    bool opens;
  };
  const std::vector<Case> cases{
      {"permission refused", SlamItemLocationGate::permissionAndService, false, true, false},
      {"service off", SlamItemLocationGate::permissionAndService, true, false, false},
      {"both", SlamItemLocationGate::permissionAndService, true, true, true},
      {"desktop without a position source", SlamItemLocationGate::permissionOnly, true, false,
       true},
      {"desktop, permission refused", SlamItemLocationGate::permissionOnly, false, false, false},
  };
  // A working scanner opens without a connection, which leaves the location gate as the one thing
  // that differs between the rows.
  other->state = DeviceState::Working;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    gate = row.gate;
    platform.granted = row.granted;
    platform.serviceOn = row.serviceOn;
    pushes.clear();
    clock.advance(1s);
    SlamItemController& item = itemOf(other);
    item.press();
    if (row.opens) {
      EXPECT_TRUE(waitUntil([&] { return !pushes.empty(); }, test::longWait));
      EXPECT_TRUE(released(item));
    } else {
      // A refused press leaves nothing to wait for, so the loop runs for 100 ms before the absence
      // of a check and of a push is judged.
      QTest::qWait(100);
      EXPECT_FALSE(item.isChecking());
      EXPECT_TRUE(pushes.empty());
    }
  }
}

// The failed calibration download is reported but does not end the attempt: the toast, the query
// to the cloud and the join that follows are all expected from one press.
TEST_F(SlamItemControllerTest, offTheScannersWifiARefusedCalibrationShowsItsToastAndGoesOn) {
  calibration = std::make_unique<CalibrationHelper>(CalibrationHelperDeps{
      .preferences = prefs,
      .cloud = cloud,
      .deviceTypeOf = [](const QString&) { return SlamDeviceType::pellar; },
      .documents = folders.get().documents,
  });
  SlamItemController& item = itemOf(other);
  item.press();
  ASSERT_TRUE(waitUntil(
      [&] {
        return toasts.shown.contains("Calibration file failed to download, please try again later");
      },
      test::longWait));
  ASSERT_TRUE(released(item));
  EXPECT_TRUE(cloud.asked.contains(calibUpgradePath));
  // The attempt went on: the unconnected scanner's access point was joined.
  EXPECT_EQ(wifi.joins.size(), 1u);
}

TEST_F(SlamItemControllerTest, reachableFollowsTheWifiNameAndDiscovery) {
  SlamItemController& item = itemOf(other);
  EXPECT_FALSE(item.isReachable());
  // Quotes, blanks and letter case must not matter: the reported `" pellar_0090 "` still matches
  // the device's PELLAR_0090.
  wifi.current = QStringLiteral("\" pellar_0090 \"");
  await(connection->handleNetState(NetState::Wifi));
  ASSERT_TRUE(waitUntil([&] { return item.isReachable(); }));
  EXPECT_TRUE(item.isLinked());
  wifi.current = QStringLiteral("Office");
  await(connection->handleNetState(NetState::Wifi));
  ASSERT_TRUE(waitUntil([&] { return !item.isReachable(); }));
  // Discovery lists the serial: reachable again.
  manager->init();
  // The Wi-Fi name is still Office, so the discovered serial is the one thing that can make the
  // entry reachable again.
  emit browser.serviceFound(DiscoveredService{.name = QString::fromLatin1(otherSerial),
                                              .type = QStringLiteral("_slam._tcp"),
                                              .port = second.port(),
                                              .txt = {QByteArrayLiteral("ips=127.0.0.2")}});
  ASSERT_TRUE(waitUntil([&] { return item.isReachable(); }, test::longWait));
}

// The given name wins over the access point's name, and with neither of them the text is empty
// rather than a placeholder.
TEST_F(SlamItemControllerTest, theEntryShowsNameSerialAndPicture) {
  SlamItemController& item = itemOf(other);
  EXPECT_EQ(item.nameText(), "PELLAR_0090");
  other->name = QStringLiteral("Lab scanner");
  EXPECT_EQ(item.nameText(), "Lab scanner");
  EXPECT_EQ(item.idText(), QStringLiteral("ID：") + otherSerial);
  EXPECT_EQ(item.picture(), "images/pellar.webp");
  other->name.reset();
  other->ssid.reset();
  EXPECT_EQ(item.nameText(), "");
}

// The attempt must not depend on the entry that began it: the entry is destroyed in the middle of
// the check, and the push and the current device still have to follow.
TEST_F(SlamItemControllerTest, aClosedEntrysAttemptStillOpensTheWorkPage) {
  ASSERT_NO_FATAL_FAILURE(connectDevice(*other));
  emulator::ScriptedReply slow;
  slow.delay = 300ms;
  second.script().add("/slam/get_version", slow);
  // Owned by the test instead of coming from itemOf(), so that it can be destroyed while its check
  // runs; onInit() is therefore called by hand.
  auto item = std::make_unique<SlamItemController>(deps(), other);
  item->onInit();
  item->press();
  ASSERT_TRUE(waitUntil([&] { return item->isChecking(); }));
  item.reset();
  ASSERT_TRUE(waitUntil([&] { return !pushes.empty(); }, test::longWait));
  EXPECT_EQ(repository->currentDevice(), other);
  // Its guard went with it.
  clock.advance(31s);
}

TEST_F(SlamItemAvahiTest, aScannerAnnouncedOnTheLocalNetworkIsReachable) {
  // The only test of this process that uses D-Bus: the bus can live with the test.
  const test::PrivateBus bus;
  // Declared after the bus it runs on, and so destroyed before it.
  test::PrivateAvahi avahi(bus);
  // A machine without a usable daemon skips the test instead of failing it.
  if (!avahi.whyNot().isEmpty()) {
    GTEST_SKIP() << "no private avahi-daemon: " << avahi.whyNot().toStdString();
  }
  AvahiDnsSdBrowser browsing;
  // These timers are not advanced here, so the entry's disappearance at the end comes from the
  // withdrawn announcement and not from a discovery timer running out.
  test::ManualTimerSource discoveryTimers;
  // A manager of its own, on the real Avahi browser, takes the place of the fixture's manager,
  // which listens to a browser the tests drive by hand.
  SlamDeviceManager discovery(
      browsing, ports, http,
      [](const QString& host, int port) { return std::make_unique<SlamRpc>(host, port); },
      discoveryTimers, managerSettings);
  SlamItemController item(
      SlamItemDeps{
          .connection = *connection,
          .discovery = discovery,
          .repository = *repository,
          .throttle = throttle,
          .timers = clock,
          .location = location,
          .gate = gate,
          .toasts = toasts,
          .dialogs = dialogs,
          .pushRoute = {},
          .calibration = {},
      },
      other);
  // Nothing answers at the stored address: the repository's periodic checks, which run every
  // 3 s however long the announcement takes, never connect the scanner; only the
  // announcement makes it reachable.
  other->setIp(QStringLiteral("127.0.0.3"));
  item.onInit();
  QProcess& publisher =
      avahi.publish(QString::fromLatin1(otherSerial), second.port(), {"ips=127.0.0.2"});
  discovery.init();
  ASSERT_TRUE(waitUntil([&] { return item.isReachable(); }, test::longWait));
  EXPECT_TRUE(item.isLinked());
  // Linked and connected are separate: being announced is enough for the first, while the second
  // needs a scanner that has answered the repository.
  EXPECT_FALSE(item.isConnected());
  avahi.unpublish(publisher);
  EXPECT_TRUE(waitUntil([&] { return !item.isReachable(); }, test::longWait));
}

}  // namespace
}  // namespace veyrun
