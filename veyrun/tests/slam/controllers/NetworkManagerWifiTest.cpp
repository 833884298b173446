// The Wi-Fi layer against python3-dbusmock's NetworkManager template on this process's own
// system bus; each test starts and stops its own mock.
#include "slam/controllers/NetworkManagerWifi.h"

#include <functional>
#include <utility>
#include <vector>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "slam/controllers/WifiMockFixture.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;
using test::WifiMockFixture;

// Fourteen characters, inside the accepted passphrase length, and distinctive enough that a search
// of the logged messages for it finds a leaked password and nothing else.
constexpr const char* scannerPassword = "scanner-pass-1";

// A missing key gives an invalid QVariant, whose text is empty, so a profile without the setting
// fails the comparison instead of stopping the test.
QString settingsText(const QVariantMap& section, const char* key) {
  return section.value(key).toString();
}

// The single profile the daemon was asked to add in memory, as it arrived.
QMap<QString, QVariantMap> unsavedProfile(test::NetworkManagerMock& mock) {
  // No call, or more than one, gives an empty map. Lookups in it then yield empty values, so a
  // duplicate profile shows up as failed expectations.
  const QList<QVariantList> added = mock.calls(mock.settingsPath, "AddConnectionUnsaved");
  if (added.size() != 1 || added[0].isEmpty()) return {};
  // The nested map travels as one D-Bus argument, so it has to be demarshalled with its full type
  // before its sections can be read.
  return qdbus_cast<QMap<QString, QVariantMap>>(added[0][0]);
}

using NetworkManagerWifiTest = WifiMockFixture;

TEST_F(NetworkManagerWifiTest, readsTheNameBssidAndAddressOfTheActiveAccessPoint) {
  startMock();
  mock->setActiveAccessPoint(device, scannerAp);
  mock->setIp4Address(device, "192.168.4.23");
  startLayer();
  EXPECT_EQ(await(wifi->currentWifiName()), QString(scannerSsid));
  EXPECT_EQ(await(wifi->currentBssid()), QString(scannerBssid));
  EXPECT_EQ(await(wifi->currentIpv4Address()), QStringLiteral("192.168.4.23"));

  // "/" is how NetworkManager writes "no object" on D-Bus. The test does not take back the IPv4
  // address set above, yet the address must go too: without an active access point all three
  // readings are absent.
  mock->setActiveAccessPoint(device, "/");
  EXPECT_EQ(await(wifi->currentWifiName()), std::nullopt);
  EXPECT_EQ(await(wifi->currentBssid()), std::nullopt);
  EXPECT_EQ(await(wifi->currentIpv4Address()), std::nullopt);
}

// One SSID as raw bytes on the daemon's side and as the text the layer must make of it. The name
// becomes the test's suffix.
struct SsidRow {
  const char* name;
  QByteArray bytes;
  QString shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row type's namespace.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const SsidRow& row, std::ostream* out) {
  *out << row.name;
}

class SsidBytesTest : public WifiMockFixture, public ::testing::WithParamInterface<SsidRow> {};

// Checks the way there and back: bytes to text when reading, text to the same bytes when joining.
// Encoding the text again would not do for the notUtf8 row: its two bad bytes become two
// replacement characters of three UTF-8 bytes each, so 10 bytes would turn into 14.
TEST_P(SsidBytesTest, anSsidIsReadAsTextAndJoinedWithItsExactBytes) {
  const SsidRow& row = GetParam();
  startMock();
  const QString odd = mock->addAccessPoint(device, "odd", row.bytes, "AA:BB:CC:DD:EE:03");
  mock->setActiveAccessPoint(device, odd);
  startLayer();
  EXPECT_EQ(await(wifi->currentWifiName()), row.shown);

  // Joined by the name as read: the daemon gets the access point's own bytes.
  EXPECT_TRUE(await(wifi->joinWpa({.ssid = row.shown, .password = scannerPassword})));
  const auto profile = unsavedProfile(*mock);
  // The "ssid" setting is compared as bytes, while the profile's "id" below is a readable label
  // and takes the decoded text.
  EXPECT_EQ(profile.value("802-11-wireless").value("ssid").toByteArray(), row.bytes);
  EXPECT_EQ(settingsText(profile.value("connection"), "id"), row.shown);
}

// The rows cover multi-byte letters with quotes and blanks, the longest SSID that 802.11 allows (7
// + 10 + 15 = 32 bytes), and bytes that are not UTF-8. The names may hold only letters, digits and
// underscores, as GoogleTest requires of a parameter suffix.
INSTANTIATE_TEST_SUITE_P(
    Rows, SsidBytesTest,
    ::testing::Values(SsidRow{"quotesBlanksAndNonAsciiLetters",
                              QStringLiteral("Café \"Lab\" Ø 5G").toUtf8(),
                              QStringLiteral("Café \"Lab\" Ø 5G")},
                      SsidRow{"thirtyTwoBytes", QByteArray("PELLAR_0123456789ABCDEFGHIJKLMNO"),
                              QStringLiteral("PELLAR_0123456789ABCDEFGHIJKLMNO")},
                      SsidRow{"notUtf8", QByteArray("\xff\xfePELLAR_1", 10),
                              QString(QChar::ReplacementCharacter) + QChar::ReplacementCharacter +
                                  QStringLiteral("PELLAR_1")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkManagerWifiTest, anEmptySsidIsReadAsEmptyAndNeverJoined) {
  startMock();
  const QString hidden = mock->addAccessPoint(device, "hidden", QByteArray(), "AA:BB:CC:DD:EE:04");
  mock->setActiveAccessPoint(device, hidden);
  startLayer();
  // An active access point with an empty SSID gives a present, empty string, unlike the
  // std::nullopt for no access point at all.
  EXPECT_EQ(await(wifi->currentWifiName()), QString());
  // The empty name is refused before the daemon is asked to add anything, even though an access
  // point with that very name is listed.
  EXPECT_FALSE(await(wifi->joinWpa({.ssid = QString(), .password = scannerPassword})));
  EXPECT_EQ(callCount(mock->settingsPath, "AddConnectionUnsaved"), 0);
}

TEST_F(NetworkManagerWifiTest, aJoinReachesTheDaemonAsAnUnsavedWpaProfileAndAnswersTrue) {
  startMock();
  startLayer();
  EXPECT_TRUE(await(wifi->joinWpa({.ssid = scannerSsid, .password = scannerPassword})));

  const auto profile = unsavedProfile(*mock);
  EXPECT_EQ(profile.value("802-11-wireless").value("ssid").toByteArray(), QByteArray(scannerSsid));
  EXPECT_EQ(settingsText(profile.value("802-11-wireless-security"), "key-mgmt"), "wpa-psk");
  EXPECT_EQ(settingsText(profile.value("802-11-wireless-security"), "psk"), scannerPassword);
  EXPECT_EQ(settingsText(profile.value("connection"), "type"), "802-11-wireless");
  // The key must be present, not just read as false: a missing key would also convert to false,
  // while NetworkManager itself takes a missing autoconnect as true.
  ASSERT_TRUE(profile.value("connection").contains("autoconnect"));
  EXPECT_FALSE(profile.value("connection").value("autoconnect").toBool());
  // Nothing is written to the daemon's disk.
  EXPECT_EQ(callCount(mock->settingsPath, "AddConnection"), 0);

  // The three arguments are the profile, the device and the access point. The last two are
  // checked, so the join is bound to the access point that was found and not left for the daemon
  // to choose.
  const QList<QVariantList> activations = mock->calls(mock->managerPath, "ActivateConnection");
  ASSERT_EQ(activations.size(), 1);
  ASSERT_EQ(activations[0].size(), 3);
  EXPECT_EQ(qvariant_cast<QDBusObjectPath>(activations[0][1]).path(), device);
  EXPECT_EQ(qvariant_cast<QDBusObjectPath>(activations[0][2]).path(), scannerAp);
  // After a successful join the profile stays with the daemon; a failed one must leave none.
  EXPECT_EQ(mock->profiles().size(), 1);

  // The daemon's record holds the key; the app's messages never do.
  EXPECT_EQ(messages.lines().filter(scannerPassword).size(), 0)
      << messages.lines().join('\n').toStdString();
  // Shows that messages were captured at all. Without this, the zero matches for the password
  // would also hold for an empty log.
  EXPECT_GE(messages.lines().filter(scannerSsid).size(), 1);
}

// One password and whether a join with it may go ahead. A refused one must leave no trace at the
// daemon.
struct PasswordRow {
  const char* name;
  QString password;
  bool joins;
};

void PrintTo(const PasswordRow& row, std::ostream* out) {
  *out << row.name;
}

class PasswordTest : public WifiMockFixture, public ::testing::WithParamInterface<PasswordRow> {};

// The listed scanner network is the same in each row, so the password alone decides the result.
TEST_P(PasswordTest, onlyAWpaPassphraseIsSentToTheDaemon) {
  const PasswordRow& row = GetParam();
  startMock();
  startLayer();
  EXPECT_EQ(await(wifi->joinWpa({.ssid = scannerSsid, .password = row.password})), row.joins);
  EXPECT_EQ(callCount(mock->settingsPath, "AddConnectionUnsaved"), row.joins ? 1 : 0);
  // An empty search text matches every line, so for the empty password this count would say
  // nothing about a leak.
  if (!row.password.isEmpty()) {
    EXPECT_EQ(messages.lines().filter(row.password).size(), 0);
  }
  // A refusal is logged once and names the reason without quoting the password.
  if (!row.joins) {
    EXPECT_EQ(messages.lines().filter("not a WPA passphrase").size(), 1);
  }
}

// Both edges of the 8 to 63 character range, each with its neighbour outside: 7 fails, 8 joins, 63
// joins, 64 fails. The letter k is no hex digit, so the 64-character row cannot pass for a raw key
// either.
INSTANTIATE_TEST_SUITE_P(
    Rows, PasswordTest,
    ::testing::Values(PasswordRow{"empty", QString(), false},
                      PasswordRow{"sevenCharacters", "pass-12", false},
                      PasswordRow{"eightCharacters", "pass-123", true},
                      PasswordRow{"sixtyThreeCharacters", QString(63, 'k'), true},
                      PasswordRow{"sixtyFourCharacters", QString(64, 'k'), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkManagerWifiTest, aJoinThatNeverActivatesAnswersFalseAtItsTimeOutAndLeavesNoProfile) {
  startMock();
  mock->neverActivate();
  startLayer();
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(
      await(wifi->joinWpa({.ssid = scannerSsid, .password = scannerPassword, .timeout = 1500ms})));
  // The lower bound shows that the false comes from waiting out the whole time-out and not from an
  // early refusal.
  EXPECT_GE(clock.elapsed(), 1500);
  EXPECT_EQ(callCount(mock->managerPath, "ActivateConnection"), 1);
  // Giving up takes two steps at the daemon: the pending activation is withdrawn and the added
  // profile is removed.
  EXPECT_EQ(callCount(mock->managerPath, "DeactivateConnection"), 1);
  EXPECT_TRUE(mock->profiles().isEmpty());
  EXPECT_EQ(messages.lines().filter(scannerPassword).size(), 0);
}

TEST_F(NetworkManagerWifiTest, aNetworkNotListedIsScannedForAndJoinedOnceItAppears) {
  startMock();
  startLayer();
  const auto joined = startJoin({.ssid = "PELLAR_77777", .password = scannerPassword});
  // The scan request proves that the layer has looked through the list and not found the network.
  // Adding the access point before this moment would test the plain join instead.
  ASSERT_TRUE(waitUntil([&] { return callCount(device, "RequestScan") == 1; }));
  EXPECT_FALSE(joined->has_value());
  const QString late = mock->addAccessPoint(device, "late", "PELLAR_77777", "AA:BB:CC:DD:EE:05");
  ASSERT_TRUE(waitUntil([&] { return joined->has_value(); }, test::longWait));
  // The first star reaches the shared optional, the second its answer, which is there only once
  // the join has ended.
  EXPECT_TRUE(**joined);
  const QList<QVariantList> activations = mock->calls(mock->managerPath, "ActivateConnection");
  ASSERT_EQ(activations.size(), 1);
  // value(2) gives an invalid variant when the argument is missing, so a short call fails the
  // comparison instead of reading past the list's end.
  EXPECT_EQ(qvariant_cast<QDBusObjectPath>(activations[0].value(2)).path(), late);
}

TEST_F(NetworkManagerWifiTest, aNetworkThatNeverAppearsIsNotJoined) {
  startMock();
  startLayer();
  EXPECT_FALSE(await(
      wifi->joinWpa({.ssid = "PELLAR_77777", .password = scannerPassword, .timeout = 1500ms})));
  // A profile is added only once the network has been seen, so a search that finds nothing has
  // nothing to clean up.
  EXPECT_EQ(callCount(mock->settingsPath, "AddConnectionUnsaved"), 0);
  EXPECT_TRUE(mock->profiles().isEmpty());
}

TEST_F(NetworkManagerWifiTest, aSecondJoinWaitsForTheFirstAndNeverTwoProfilesAreHeld) {
  startMock();
  mock->neverActivate();
  startLayer();
  const auto first =
      startJoin({.ssid = scannerSsid, .password = scannerPassword, .timeout = 1500ms});
  // The first join must have reached the daemon before activation is restored; otherwise it could
  // succeed and the second would have nothing to wait for.
  ASSERT_TRUE(waitUntil([&] { return callCount(mock->managerPath, "ActivateConnection") == 1; }));
  mock->restoreActivation();
  const auto second = startJoin({.ssid = "HomeNet", .password = "home-pass-1"});
  int mostProfiles = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        // Sampled on each poll while both joins run, so an overlap of the two profiles raises the
        // peak to 2.
        mostProfiles = std::max(mostProfiles, static_cast<int>(mock->profiles().size()));
        if (!first->has_value()) {
          // As long as the first join is unanswered, the one recorded request is its own: the
          // second must not have added its profile yet.
          EXPECT_EQ(callCount(mock->settingsPath, "AddConnectionUnsaved"), 1);
        }
        return second->has_value();
      },
      test::longWait));
  // The optionals are compared as a whole: an unanswered join equals neither true nor false and
  // would fail here too.
  EXPECT_EQ(*first, false);
  EXPECT_EQ(*second, true);
  EXPECT_EQ(mostProfiles, 1);
  EXPECT_EQ(callCount(mock->settingsPath, "AddConnectionUnsaved"), 2);

  // A later join replaces the profile of the one before.
  EXPECT_TRUE(await(wifi->joinWpa({.ssid = scannerSsid, .password = scannerPassword})));
  // The third join in this test, and still one profile: the HomeNet one had to go.
  EXPECT_EQ(mock->profiles().size(), 1);
}

TEST_F(NetworkManagerWifiTest, theDaemonLeavingMidJoinEndsTheJoinAndItsReturnIsNoticed) {
  startMock();
  mock->neverActivate();
  startLayer();
  const auto joined = startJoin({.ssid = scannerSsid, .password = scannerPassword});
  // The daemon must be stopped while the activation is pending. Stopping it earlier would only
  // show a join that never got started.
  ASSERT_TRUE(waitUntil([&] { return callCount(mock->managerPath, "ActivateConnection") == 1; }));
  QElapsedTimer clock;
  clock.start();
  mock->stop();
  // Well within the join's 10 s.
  ASSERT_TRUE(waitUntil([&] { return joined->has_value(); }, test::longWait));
  EXPECT_FALSE(**joined);
  EXPECT_EQ(await(wifi->currentWifiName()), std::nullopt);
  EXPECT_EQ(messages.lines().filter("NetworkManager left").size(), 1);

  // Created after the departure has been handled, so the notices counted from here belong to the
  // daemon's return.
  QSignalSpy notices(&wifi->notice(), &WifiNotice::changed);
  startMock();
  mock->setActiveAccessPoint(device, homeAp);
  ASSERT_TRUE(waitUntil([&] { return notices.count() >= 1; }));
  EXPECT_EQ(await(wifi->currentWifiName()), QStringLiteral("HomeNet"));
  // The new daemon starts without profiles and must stay so: the join that was cut off is not
  // taken up again.
  EXPECT_TRUE(mock->profiles().isEmpty());
}

TEST_F(NetworkManagerWifiTest, wifiSwitchedOffIsSwitchedOn) {
  // The JSON presets the mock's properties, so the radio is already off when the layer makes its
  // first reading.
  startMock(R"({"WirelessEnabled": false})");
  startLayer();
  EXPECT_FALSE(await(wifi->isWifiEnabled()));
  EXPECT_TRUE(await(wifi->enableWifi()));
  // Read from the daemon itself, so the layer's own answers are not the only evidence that the
  // switch happened.
  EXPECT_TRUE(mock->wirelessEnabled());
  EXPECT_TRUE(await(wifi->isWifiEnabled()));
}

TEST_F(NetworkManagerWifiTest, eachConnectivityChangeIsNoticedOnce) {
  startMock();
  startLayer();
  QSignalSpy notices(&wifi->notice(), &WifiNotice::changed);
  // Connectivity alone; the manager's state, which the daemon announces twice (its signal and
  // the property's change); the Wi-Fi device's state; the same connectivity again, no change.
  const std::vector<std::pair<std::function<void()>, int>> steps{
      {[&] { mock->setConnectivity(3); }, 1},
      {[&] { mock->setGlobalState(50); }, 2},
      {[&] { mock->setDeviceDisconnected(device); }, 3},
      {[&] { mock->setConnectivity(3); }, 3},
      {[&] { mock->setConnectivity(4); }, 4},
  };
  // The totals run on across the steps and are not counts per step. If the double announcement in
  // the second step were passed on twice, the count would be 3 instead of 2.
  for (const auto& [play, total] : steps) {
    play();
    // Waits for stragglers before counting. An exact count taken at once could miss a surplus
    // notice.
    settle();
    EXPECT_EQ(notices.count(), total);
  }
}

TEST_F(NetworkManagerWifiTest, withoutNetworkManagerThereIsNoWifiUntilItAppears) {
  startLayer();
  QSignalSpy notices(&wifi->notice(), &WifiNotice::changed);
  EXPECT_EQ(await(wifi->currentWifiName()), std::nullopt);
  EXPECT_EQ(await(wifi->currentBssid()), std::nullopt);
  EXPECT_EQ(await(wifi->currentIpv4Address()), std::nullopt);
  EXPECT_FALSE(await(wifi->isWifiEnabled()));
  EXPECT_FALSE(await(wifi->enableWifi()));
  EXPECT_FALSE(await(wifi->joinWpa({.ssid = scannerSsid, .password = scannerPassword})));
  EXPECT_EQ(notices.count(), 0);
  // Six calls have found no daemon by now, but its absence is logged once, not per call.
  EXPECT_EQ(messages.lines().filter("no Wi-Fi").size(), 1)
      << messages.lines().join('\n').toStdString();

  startMock();
  mock->setActiveAccessPoint(device, scannerAp);
  // The layer was never restarted: the notice shows that it picked up the daemon's arrival by
  // itself.
  ASSERT_TRUE(waitUntil([&] { return notices.count() >= 1; }));
  EXPECT_EQ(await(wifi->currentWifiName()), QString(scannerSsid));
  ASSERT_TRUE(waitUntil([&] { return !messages.lines().filter("Wi-Fi through").isEmpty(); }));
}

TEST_F(NetworkManagerWifiTest, withoutAWifiDeviceThereIsNoWifi) {
  // Built directly and not through startMock, so the daemon runs but has no Wi-Fi device. An empty
  // whyNot() means the mock is up.
  mock = std::make_unique<test::NetworkManagerMock>(test::WifiBusEnvironment::bus());
  ASSERT_TRUE(mock->whyNot().isEmpty()) << mock->whyNot().toStdString();
  startLayer();
  EXPECT_EQ(await(wifi->currentWifiName()), std::nullopt);
  EXPECT_FALSE(await(wifi->isWifiEnabled()));
  EXPECT_FALSE(await(wifi->enableWifi()));
  EXPECT_FALSE(await(wifi->joinWpa({.ssid = scannerSsid, .password = scannerPassword})));
  EXPECT_EQ(messages.lines().filter("manages no Wi-Fi device").size(), 1);
  EXPECT_EQ(callCount(mock->settingsPath, "AddConnectionUnsaved"), 0);
}

// A daemon that leaves the type of a listed device unanswered (here: a device object without
// the property) has not said it manages no Wi-Fi: the layer asks again and finds the Wi-Fi
// device once there is one.
TEST_F(NetworkManagerWifiTest, aDeviceTheDaemonDoesNotAnswerForIsAskedAgainNotTakenForNoWifi) {
  mock = std::make_unique<test::NetworkManagerMock>(test::WifiBusEnvironment::bus());
  ASSERT_TRUE(mock->whyNot().isEmpty()) << mock->whyNot().toStdString();
  mock->mock(
      test::NetworkManagerMock::mainPath, "AddObject",
      {"/org/freedesktop/NetworkManager/Devices/ghost", test::NetworkManagerMock::deviceInterface,
       QVariantMap{}, QVariant::fromValue(QList<test::MockMethod>{})});
  // Checks that the mock accepted the ghost device; if it had not, the layer would face a daemon
  // without devices, which is a different case.
  ASSERT_TRUE(mock->failures.isEmpty()) << mock->failures.join('\n').toStdString();
  startLayer();
  EXPECT_EQ(messages.lines().filter("asking again").size(), 1)
      << messages.lines().join('\n').toStdString();

  // The real device arrives after the unanswered question, so only a layer that is still asking
  // can find it.
  device = mock->addWifiDevice();
  ASSERT_TRUE(waitUntil([&] { return !messages.lines().filter("Wi-Fi through").isEmpty(); },
                        test::longWait))
      << messages.lines().join('\n').toStdString();
  // The final verdict must not appear even for a while, since the daemon never gave that answer.
  EXPECT_EQ(messages.lines().filter("manages no Wi-Fi device").size(), 0);
}

}  // namespace
}  // namespace veyrun
