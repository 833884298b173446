/*
 * Drives the receiver API on a stepped clock, so long waits cost little real time. One fixture
 * puts the proxy on the simulator, behind a tap that records the commands written; the other puts
 * it on a fake link, where the test itself feeds the receiver's text. The simulator tests call
 * connect() themselves, which lets them listen beforehand, while the link tests connect in
 * SetUp(). Tasks, timers and queued dispatch move on while pass(), passUntil() or run() turns the
 * clock, so checks come after such a call.
 */
#include "kavo/rtk/core/RtkProxy.h"

#include <gtest/gtest.h>

#include <vector>

#include "kavo/rtk/core/ReceiverTestWorld.h"
#include "kavo/rtk/core/RtkTestDoubles.h"
#include "kavo/rtk/core/connection/simulator/Kavo100Simulator.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::test::SteppedClock;

// The receiver API on the simulator, on the test clock.
class RtkProxySimulatorTest : public ::testing::Test {
 protected:
  void connect() {
    Started<bool> connecting(proxy.init(tap));
    ASSERT_TRUE(passUntil(
        clock, [&] { return connecting.done(); }, 6s));
    ASSERT_TRUE(connecting.value());
  }
  // Gives the task's result, or a timeout error made here if the task is still running at `limit`.
  // A caller can't tell that error from the task's own; the failed EXPECT marks it.
  template <class T>
  T run(QCoro::Task<T> task, std::chrono::milliseconds limit = 20s) {
    Started<T> started(std::move(task));
    EXPECT_TRUE(passUntil(
        clock, [&] { return started.done(); }, limit));
    return started.done() ? started.value() : T(veyrun::failure(CommandError::timeout()));
  }

  // The order matters: the tap refers to the simulator, and the proxy is built from the clock and
  // the database, so what others use is declared first and destroyed last.
  SteppedClock clock;
  FakeApnDatabase database;
  Kavo100Simulator simulator{clock, 11};
  TapConnection tap{simulator};
  RtkProxy proxy{RtkProxyDeps{.timers = clock, .apnDatabase = database, .ntrip = {}}};
};

TEST_F(RtkProxySimulatorTest, FirstStatusCarriesTheDataErrorAndMobileMode) {
  std::vector<std::pair<bool, WorkMode>> statuses;
  // Listening starts before connect(), or the first status could already have gone by.
  auto listening = proxy.status().listen([&](const RtkStatus& status) {
    statuses.emplace_back(status.network().has(NetworkError::data), status.workMode());
  });
  connect();
  ASSERT_FALSE(statuses.empty());
  EXPECT_TRUE(statuses.front().first);
  EXPECT_EQ(statuses.front().second, WorkMode::mobile);
}

TEST_F(RtkProxySimulatorTest, PollLearnsApnThenOperatorThenFallsSilent) {
  connect();
  ASSERT_TRUE(passUntil(
      clock, [&] { return proxy.status().network().apn.has_value(); }, 2s));
  EXPECT_EQ(proxy.status().network().apn->apn, "12345");
  EXPECT_FALSE(proxy.status().network().mccMnc.has_value());
  // Within two poll periods of the first chunk, the operator is known as well.
  ASSERT_TRUE(passUntil(
      clock, [&] { return proxy.status().network().mccMnc.has_value(); }, 10s));
  EXPECT_EQ(proxy.status().network().mccMnc->mcc, "222");
  EXPECT_EQ(proxy.status().network().mccMnc->mnc, "01");
  // One query of each kind was enough. The 16 s that follow span three poll periods of five
  // seconds, in which a poll still running would have written again.
  EXPECT_EQ(tap.names(), (QStringList{"APNGET", "COPSGET"}));
  pass(clock, 16s);
  EXPECT_EQ(tap.names(), (QStringList{"APNGET", "COPSGET"}));
}

TEST_F(RtkProxySimulatorTest, ApnCheckRunsAgainstTheOperatorsEntries) {
  connect();
  ASSERT_TRUE(passUntil(
      clock, [&] { return proxy.status().network().mccMnc.has_value(); }, 12s));
  pass(clock, 50ms);
  // "12345" is none of the APN names the database lists for 222/01.
  EXPECT_TRUE(proxy.status().network().has(NetworkError::apn));
}

TEST_F(RtkProxySimulatorTest, VersionAndApnRoundTrip) {
  connect();
  const auto version = run(proxy.getVersion());
  ASSERT_TRUE(version);
  EXPECT_EQ(version->softwareVersion, "172");
  // The second argument is the password and the third the user name, as the read-back below shows.
  const auto set = run(proxy.setApn("web.omnitel.it", "secret", "me"));
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->accepted);
  const auto apn = run(proxy.getApn());
  ASSERT_TRUE(apn);
  EXPECT_EQ(apn->apn, "web.omnitel.it");
  EXPECT_EQ(apn->username, "me");
  EXPECT_EQ(apn->password, "secret");
}

TEST_F(RtkProxySimulatorTest, NtripEndsByTimeOutAndChangesTheErrorReport) {
  connect();
  const auto started = clock.now();
  const auto ntrip = run(proxy.setNTrip(NTripInfo{}), 20s);
  ASSERT_FALSE(ntrip);
  EXPECT_EQ(ntrip.error().code.type, ErrorType::timeout);
  EXPECT_GE(clock.now() - started, BaseRtkManager::defaultTimeout);
  pass(clock, 1100ms);
  EXPECT_DOUBLE_EQ(proxy.status().errorInfo().latPh, 0.001);
  EXPECT_EQ(proxy.status().errorInfo().mode, 0);
  // The randomiser now sets quality 1 to 4 and up to 23 satellites.
  for (int round = 0; round < 4; ++round) {
    pass(clock, 5000ms);
    const auto quality = proxy.status().gnss().quality;
    ASSERT_TRUE(quality.has_value());
    EXPECT_TRUE(*quality == gpsStateFromGga(1) || *quality == gpsStateFromGga(2) ||
                *quality == gpsStateFromGga(3) || *quality == gpsStateFromGga(4));
    // The fixed sentence says 24.
    EXPECT_LE(proxy.status().gnss().sats.value_or(99), 23);
  }
}

TEST_F(RtkProxySimulatorTest, RecoverSetsTheRoverPrecisions) {
  connect();
  // The call gives no success, yet the simulator has acted on the command, which shows in its
  // later error reports.
  const auto recovered = run(proxy.recover(), 20s);
  EXPECT_FALSE(recovered);
  pass(clock, 1100ms);
  EXPECT_DOUBLE_EQ(proxy.status().errorInfo().latPh, 5.392);
  EXPECT_DOUBLE_EQ(proxy.status().errorInfo().lonPh, 17.638);
  EXPECT_DOUBLE_EQ(proxy.status().errorInfo().hgtPh, 19.703);
  EXPECT_EQ(proxy.status().errorInfo().mode, 0);
}

TEST_F(RtkProxySimulatorTest, RecordsFollowTheStatusInArrivalOrder) {
  std::vector<QString> kinds;
  bool statusFirst = true;
  auto records = proxy.records().listen([&](const InfoPtr& record) {
    // If a record went out before the status was updated, the status would still hold older values
    // here. One mismatch keeps `statusFirst` false for good.
    if (const auto* error = exactly<ErrorInfo>(*record)) {
      statusFirst = statusFirst && proxy.status().errorInfo().toString() == error->toString();
    }
    kinds.push_back(record->toString().section(u'{', 0, 0));
  });
  connect();
  ASSERT_GE(kinds.size(), 4u);
  EXPECT_TRUE(statusFirst);
  EXPECT_EQ(kinds[0], "ErrorInfo");
}

// The receiver API on a scripted link.
class RtkProxyDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Started<bool> connecting(proxy.init(link));
    ASSERT_TRUE(passUntil(
        clock, [&] { return connecting.done(); }, 1s));
  }
  // Pieces are dispatched from the event loop and not inside feed(), so the clock must move before
  // a test looks at the outcome.
  void receive(const QString& text) {
    link.feed(text);
    pass(clock, 2ms);
  }
  // toRtkCmd adds the matching checksum, without which the assembly would drop the row.
  static QString row(const QString& count, const QString& index, const QString& data) {
    return toRtkCmd(Command{.name = "NTRIPSRT", .body = fieldsOf({"0", count, index, data})});
  }

  SteppedClock clock;
  FakeApnDatabase database;
  FakeConnection link;
  RtkProxy proxy{RtkProxyDeps{.timers = clock, .apnDatabase = database, .ntrip = {}}};
};

TEST_F(RtkProxyDispatchTest, ConsoleShowsEachDecodedRecord) {
  ConsoleCapture console;
  receive("$OV,VER,,172,1,100,2,7123*75");
  EXPECT_TRUE(console.lines.filter("tryDecode:VersionInfo").size() == 1)
      << console.lines.join('\n').toStdString();
}

// A chunk starts the poll even when it holds no sentence. One query goes out at once and four more
// follow at 5, 10, 15 and 20 s, which makes 5.
TEST_F(RtkProxyDispatchTest, SilentReceiverGetsOneApnQueryEveryFiveSeconds) {
  receive("no sentence here");
  pass(clock, 20s);
  EXPECT_EQ(link.written.size(), 5);
  for (const QString& text : link.written) EXPECT_TRUE(text.startsWith("$OV,APNGET*"));
  EXPECT_FALSE(proxy.status().network().apn.has_value());
}

TEST_F(RtkProxyDispatchTest, PollEndsOnceTheLinkIsDown) {
  receive("hello");
  // The link is a parameter because the lambda is a temporary: a capture would be gone if the
  // coroutine resumed later. It returns a bool since Started needs a value to store.
  Started<bool> closing([](FakeConnection& l) -> QCoro::Task<bool> {
    co_await l.disconnect();
    co_return true;
  }(link));
  pass(clock, 20s);
  EXPECT_EQ(link.written.size(), 1);
}

struct PagingCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> rows;  // count, index
  std::vector<const char*> expectedIndexes;
  // True when a row ends the fetch; false when it has to run into the timeout.
  bool completes;
};

class RtkProxyPagingTest : public RtkProxyDispatchTest,
                           public ::testing::WithParamInterface<PagingCase> {};

TEST_P(RtkProxyPagingTest, ReceiverRowsArePagedByCountAndIndex) {
  Started<QList<MountPointInfo>> fetching(proxy.getMountPoint("127.0.0.1", "abc"));
  pass(clock, 2ms);
  // Checked before a row is fed, as the first chunk also starts the APN poll, which writes to the
  // same link.
  ASSERT_EQ(link.written.size(), 1);
  EXPECT_EQ(link.written.front(),
            toRtkCmd(Command{.name = "GETSTR", .body = fieldsOf({"127.0.0.1", "abc"})}));
  for (const auto& [count, index] : GetParam().rows) {
    receive(row(count, index, QStringLiteral("STR;MP%1;x;RTCM 3.2").arg(index)));
  }
  if (GetParam().completes) {
    EXPECT_TRUE(fetching.done());
  } else {
    EXPECT_FALSE(fetching.done());
    pass(clock, BaseRtkManager::sourceTableTimeout);
  }
  ASSERT_TRUE(fetching.done());
  QStringList indexes;
  for (const MountPointInfo& each : fetching.value()) {
    EXPECT_TRUE(each.isFormDevice);
    indexes.append(each.index.value_or("?"));
  }
  QStringList expected;
  for (const char* index : GetParam().expectedIndexes) expected.append(index);
  EXPECT_EQ(indexes, expected) << GetParam().name;
}

// The fetch ends on the row whose index equals its count, however many rows came: 1 and 3 of 3 is
// complete with two. Index 5 of 2 is ignored, as is a row whose count or index is no integer. In
// "not integers" 1 of 2 is kept, but 2 of 2 never comes, so the timeout ends it.
INSTANTIATE_TEST_SUITE_P(
    Rows, RtkProxyPagingTest,
    ::testing::Values(
        PagingCase{"three of three", {{"3", "1"}, {"3", "2"}, {"3", "3"}}, {"1", "2", "3"}, true},
        PagingCase{"a gap", {{"3", "1"}, {"3", "3"}}, {"1", "3"}, true},
        PagingCase{"index above count", {{"2", "5"}}, {}, false},
        PagingCase{"not integers", {{"x", "1"}, {"2", "y"}, {"2", "1"}}, {"1"}, false},
        PagingCase{"timeout keeps the rows so far", {{"4", "1"}, {"4", "2"}}, {"1", "2"}, false}),
    [](const auto& info) {
      // GoogleTest does not allow spaces in the name of a parameterised test.
      QString name = QString::fromLatin1(info.param.name);
      name.replace(u' ', u'_');
      return name.toStdString();
    });

// A arrives for the first fetch, then the second clears the shared list, so B and C alone remain.
// Row 2 of 2 ends the second fetch; the first has ended by the timeout at the latest and gives the
// same two rows, where three would mean that A had survived.
TEST_F(RtkProxyDispatchTest, OverlappingFallbacksShareOneList) {
  Started<QList<MountPointInfo>> first(proxy.getMountPoint("127.0.0.1", "abc"));
  receive(row("3", "1", "STR;A"));
  Started<QList<MountPointInfo>> second(proxy.getMountPoint("127.0.0.1", ""));
  pass(clock, 2ms);
  receive(row("2", "1", "STR;B"));
  receive(row("2", "2", "STR;C"));
  ASSERT_TRUE(second.done());
  EXPECT_EQ(second.value().size(), 2);
  pass(clock, BaseRtkManager::sourceTableTimeout);
  ASSERT_TRUE(first.done());
  // The second fallback emptied the list the first was filling.
  EXPECT_EQ(first.value().size(), 2);
}

// 99999 is above 65535, the highest TCP port; the receiver is asked within 2 ms and gets the port
// unchanged.
TEST_F(RtkProxyDispatchTest, OutOfRangePortGoesStraightToTheReceiver) {
  Started<QList<MountPointInfo>> fetching(proxy.getMountPoint("127.0.0.1", "99999"));
  pass(clock, 2ms);
  ASSERT_EQ(link.written.size(), 1);
  EXPECT_TRUE(link.written.front().startsWith("$OV,GETSTR,127.0.0.1,99999*"));
}

}  // namespace
}  // namespace kavo::test
