/*
 * Runs a simulated receiver on a hand-stepped clock and checks which texts it sends, when it sends
 * them and how it answers written commands. The fixture subscribes to the simulator's data before
 * any connection exists and stamps each text with the clock's time, so content and spacing can
 * both be compared. A test connects first, lets time pass, clears what was heard so far and judges
 * only what follows. The answer cases put the same fixture through a table of commands and
 * expected replies.
 */
#include "kavo/rtk/core/connection/simulator/Kavo100Simulator.h"

#include <gtest/gtest.h>

#include <vector>

#include "kavo/rtk/core/ReceiverTestWorld.h"

namespace kavo::test {
namespace {

using namespace std::chrono_literals;
using veyrun::test::SteppedClock;

struct Heard {
  QString text;
  // Read from the stepped clock, not from wall time, so the difference between two entries is
  // exact.
  std::chrono::milliseconds at;
};

class Kavo100SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    listening = simulator.data().listen([this](const QString& text) {
      heard.push_back({text, clock.now()});
    });
  }
  void connect() {
    Started<bool> connecting(simulator.connect());
    ASSERT_TRUE(passUntil(
        clock, [&] { return connecting.done(); }, 6s));
    ASSERT_TRUE(connecting.value());
    EXPECT_GE(clock.now(), Kavo100Simulator::connectWait);
  }
  QStringList texts() const {
    QStringList out;
    for (const Heard& each : heard) out.append(each.text);
    return out;
  }

  // The clock is declared before the simulator built on it, and the subscription after the vector
  // its callback fills, so that destruction in reverse order ends the subscription first.
  SteppedClock clock;
  Kavo100Simulator simulator{clock, 7};
  std::vector<Heard> heard;
  veyrun::Subscription listening;
};

TEST_F(Kavo100SimulatorTest, EverySecondSendsTheFourTextsTenMillisecondsApart) {
  std::vector<ConnectState> states;
  auto watching = simulator.connectState().listen([&](ConnectState s) { states.push_back(s); });
  connect();
  EXPECT_TRUE(simulator.isConnected());
  // Comparing the whole vector also shows that no connecting state is reported and that connected
  // comes once.
  EXPECT_EQ(states, std::vector<ConnectState>{ConnectState::connected});
  // The half second moves the window off the ticks, so the next 1000 ms hold one whole group of
  // four texts instead of the end of one and the start of another.
  pass(clock, 500ms);
  heard.clear();
  pass(clock, 1000ms);
  const QStringList expected{
      "$OV,ECODE,19436.4,64,0,27,0.00392,0.00638,0.00703,1*77",
      "$GPGGA,065638.00,2233.16980787,N,11354.15179804,E,2,24,4.4,22.6301,M,-3.8591,M,*6f",
      "$GNGSA,M,3,30,21,01,07,08,,,,,,,,1.4,0.6,1.3*2F",
      "$GPGST,060944.00,2.000,1.037,0.839,276.812,0.842,1.034,2.192*55"};
  ASSERT_EQ(texts(), expected);
  for (std::size_t i = 1; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].at - heard[i - 1].at, Kavo100Simulator::textGap) << i;
  }
}

TEST_F(Kavo100SimulatorTest, DisconnectStopsTheTicksAndTellsListeners) {
  std::vector<ConnectState> states;
  auto watching = simulator.connectState().listen([&](ConnectState s) { states.push_back(s); });
  connect();
  // The simulator is a parameter because a coroutine keeps its parameters in its frame, while
  // captures would live in the temporary lambda, which is gone after this statement.
  Started<bool> ending([](Kavo100Simulator& s) -> QCoro::Task<bool> {
    co_await s.disconnect();
    co_return true;
  }(simulator));
  // Lets the started disconnect run; texts arriving in this span are dropped, and the following
  // 3000 ms would cover three ticks.
  pass(clock, 10ms);
  heard.clear();
  pass(clock, 3000ms);
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(simulator.isConnected());
  EXPECT_EQ(states,
            (std::vector<ConnectState>{ConnectState::connected, ConnectState::disconnected}));
}

struct AnswerCase {
  const char* command;
  // In the order they must arrive; an empty list demands silence.
  std::vector<const char*> answers;
};

class Kavo100SimulatorAnswerTest : public Kavo100SimulatorTest,
                                   public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Kavo100SimulatorAnswerTest, AnswersAsTheReceiverDoes) {
  connect();
  heard.clear();
  simulator.write(QString::fromLatin1(GetParam().command), [] { FAIL() << "never fails"; });
  pass(clock, 150ms);
  QStringList replies;
  // The filter matches substrings, so a new case whose own answer contains ECODE, GGA, GSA or GST
  // would lose that answer here.
  for (const QString& text : texts()) {
    // The periodic texts of the next tick are not answers.
    if (!text.contains(u"ECODE") && !text.contains(u"GGA") && !text.contains(u"GSA") &&
        !text.contains(u"GST")) {
      replies.append(text);
    }
  }
  QStringList expected;
  for (const char* answer : GetParam().answers) expected.append(QString::fromLatin1(answer));
  EXPECT_EQ(replies, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Kavo100SimulatorAnswerTest,
    ::testing::Values(AnswerCase{"$OV,GETVER*7c", {"$OV,VER,,172,1,100,2,7123*75"}},
                      AnswerCase{"$OV,COPSGET*40", {"$OV,COPS,0,22201*39", "$OV,COPSGET,ACK*09"}},
                      AnswerCase{"$OV,APNGET*10", {"$OV,APN,0,12345,,*6b", "$OV,APNGET,ACK*59"}},
                      AnswerCase{"$OV,APNMES,web,me,pw,*00", {"$OV,APNMES,ACK*54"}},
                      AnswerCase{"$OV,ROVER*1b", {}}, AnswerCase{"$OV,IMEIGET*00", {}}));

TEST_F(Kavo100SimulatorTest, StoredApnFollowsApnmesAfterAHundredMilliseconds) {
  connect();
  simulator.write(toRtkCmd(Command{.name = "APNMES", .body = fieldsOf({"web", "me", "pw", ""})}),
                  {});
  // Counted from the APNMES write, the first query goes out at 50 ms and still reads the old
  // entry, the second at 155 ms and reads the new one.
  pass(clock, 50ms);
  heard.clear();
  simulator.write("$OV,APNGET*10", {});
  pass(clock, 5ms);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front().text, "$OV,APN,0,12345,,*6b") << "not yet stored";
  pass(clock, 100ms);
  heard.clear();
  simulator.write("$OV,APNGET*10", {});
  pass(clock, 5ms);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front().text,
            toRtkCmd(Command{.name = "APN", .body = fieldsOf({"0", "web", "me", "pw", ""})}));
}

TEST_F(Kavo100SimulatorTest, ErrorReportFollowsNtripStaticAndRover) {
  connect();
  // One second covers one tick. If no error report comes, the null string returned makes the
  // comparison fail.
  const auto ecodeAfter = [this](const QString& command) {
    simulator.write(command, {});
    heard.clear();
    pass(clock, 1000ms);
    for (const QString& text : texts()) {
      if (text.contains(u"ECODE")) return text;
    }
    return QString();
  };
  const auto ecode = [](const QStringList& fields) {
    return toRtkCmd(Command{.name = "ECODE", .body = fieldsOf(fields)});
  };
  EXPECT_EQ(ecodeAfter("$OV,NTRIP,h,2101,m,u,p*00"),
            ecode({"19436.4", "0", "0", "27", "0.001", "0.001", "0.001", "0"}));
  EXPECT_EQ(ecodeAfter("$OV,SPPK,1,200,1,2,3,4*00"),
            ecode({"19436.4", "0", "0", "27", "0.001", "0.001", "0.001", "2"}));
  // The commands share one connection, so this also shows the last field going back from the 2 set
  // by SPPK to 0.
  EXPECT_EQ(ecodeAfter("$OV,ROVER*1b"),
            ecode({"19436.4", "0", "0", "27", "5.392", "17.638", "19.703", "0"}));
}

}  // namespace
}  // namespace kavo::test
