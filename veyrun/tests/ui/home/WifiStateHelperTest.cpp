/*
 * Runs WifiStateHelper against scripted Wi-Fi, location and host lookup layers and checks names,
 * permission requests, online checks, events and joins. The fixture builds the helper from these
 * parts; what the helper posts goes through an EventBus to a counter and, in one test, to a
 * ConnectionController that reads the name back from the helper. Deadlines run on a manual clock,
 * so a test crosses them by advancing it and then lets the event loop resume the waiting
 * coroutines. One test uses the system resolver and real timers instead, for localhost only.
 */
#include "ui/home/WifiStateHelper.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "app/Preferences.h"
#include "channel/ChannelNames.h"
#include "channel/ChannelRegistry.h"
#include "channel/WifiStateSender.h"
#include "slam/controllers/ConnectionController.h"
#include "slam/models/SlamModelTable.h"
#include "support/LogLines.h"
#include "support/ManualTimerSource.h"
#include "support/ScriptedWifi.h"
#include "support/TempFolders.h"
#include "support/TestTimeout.h"
#include "ui/home/HostResolver.h"
#include "ui/home/LookupDone.h"
#include "utils/EventBus.h"
#include "utils/Events.h"
#include "utils/location/LocationController.h"
#include "widgets/dialog/QtTimerSource.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using test::await;
using test::waitUntil;

constexpr const char* probeHost = "probe.veyrun.test";

// The location layer's permission answers; calls past `answeredAtOnce` wait for release().
class ScriptedLocation final : public LocationPlatform {
 public:
  // The count goes up before the decision, so with answeredAtOnce = 1 the first query is answered
  // and the second waits. The gate is shared between the list and this coroutine, which keeps it
  // alive after the list has been emptied.
  QCoro::Task<LocationPermission> permission() override {
    ++queries;
    if (queries > answeredAtOnce) {
      auto gate = std::make_shared<LookupDone>();
      held.push_back(gate);
      co_await qCoro(gate.get(), &LookupDone::ended);
    }
    // Read after the wait, so a held query returns whatever `answer` is at its release.
    co_return answer;
  }
  QCoro::Task<bool> serviceEnabled() override { co_return true; }
  QCoro::Task<Result<LocationPosition, LocationError>> currentPosition(
      std::optional<std::chrono::milliseconds>) override {
    co_return tl::unexpected(Error<LocationError>{LocationError::ServiceOff, {}});
  }
  void openAppSettings() override {}
  Subscription watchServiceStatus(std::function<void(LocationServiceStatus)>) override {
    return {};
  }
  void releaseHeld() {
    // The list is moved out first because a resumed query may lead to a new one, which would
    // append to `held` while the loop is walking it.
    auto gates = std::move(held);
    for (const auto& gate : gates) emit gate->ended();
  }

  LocationPermission answer = LocationPermission::denied;
  // Far above what a test asks, so by default no query is held; a test lowers it to make a later
  // question hang.
  int answeredAtOnce = 1000;
  int queries = 0;
  std::vector<std::shared_ptr<LookupDone>> held;
};

// A resolver that answers as scripted, at once or after a delay on the test's clock. Any name
// but the probe's fails the test: no lookup of another name may leave the machine.
class ScriptedResolver final : public HostResolver {
 public:
  explicit ScriptedResolver(test::ManualTimerSource& clock) : clock(clock) {}
  QCoro::Task<HostLookup> lookup(QString name) override {
    EXPECT_EQ(name, QString::fromLatin1(probeHost));
    ++lookups;
    // Copied before the wait, so a lookup already under way keeps the answer it started with even
    // if the test scripts another one meanwhile.
    const HostLookup scripted = answer;
    if (delay > 0ms) {
      auto gate = std::make_shared<LookupDone>();
      // The timer's closure shares the gate, so it still exists when the time comes, even if
      // nobody is interested in the lookup any more. The signal cannot be missed: the clock moves
      // only when the test advances it, after this coroutine has suspended.
      static_cast<void>(clock.startSingleShot(delay, [gate] { emit gate->ended(); }));
      co_await qCoro(gate.get(), &LookupDone::ended);
    }
    co_return scripted;
  }

  test::ManualTimerSource& clock;
  HostLookup answer = QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))};
  std::chrono::milliseconds delay{0};
  int lookups = 0;
};

// The system resolver, allowed one name only.
class LocalhostOnly final : public HostResolver {
 public:
  // A foreign name is recorded as a test failure and answered with an error before the system
  // resolver is reached.
  QCoro::Task<HostLookup> lookup(QString name) override {
    if (name != QStringLiteral("localhost")) {
      ADD_FAILURE() << "lookup of " << name.toStdString();
      co_return tl::unexpected(
          HostLookupFailure{.kind = HostLookupFailure::Kind::other, .message = {}});
    }
    co_return co_await system.lookup(name);
  }
  QtHostResolver system;
};

// Counts network events and, separately, those that carry a state other than Wi-Fi; other event
// types pass uncounted.
struct NetEventCount final : Receiver {
  void handleEvent(const BaseEvent& event) override {
    const auto* net = dynamic_cast<const NetStateChangeEvent*>(&event);
    if (!net) return;
    ++count;
    if (net->state != NetState::Wifi) ++notWifi;
  }
  int count = 0;
  int notWifi = 0;
};

// The members are declared in order of use: the helper's initializer needs the location, resolver,
// clock and Wi-Fi layer, and its post hook needs the bus, so `helper` has to stay below them.
class WifiStateHelperTest : public ::testing::Test {
 protected:
  // The bus was built while the list was empty and still reaches this counter, as it works on the
  // list itself; receivers can therefore be added at any time in a test.
  WifiStateHelperTest() { receivers.push_back(&events); }

  // `layer` may be null, which stands for a platform without Wi-Fi control. The helper refers to
  // the fixture's parts, so it must not outlive the test.
  std::unique_ptr<WifiStateHelper> makeHelper(WifiControl* layer) {
    return std::make_unique<WifiStateHelper>(WifiStateHelperDeps{
        .wifi = layer,
        .location = location,
        .resolver = resolver,
        .timers = clock,
        .probeHost = QString::fromLatin1(probeHost),
        .post = [this](std::shared_ptr<const BaseEvent> event) { bus.postEvent(std::move(event)); },
    });
  }
  [[nodiscard]] QStringList appLog() const { return test::logLines(folders.get().appSupport); }

  // Starts an online check and reports its answer (or its error) once it comes.
  struct Pending {
    std::optional<bool> answer;
    std::optional<std::string> error;
  };
  // Returns at once with a slot to be filled later, since a test has to advance the clock while
  // the check is still waiting; a blocking await would leave no chance for that. In the slot, an
  // unset answer and an unset error together mean that the check is still running.
  std::shared_ptr<Pending> startOnlineCheck() {
    auto pending = std::make_shared<Pending>();
    // The lambda captures nothing and takes its inputs as parameters: those are kept in the
    // coroutine's frame, while captures would go away with the temporary lambda at the end of this
    // statement.
    checks.push_back([](WifiStateHelper& h, std::shared_ptr<Pending> slot) -> QCoro::Task<> {
      try {
        slot->answer = co_await h.isOnline();
      } catch (const std::exception& error) {
        slot->error = error.what();
      }
    }(*helper, pending));
    return pending;
  }

  test::TempFolders folders;
  Preferences prefs{folders.path("prefs.ini")};
  ScriptedLocation platform;
  LocationController location{platform, prefs, [] {}};
  test::ManualTimerSource clock;
  ScriptedResolver resolver{clock};
  test::ScriptedWifi wifi;
  std::vector<Receiver*> receivers;
  EventBus bus{receivers};
  NetEventCount events;
  std::unique_ptr<WifiStateHelper> helper = makeHelper(&wifi);
  std::vector<QCoro::Task<>> checks;
};

// Every double quote is removed, not just the outer pair: `"my "quoted" net"` becomes `my quoted
// net`. Permission is granted so that the row without a name starts no request.
TEST_F(WifiStateHelperTest, theNameComesWithoutDoubleQuotesAndNoneStaysNone) {
  platform.answer = LocationPermission::granted;
  const struct {
    std::optional<QString> reported;
    std::optional<QString> expected;
  } cases[] = {
      {QStringLiteral("\"pellar_00089\""), QStringLiteral("pellar_00089")},
      {QStringLiteral("HomeNet"), QStringLiteral("HomeNet")},
      {QStringLiteral("\"my \"quoted\" net\""), QStringLiteral("my quoted net")},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    wifi.current = c.reported;
    EXPECT_EQ(await(helper->getWifiName()), c.expected)
        << c.reported.value_or("none").toStdString();
  }
  // Each call reads the platform afresh.
  EXPECT_EQ(wifi.nameReads, 4);
}

// A failed read gives a fixed text instead of no name. That text passes through the same model
// lookup as a real network name, so it must not resemble a scanner's.
TEST_F(WifiStateHelperTest, aPlatformErrorGivesTheFailureTextWhichMatchesNoScanner) {
  wifi.nameError = HostError("wifi", "adapter gone");
  const std::optional<QString> name = await(helper->getWifiName());
  ASSERT_EQ(name, QString::fromLatin1(WifiStateHelper::nameFailure));
  EXPECT_EQ(getSlamDeviceType(SlamIdentity{.ssid = name}), SlamDeviceType::unknown);
  EXPECT_EQ(appLog().filter("Failed to get Wifi Name").size(), 1)
      << appLog().join('\n').toStdString();
  // A name was given, so no location permission is asked for.
  EXPECT_EQ(platform.queries, 0);
}

TEST_F(WifiStateHelperTest, noNameWithoutPermissionAsksOnceAndNotAgainWhileAsking) {
  platform.answeredAtOnce = 1;  // the helper's own check answers; the request's question hangs
  EXPECT_EQ(await(helper->getWifiName()), std::nullopt);
  // The request goes on in the background after getWifiName() has returned, so its start has to be
  // waited for.
  ASSERT_TRUE(waitUntil([&] { return location.isRequesting(); }));
  EXPECT_EQ(platform.queries, 2);
  EXPECT_EQ(await(helper->getWifiName()), std::nullopt);
  EXPECT_EQ(await(helper->getWifiName()), std::nullopt);
  EXPECT_EQ(platform.queries, 2);

  // Once the question is settled (denied), the next nameless read asks again.
  platform.answeredAtOnce = 1000;
  platform.releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return !location.isRequesting(); }));
  EXPECT_EQ(await(helper->getWifiName()), std::nullopt);
  // Two queries came before the release; this read adds the helper's own check as the third and
  // the new request's question as the fourth.
  EXPECT_EQ(platform.queries, 4);
}

TEST_F(WifiStateHelperTest, noNameWithPermissionAsksNothing) {
  platform.answer = LocationPermission::granted;
  EXPECT_EQ(await(helper->getWifiName()), std::nullopt);
  // Gives a request started by mistake the chance to run, so that the count of one, the helper's
  // own check, means something.
  QCoreApplication::processEvents();
  EXPECT_EQ(platform.queries, 1);
  EXPECT_FALSE(location.isRequesting());
}

TEST_F(WifiStateHelperTest, theConnectedWifiHasTheLayersThreeFactsOrThreeNothings) {
  platform.answer = LocationPermission::granted;
  wifi.current = QStringLiteral("\"pellar_00089\"");
  wifi.bssid = QStringLiteral("AA:BB:CC:DD:EE:01");
  wifi.address = QStringLiteral("192.168.4.23");
  const ConnectedWifi connected = await(helper->getConnectedWifi());
  EXPECT_EQ(connected.wifi, QStringLiteral("pellar_00089"));
  EXPECT_EQ(connected.bssid, QStringLiteral("AA:BB:CC:DD:EE:01"));
  EXPECT_EQ(connected.wifiIP, QStringLiteral("192.168.4.23"));

  test::ScriptedWifi noWifi;
  // One helper has a layer that reports no network and the other has no layer at all; callers must
  // get the same three empty values from both.
  auto offWifi = makeHelper(&noWifi);
  auto noLayer = makeHelper(nullptr);
  for (WifiStateHelper* without : {offWifi.get(), noLayer.get()}) {
    const ConnectedWifi none = await(without->getConnectedWifi());
    EXPECT_EQ(none.wifi, std::nullopt);
    EXPECT_EQ(none.bssid, std::nullopt);
    EXPECT_EQ(none.wifiIP, std::nullopt);
  }
}

// Online means that the first address is a real one. An empty list, a null QHostAddress and a
// socket failure all give a plain false and no exception; other kinds of failure are covered
// further down.
TEST_F(WifiStateHelperTest, theProbesAnswerDecidesWithinTheDeadline) {
  using Kind = HostLookupFailure::Kind;
  const struct {
    const char* name;
    HostLookup answer;
    bool online;
  } cases[] = {
      {"an address", QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))}, true},
      {"no address", QList<QHostAddress>{}, false},
      {"an empty first address", QList<QHostAddress>{QHostAddress()}, false},
      {"a socket failure", tl::unexpected(HostLookupFailure{.kind = Kind::socket, .message = {}}),
       false},
  };
  for (const auto& c : cases) {
    // The resolver has no delay here, so each check ends without moving the clock, and a deadline
    // left behind would show up in pendingCount().
    resolver.answer = c.answer;
    const auto check = startOnlineCheck();
    ASSERT_TRUE(waitUntil([&] { return check->answer.has_value(); })) << c.name;
    EXPECT_EQ(*check->answer, c.online) << c.name;
    // The deadline went with the answer.
    EXPECT_EQ(clock.pendingCount(), 0u) << c.name;
  }
  EXPECT_EQ(resolver.lookups, 4);
}

// The lookup would end at 5000 ms and the deadline is at 2000 ms: nothing is known at 1999 ms, the
// next millisecond gives offline, and the further 3 s bring the clock to the lookup's own end.
TEST_F(WifiStateHelperTest, aLookupThatTakesFiveSecondsAnswersOfflineAtTwo) {
  resolver.delay = 5s;
  const auto check = startOnlineCheck();
  clock.advance(1999ms);
  QCoreApplication::processEvents();
  EXPECT_FALSE(check->answer.has_value());
  clock.advance(1ms);
  ASSERT_TRUE(waitUntil([&] { return check->answer.has_value(); }));
  EXPECT_FALSE(*check->answer);
  // The late answer is ignored.
  clock.advance(3s);
  QCoreApplication::processEvents();
  // The scripted answer is a valid address, so a late result that got through would turn this
  // value to true.
  EXPECT_FALSE(*check->answer);
  EXPECT_FALSE(check->error.has_value());
}

// Such a failure is not treated as being offline: it arrives as an exception with the resolver's
// message as its text, which startOnlineCheck() catches and puts into the error slot.
TEST_F(WifiStateHelperTest, aFailureOtherThanSocketReachesTheCaller) {
  resolver.answer = tl::unexpected(
      HostLookupFailure{.kind = HostLookupFailure::Kind::other, .message = "resolver broke"});
  const auto check = startOnlineCheck();
  ASSERT_TRUE(waitUntil([&] { return check->error.has_value(); }));
  EXPECT_EQ(*check->error, "resolver broke");
  EXPECT_FALSE(check->answer.has_value());
}

TEST_F(WifiStateHelperTest, theSystemResolverFindsLocalhost) {
  LocalhostOnly system;
  // The system lookup takes real time, so its deadline needs real timers; the manual clock would
  // not reach it unless advanced.
  QtTimerSource timers;
  WifiStateHelper real(WifiStateHelperDeps{
      .wifi = nullptr,
      .location = location,
      .resolver = system,
      .timers = timers,
      .probeHost = QStringLiteral("localhost"),
      .post = {},
  });
  EXPECT_TRUE(await(real.getOnlineStatus()));
  EXPECT_TRUE(await(real.isOnline()));
}

// The messages add up to four events: available, lost and unavailable from the host, then one
// notice from the Wi-Fi layer. Each says Wifi, even for a lost network, because the event only
// prompts the controller to read the name again.
TEST_F(WifiStateHelperTest, eachHostMessageAndEachLayerNoticePostsOneWifiEvent) {
  ChannelRegistry registry;
  helper->receiveHostMessages(registry);
  const WifiStateSender host(registry);
  // The controller registers itself through the hook, which puts it on the bus's list next to the
  // counter.
  ConnectionController controller(*helper,
                                  [this](Receiver& receiver) { receivers.push_back(&receiver); });
  QSignalSpy changes(&controller, &ConnectionController::changed);
  wifi.current = QStringLiteral("\"PELLAR_12345\"");
  // With permission granted, the reads that find no name later on start no location request.
  platform.answer = LocationPermission::granted;

  EXPECT_TRUE(await(host.onAvailable()).has_value());
  // Waits until the first event has been handled, since the name is cleared below and the
  // controller reads it only in response to an event.
  ASSERT_TRUE(waitUntil([&] { return changes.count() == 1; }));
  EXPECT_EQ(controller.currentWifi(), QStringLiteral("PELLAR_12345"));
  EXPECT_TRUE(await(host.onLost()).has_value());
  EXPECT_TRUE(await(host.onUnavailable()).has_value());
  wifi.current.reset();
  wifi.notifyChange();
  ASSERT_TRUE(waitUntil([&] { return changes.count() == 4; }));
  EXPECT_EQ(events.count, 4);
  EXPECT_EQ(events.notWifi, 0);
  EXPECT_EQ(controller.currentWifi(), std::nullopt);
  // Lets anything still queued arrive, so that a fifth change would be noticed.
  QCoreApplication::processEvents();
  EXPECT_EQ(changes.count(), 4);

  // A helper that went is no receiver any more.
  helper.reset();
  // Destroying the helper has to take its handlers out of the registry and end its watch on the
  // Wi-Fi layer; the notice sent next must leave the event count at four.
  EXPECT_FALSE(registry.hasHandler(generatedChannelName("WifiStateCallback", "onLost")));
  wifi.notifyChange();
  QCoreApplication::processEvents();
  EXPECT_EQ(events.count, 4);
}

TEST_F(WifiStateHelperTest, aJoinSwitchesWifiOnFirstAndPassesTheValuesAsGiven) {
  wifi.enabled = false;
  // Blanks, quotes and separators travel as they are: nothing is parsed or quoted on the way.
  await(helper->connectSlamWifi(QStringLiteral("pellar_00089"), QStringLiteral("a \"b\";c")));
  EXPECT_EQ(wifi.enableRequests, 1);
  ASSERT_EQ(wifi.joins.size(), 1u);
  // Records the switch's state at the time of the join, which proves the order: enabling was
  // finished before the join was asked for.
  EXPECT_EQ(wifi.joinedWhileEnabled, std::vector<bool>{true});
  EXPECT_EQ(wifi.joins[0].ssid, "pellar_00089");
  EXPECT_EQ(wifi.joins[0].password, "a \"b\";c");
  EXPECT_TRUE(wifi.joins[0].joinOnce);
  EXPECT_FALSE(wifi.joins[0].withInternet);

  await(helper->connectSlamWifi(QStringLiteral("pellar_00089"), QStringLiteral("a \"b\";c")));
  // Wi-Fi is on by now, so the second join asks for no further enabling.
  EXPECT_EQ(wifi.enableRequests, 1);
  EXPECT_EQ(wifi.joins.size(), 2u);
  const QStringList log = appLog();
  EXPECT_EQ(log.filter("joined pellar_00089").size(), 2) << log.join('\n').toStdString();
  // The network name is logged for both joins, but the password must not appear in any line.
  EXPECT_EQ(log.filter("a \"b\";c").size(), 0);

  auto noLayer = makeHelper(nullptr);
  await(noLayer->connectSlamWifi(QStringLiteral("pellar_00089"), QStringLiteral("x")));
  // Without a layer the join completes quietly and reaches nobody, so the count stays at two.
  EXPECT_EQ(wifi.joins.size(), 2u);
}

}  // namespace
}  // namespace veyrun
