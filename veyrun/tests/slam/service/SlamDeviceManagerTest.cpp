/*
 * Drives a SlamDeviceManager with found and lost events from a fake browser, while its HTTP probes
 * and links run for real against scanner emulators on loopback addresses. An announcement carries
 * candidate addresses; the manager asks them for their serial number, and a confirmed host then
 * appears in the posted device lists. The manager's own timers run on a manual clock, so the probe
 * limit and the browse renewal pass only when a test advances it, while network waits poll in real
 * time. Separate suites check the TXT parsing alone and the whole path over a private Avahi
 * daemon.
 */
#include "slam/service/SlamDeviceManager.h"

#include <memory>
#include <optional>
#include <vector>

#include <QHostAddress>
#include <QStringList>
#include <QUuid>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ScannerEmulator.h"
#include "slam/service/AvahiDnsSdBrowser.h"
#include "slam/service/LoopbackOnly.h"
#include "slam/service/PrivateAvahi.h"
#include "slam/service/SlamServiceTxt.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using emulator::EmulatorConfig;
using emulator::ScannerEmulator;
using test::waitUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Plays the DNS-SD daemon: the test chooses every event and its TXT bytes.
class FakeBrowser final : public ServiceBrowser {
 public:
  Result<void, BrowseError> browse(const QString& type) override {
    browsedTypes.append(type);
    // Counted before the daemonDown check, so a browse that fails is still seen as an attempt; the
    // renewal test relies on this.
    ++browsing;
    if (daemonDown) return failure(BrowseError::DaemonUnavailable);
    return {};
  }
  void stop() override { ++stops; }

  // Emits straight from the caller, so what the manager does at once has happened when this
  // returns; only the probes need waiting for.
  void found(const QString& name, quint16 port, QList<QByteArray> txt) {
    emit serviceFound({name, "_slam._tcp", port, std::move(txt)});
  }
  // Carries port 0 and no TXT, so the manager has just the name to find the device by.
  void lost(const QString& name) { emit serviceLost({name, "_slam._tcp", 0, {}}); }

  QStringList browsedTypes;
  int browsing = 0;
  int stops = 0;
  bool daemonDown = false;
};

class FakePorts final : public HttpPortRegistrar {
 public:
  Result<void, PortRegistrationError> registerPort(quint16 port) override {
    // Recorded before the failure check: a refused port is the last entry of the list, which shows
    // where the manager gave up.
    registered.push_back(port);
    if (port == failing) return failure(PortRegistrationError::BindFailed, "in use");
    return {};
  }
  std::vector<quint16> registered;
  // The default 0 matches none of the app's ports, so by default each registration succeeds.
  quint16 failing = 0;
};

struct TxtRow {
  const char* name;
  QList<QByteArray> txt;
  QStringList expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failures instead
// of its raw bytes.
void PrintTo(const TxtRow& row, std::ostream* out) {
  *out << row.name;
}

class SlamServiceTxtTest : public ::testing::TestWithParam<TxtRow> {};

TEST_P(SlamServiceTxtTest, keepsOnlyAddressesThatParse) {
  EXPECT_EQ(SlamServiceTxt::candidateAddresses(GetParam().txt), GetParam().expected);
}

// An entry that is not a whole IP address is dropped without spoiling its neighbours: "nonAscii"
// loses two parts and keeps 127.0.0.3. Brackets come off before duplicates are compared, so
// "[::1],::1" gives one "::1". The key matches in either case, and a second ips entry is ignored.
INSTANTIATE_TEST_SUITE_P(
    Candidates, SlamServiceTxtTest,
    ::testing::Values(
        TxtRow{"two", {"ips=192.168.1.7,127.0.0.2"}, {"192.168.1.7", "127.0.0.2"}},
        TxtRow{"noTxt", {}, {}}, TxtRow{"noIpsEntry", {"flag", "note=x"}, {}},
        TxtRow{"keyWithoutValue", {"ips"}, {}}, TxtRow{"empty", {"ips="}, {}},
        TxtRow{"blanks", {"ips= 127.0.0.1 , ,10.0.0.2 "}, {"127.0.0.1", "10.0.0.2"}},
        TxtRow{"fiveParts", {"ips=1.2.3.4.5"}, {}},
        TxtRow{"hostName", {"ips=scanner.local,localhost"}, {}},
        TxtRow{"ipv6BareAndBracketed", {"ips=::1,[fe80::2]"}, {"::1", "fe80::2"}},
        TxtRow{"nonAscii", {"ips=127.0.0.\xc3\xa9,\xff\xfe,127.0.0.3"}, {"127.0.0.3"}},
        TxtRow{"repeats", {"ips=127.0.0.1,127.0.0.1,[::1],::1"}, {"127.0.0.1", "::1"}},
        TxtRow{"keyCase", {"IPS=127.0.0.4"}, {"127.0.0.4"}},
        TxtRow{"firstEntryCounts", {"ips=127.0.0.5", "ips=127.0.0.6"}, {"127.0.0.5"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlamServiceTxtManyTest, keepsDozensOfCandidates) {
  QByteArray ips = "ips=";
  for (int i = 1; i <= 40; ++i) ips += "127.0.1." + QByteArray::number(i) + ",";
  EXPECT_EQ(SlamServiceTxt::candidateAddresses({ips}).size(), 40);
}

class SlamDeviceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to start first: its port is read below for the second emulator and the settings.
    ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();
    // One announcement names several addresses but a single port, so the emulators share the port
    // and differ in address.
    other = std::make_unique<ScannerEmulator>(EmulatorConfig{
        .serial = "OTHER0000001", .address = QHostAddress("127.0.0.2"), .port = scanner.port()});
    ASSERT_TRUE(other->start()) << other->errorString().toStdString();
    settings.api.port = scanner.port();
    manager = std::make_unique<SlamDeviceManager>(
        browser, ports, http,
        [this](const QString& host, int port) {
          // Runs when a link is created, not when an existing one is handed out, so made tells new
          // links from reused ones.
          made.append(host + " " + QString::number(port));
          return std::make_unique<SlamRpc>(host, port, SlamRpcSettings{1000ms, 200ms});
        },
        clock, settings);
    // Keeps each posted list rather than the last one alone, so tests can wait for a number of
    // posts and spot an unwanted extra one.
    subscription = manager->onSlamChanged(
        [this](const QList<SlamNetworkDevice>& devices) { posted.push_back(devices); });
  }

  // A stalled peer on the scanners' port: probes to it never end by themselves.
  void startSilentScanner() {
    silent = std::make_unique<ScannerEmulator>(EmulatorConfig{
        .address = QHostAddress("127.0.0.3"), .port = scanner.port(), .stalled = true});
    ASSERT_TRUE(silent->start()) << silent->errorString().toStdString();
  }
  void announce(const QString& name, const QByteArray& ips) {
    browser.found(name, scanner.port(), {"ips=" + ips});
  }
  // The count is the total since the test began, not the number of new posts; a second
  // announcement is awaited with 2.
  [[nodiscard]] bool waitForPosts(std::size_t count) {
    return waitUntil([&] { return posted.size() >= count; }, test::longWait);
  }
  [[nodiscard]] int countLog(const QString& text) const {
    int count = 0;
    for (const QString& line : test::logLines(folders.get().appSupport)) {
      // Counts lines, not occurrences: a line holding the text twice adds 1.
      count += line.contains(text) ? 1 : 0;
    }
    return count;
  }
  // An empty host describes a device that is listed although no candidate was confirmed.
  [[nodiscard]] SlamNetworkDevice device(const QString& host) const {
    return {serial, host, scanner.port()};
  }

  // Declared first and so destroyed last: the folders outlast the manager and the emulators.
  test::TempFolders folders;
  const QString serial = "PELLAR220400089";
  ScannerEmulator scanner{{.serial = "PELLAR220400089", .address = QHostAddress::LocalHost}};
  std::unique_ptr<ScannerEmulator> other;
  std::unique_ptr<ScannerEmulator> silent;
  FakeBrowser browser;
  FakePorts ports;
  // Long time-outs: only a cancel can end a probe of the silent peer early.
  SlamHttp http{[] {
    SlamHttpSettings slow = test::testHttpSettings();
    slow.connectTimeout = 60s;
    slow.inactivityTimeout = 60s;
    return slow;
  }()};
  test::ManualTimerSource clock;
  SlamDeviceManagerSettings settings;
  QStringList made;
  std::vector<QList<SlamNetworkDevice>> posted;
  // Declared after the browser, ports, HTTP client and clock it is built on, so it goes before
  // them; the subscription below goes even earlier.
  std::unique_ptr<SlamDeviceManager> manager;
  Subscription subscription;
};

TEST_F(SlamDeviceManagerTest, confirmedHostIsListedAndLinkedOnTheAnnouncedPort) {
  announce(serial, "127.0.0.1");

  ASSERT_TRUE(waitForPosts(1));
  EXPECT_THAT(manager->slamDevices(), ElementsAre(device("127.0.0.1")));
  EXPECT_THAT(posted.back(), ElementsAre(device("127.0.0.1")));
  // No link was ever made for the not yet known host.
  EXPECT_THAT(made, ElementsAre("127.0.0.1 " + QString::number(scanner.port())));
  // This one user is the listed device itself. The obtainRpc() below makes it two for a moment,
  // and the release brings it back to one without closing the link.
  EXPECT_EQ(manager->rpcUsers("127.0.0.1"), 1);
  SlamRpc& link = manager->obtainRpc("127.0.0.1");
  EXPECT_TRUE(link.autoReconnect());
  EXPECT_TRUE(waitUntil([&] { return link.isOpen(); }, test::longWait));
  manager->releaseRpc(link);

  // The first two texts do not overlap, as "check" stands between serial and "ip:" in one of them.
  // The double space in "from  to" is where an earlier host would stand.
  EXPECT_TRUE(waitUntil([&] {
    return countLog("slam" + serial + " check ip:127.0.0.1") == 1 &&
           countLog("slam" + serial + " ip:127.0.0.1") == 1 && countLog("from  to 127.0.0.1") == 1;
  }));
}

TEST_F(SlamDeviceManagerTest, candidateOfAnotherScannerLeavesTheHostEmptyAndUnlinked) {
  announce(serial, "127.0.0.2");

  ASSERT_TRUE(waitForPosts(1));
  EXPECT_THAT(manager->slamDevices(), ElementsAre(device("")));
  EXPECT_THAT(made, IsEmpty());
  // One request proves that the candidate was asked and turned down by its answer, not skipped.
  EXPECT_EQ(other->requestsTo("/slam/get_serial_number").size(), 1u);
}

TEST_F(SlamDeviceManagerTest, firstConfirmedCandidateWinsAndCancelsTheOthers) {
  startSilentScanner();
  // The order matters: the silent peer comes first and the wrong scanner second, so the right one
  // wins only if the probes do not wait for each other.
  announce(serial, "127.0.0.3,127.0.0.2,127.0.0.1");

  // The silent candidate is cancelled by the confirmation, not by the clock.
  ASSERT_TRUE(waitForPosts(1));
  EXPECT_THAT(manager->slamDevices(), ElementsAre(device("127.0.0.1")));
  // No timer may be left behind by the winning, rejected or cancelled probes. The "cancelToken"
  // line belongs to the five-second limit, so it must be absent here.
  EXPECT_EQ(clock.pendingCount(), 0u);
  EXPECT_EQ(countLog("cancelToken ip:"), 0);
}

TEST_F(SlamDeviceManagerTest, probeWithoutAnswerIsCancelledAfterFiveSeconds) {
  startSilentScanner();
  announce(serial, "127.0.0.3");
  // Advancing before the probe has set its timer would move the clock past nothing, and the limit
  // would then start late.
  ASSERT_TRUE(waitUntil([&] { return clock.pendingCount() == 1; }));

  clock.advance(4999ms);
  // The wait is in real time and gives a cancel that came 1 ms too early the chance to show up as
  // a post.
  EXPECT_FALSE(waitUntil([&] { return !posted.empty(); }, 200ms));
  clock.advance(1ms);

  ASSERT_TRUE(waitForPosts(1));
  EXPECT_THAT(manager->slamDevices(), ElementsAre(device("")));
  EXPECT_EQ(countLog("cancelToken ip:127.0.0.3"), 1);
  // The log writes "null" for the missing host, whereas the list holds an empty string.
  EXPECT_EQ(countLog("slam" + serial + " ip:null"), 1);
}

TEST_F(SlamDeviceManagerTest, serviceWithoutUsableCandidateIsNeverListedNorProbed) {
  // Two ways to have no candidate: no ips entry at all, and an ips entry in which each part fails
  // to parse.
  browser.found(serial, scanner.port(), {"flag"});
  announce(serial, "scanner.local,1.2.3.4.5,\xc3\xa9");

  EXPECT_FALSE(waitUntil([&] { return !posted.empty(); }, 300ms));
  EXPECT_THAT(manager->slamDevices(), IsEmpty());
  EXPECT_TRUE(scanner.requestsTo("/slam/get_serial_number").empty());
}

TEST_F(SlamDeviceManagerTest, foundTwiceKeepsOneDeviceAndItsLinkUp) {
  announce(serial, "127.0.0.1");
  ASSERT_TRUE(waitForPosts(1));
  SlamRpc& link = manager->obtainRpc("127.0.0.1");
  // The reference stays good after the release because the listed device still counts as a user.
  manager->releaseRpc(link);
  ASSERT_TRUE(waitUntil([&] { return link.isOpen(); }, test::longWait));

  announce(serial, "127.0.0.1");
  // A repeated announcement posts the list again, although nothing in it changed; the user count
  // must stay at 1 and not grow with each find.
  ASSERT_TRUE(waitForPosts(2));
  EXPECT_THAT(manager->slamDevices(), ElementsAre(device("127.0.0.1")));
  EXPECT_EQ(manager->rpcUsers("127.0.0.1"), 1);
  EXPECT_TRUE(link.isOpen());
  EXPECT_EQ(made.size(), 1);
}

TEST_F(SlamDeviceManagerTest, lostServiceIsRemovedAndUnknownNamesChangeNothing) {
  announce(serial, "127.0.0.1");
  browser.found("OTHER0000001", scanner.port(), {"ips=127.0.0.2"});
  // The two probes may finish in either order, so the test waits for both posts before it takes
  // its baseline.
  ASSERT_TRUE(waitForPosts(2));
  const std::size_t before = posted.size();

  browser.lost("NOBODY");
  EXPECT_EQ(posted.size(), before);
  browser.lost(serial);

  // Checked without waiting: the removal is posted inside lost() itself.
  ASSERT_EQ(posted.size(), before + 1);
  EXPECT_EQ(posted.back().size(), 1);
  EXPECT_EQ(posted.back().front().serial, "OTHER0000001");
  EXPECT_EQ(manager->slamDevices(), posted.back());
}

TEST_F(SlamDeviceManagerTest, serviceLostWhileItsProbeRunsIsNotListed) {
  startSilentScanner();
  announce(serial, "127.0.0.3");
  ASSERT_TRUE(waitUntil([&] { return clock.pendingCount() == 1; }));
  browser.lost(serial);
  // Reaches the limit at which a probe still running would end and post its device with an empty
  // host.
  clock.advance(5s);

  EXPECT_FALSE(waitUntil([&] { return !posted.empty(); }, 500ms));
  EXPECT_THAT(manager->slamDevices(), IsEmpty());
}

TEST_F(SlamDeviceManagerTest, sharedLinkIsDisconnectedOnlyWhenItsLastUserLeaves) {
  announce(serial, "127.0.0.1");
  // The device holds the link as its first user; the obtainRpc() below adds a second. Losing the
  // service takes the count from 2 to 1, and the release takes it to 0, which closes the link and
  // ends its reconnecting.
  ASSERT_TRUE(waitForPosts(1));
  // A controller of the same scanner shares the device's link.
  SlamRpc& link = manager->obtainRpc("127.0.0.1", 1);
  ASSERT_TRUE(waitUntil([&] { return link.isOpen(); }, test::longWait));

  browser.lost(serial);
  EXPECT_EQ(manager->rpcUsers("127.0.0.1"), 1);
  EXPECT_TRUE(link.isOpen());
  EXPECT_TRUE(link.autoReconnect());

  manager->releaseRpc(link);
  EXPECT_EQ(manager->rpcUsers("127.0.0.1"), 0);
  EXPECT_FALSE(link.isOpen());
  EXPECT_FALSE(link.autoReconnect());
  // The pool keeps the link for the next user.
  EXPECT_EQ(&manager->obtainRpc("127.0.0.1"), &link);
}

// Brackets are removed before the lookup, so three calls give one link with three users. The port
// counts only at creation: 19800 from the first call stays, and the later 1 is ignored. A new host
// without a given port gets 19700.
TEST_F(SlamDeviceManagerTest, poolIsKeyedByHostAloneWhateverItsSpelling) {
  SlamRpc& first = manager->obtainRpc("[::1]", 19800);
  SlamRpc& second = manager->obtainRpc("::1");
  SlamRpc& third = manager->obtainRpc("::1", 1);

  EXPECT_EQ(&first, &second);
  EXPECT_EQ(&first, &third);
  EXPECT_EQ(first.host(), "::1");
  EXPECT_EQ(first.port(), 19800);
  EXPECT_EQ(manager->rpcUsers("[::1]"), 3);
  EXPECT_EQ(manager->obtainRpc("127.0.0.9").port(), 19700);
}

TEST_F(SlamDeviceManagerTest, ipv6CandidateIsStoredBare) {
  ScannerEmulator v6({.serial = "PELLAR220400089", .address = QHostAddress::LocalHostIPv6});
  if (!v6.start()) GTEST_SKIP() << "no IPv6 loopback: " << v6.errorString().toStdString();
  // Changed after the fixture's manager was built, for the sake of the second manager below; both
  // listen to the same browser.
  settings.api.port = v6.port();
  SlamDeviceManager onV6(
      browser, ports, http,
      [](const QString& host, int port) { return std::make_unique<SlamRpc>(host, port); }, clock,
      settings);
  QList<SlamNetworkDevice> devices;
  // Declared after the list it writes to, so the callback is gone before the list is.
  const Subscription watch =
      onV6.onSlamChanged([&](const QList<SlamNetworkDevice>& list) { devices = list; });

  browser.found(serial, v6.port(), {"ips=[::1]"});

  ASSERT_TRUE(waitUntil([&] { return !devices.isEmpty(); }, test::longWait));
  EXPECT_EQ(devices.front().host, "::1");
  EXPECT_EQ(onV6.obtainRpc("::1").host(), "::1");
}

// The expected ports include the one that failed, since the fake records a port before refusing
// it.
struct PortsRow {
  const char* name;
  quint16 failing;
  std::vector<quint16> registered;
};

void PrintTo(const PortsRow& row, std::ostream* out) {
  *out << row.name;
}

class SlamDeviceManagerInitTest : public SlamDeviceManagerTest,
                                  public ::testing::WithParamInterface<PortsRow> {};

TEST_P(SlamDeviceManagerInitTest, opensTheAppPortsInOrderUntilOneFails) {
  ports.failing = GetParam().failing;
  manager->init();
  // The second call must do nothing, even after a failed port: no port is asked for again and
  // there is still one browse. The browse also starts when a port could not be opened.
  manager->init();

  EXPECT_EQ(ports.registered, GetParam().registered);
  EXPECT_THAT(browser.browsedTypes, ElementsAre("_slam._tcp"));
}

INSTANTIATE_TEST_SUITE_P(Ports, SlamDeviceManagerInitTest,
                         ::testing::Values(PortsRow{"allOpen", 0, {19601, 19602, 19701}},
                                           PortsRow{"firstFails", 19601, {19601}},
                                           PortsRow{"secondFails", 19602, {19601, 19602}}),
                         [](const auto& info) { return std::string(info.param.name); });

// On the manual clock: browse at 0 s, stop at 30 s, browse at 32 s, stop at 60 s, browse at 62 s.
// The pause is part of the thirty seconds, which is why only 28 s are needed for the second stop.
// A failed browse brings no earlier retry.
TEST_F(SlamDeviceManagerTest, browseIsRenewedEveryThirtySecondsAfterATwoSecondPause) {
  browser.daemonDown = true;
  manager->init();
  ASSERT_EQ(browser.browsing, 1);
  // The daemon comes back; the next renewal browses again.
  browser.daemonDown = false;

  clock.advance(29999ms);
  EXPECT_EQ(browser.stops, 0);
  clock.advance(1ms);
  EXPECT_EQ(browser.stops, 1);
  clock.advance(1999ms);
  EXPECT_EQ(browser.browsing, 1);
  clock.advance(1ms);
  EXPECT_EQ(browser.browsing, 2);

  clock.advance(28s);
  EXPECT_EQ(browser.stops, 2);
  clock.advance(2s);
  EXPECT_EQ(browser.browsing, 3);
}

// The whole path on a real daemon: announce, confirm on the emulator, lose.
TEST(SlamDeviceManagerAvahiTest, announcedScannerIsListedWithItsHostAndRemovedWhenItStops) {
  // One test in this process uses Avahi, so the bus can live with the test.
  const test::PrivateBus bus;
  test::PrivateAvahi avahi(bus);
  if (!avahi.whyNot().isEmpty()) {
    GTEST_SKIP() << "no private avahi-daemon: " << avahi.whyNot().toStdString();
  }
  test::TempFolders folders;
  // A fresh serial for each run, the prefix plus 12 hex digits, keeps the service name from
  // meeting one left by another run.
  const QString serial = "PELLAR" + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
  ScannerEmulator scanner({.serial = serial, .address = QHostAddress::LocalHost});
  ASSERT_TRUE(scanner.start()) << scanner.errorString().toStdString();
  AvahiDnsSdBrowser browser;
  FakePorts ports;
  SlamHttp http(test::testHttpSettings());
  // Never advanced here, so the browse is not renewed: both the find and the loss have to come
  // from the first browse.
  test::ManualTimerSource clock;
  SlamDeviceManagerSettings settings;
  settings.api.port = scanner.port();
  SlamDeviceManager manager(
      browser, ports, http,
      [](const QString& host, int port) { return std::make_unique<SlamRpc>(host, port); }, clock,
      settings);
  QList<SlamNetworkDevice> devices;
  const Subscription watch =
      manager.onSlamChanged([&](const QList<SlamNetworkDevice>& list) { devices = list; });

  QProcess& publisher = avahi.publish(serial, scanner.port(), {"ips=127.0.0.1"});
  manager.init();

  ASSERT_TRUE(waitUntil([&] { return !devices.isEmpty(); }, test::longWait));
  EXPECT_THAT(devices, ElementsAre(SlamNetworkDevice{serial, "127.0.0.1", scanner.port()}));

  avahi.unpublish(publisher);
  EXPECT_TRUE(waitUntil([&] { return devices.isEmpty(); }, test::longWait));
  EXPECT_THAT(manager.slamDevices(), IsEmpty());
}

}  // namespace
}  // namespace veyrun
