/*
 * Checks how the relay's two local sides open on loopback ports and how a whole local run stops.
 * The busy-port tests run Open on another thread, hold one of its ports with a socket of their own
 * and follow the attempts through the reported codes: 6 for a failed video side, 7 for a failed
 * data side. Releasing that socket lets a later attempt succeed. The stop tests read the console
 * output to learn which wait the run has reached, and request the stop only then.
 */
#include "app/module/relay/RelaySides.h"

#include "app/module/relay/LocalRelayRunner.h"

#include <atomic>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "support/ConsoleCapture.h"
#include "support/LoopbackSocket.h"
#include "support/Waits.h"

namespace streamhop {
namespace {

using namespace std::chrono_literals;
using test::LoopbackSocket;

// Keeps the codes reported during an opening. Open may report from its own thread while the test
// polls count, so both go through the mutex. The callback holds this, so the object has to outlive
// the RelaySides it is given to.
class Reports {
 public:
  StatusReporter reporter() {
    return [this](const QString& level, int code, const QString&) {
      std::lock_guard lock(mutex);
      EXPECT_EQ(level, "error");
      codes.push_back(code);
    };
  }
  int count(int code) const {
    std::lock_guard lock(mutex);
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
  }

 private:
  mutable std::mutex mutex;
  std::vector<int> codes;
};

// Port 0 leaves the choice to the system. Tests that need another connection type overwrite it in
// the returned settings.
Relay udpSides(int videoPort, int dataPort) {
  Relay relay;
  relay.VideoConnectType = "udp";
  relay.VideoLocalPort = videoPort;
  relay.ProtocolConnectType = "udp";
  relay.ProtocolLocalPort = dataPort;
  return relay;
}

TEST(RelaySidesTest, ABusyVideoPortRetriesAndNeverOpensTheDataSide) {
  test::ConsoleCapture capture;
  Reports reports;
  auto busy = LoopbackSocket::bindUdp();
  ASSERT_TRUE(busy);
  const quint16 videoPort = busy->localPort();
  std::atomic<int> dataPortCalls{0};
  RelaySides sides(capture.console(), reports.reporter(), 50ms, [&](quint16) { ++dataPortCalls; });

  auto opening = std::async(std::launch::async, [&] { return sides.Open(udpSides(videoPort, 0)); });
  // Three reports, with a 50 ms pause set between attempts, show a loop and not a single failed
  // try.
  ASSERT_TRUE(test::waitUntil([&] { return reports.count(6) >= 3; }));
  EXPECT_EQ(reports.count(7), 0);
  EXPECT_EQ(dataPortCalls.load(), 0);

  // Closing the test's socket frees the port, so a later attempt gets past the video side and goes
  // on to the data side, whose callback then runs once.
  busy.reset();
  const auto opened = opening.get();
  ASSERT_TRUE(opened);
  EXPECT_EQ(dataPortCalls.load(), 1);
  EXPECT_FALSE(LoopbackSocket::bindUdp(videoPort));  // the relay holds it now
}

TEST(RelaySidesTest, ABusyDataPortReleasesTheVideoSideBetweenAttempts) {
  test::ConsoleCapture capture;
  Reports reports;
  auto busy = LoopbackSocket::listenTcp();
  // Borrows a free port number: the test has to know the video port beforehand to look at it
  // during the pause.
  auto videoProbe = LoopbackSocket::bindUdp();
  ASSERT_TRUE(busy && videoProbe);
  const quint16 videoPort = videoProbe->localPort();
  videoProbe.reset();
  Relay settings = udpSides(videoPort, busy->localPort());
  settings.ProtocolConnectType = "tcp";
  // A pause long enough for a loaded machine to look at the port within it.
  RelaySides sides(capture.console(), reports.reporter(), test::scaled(2s));

  auto opening = std::async(std::launch::async, [&] { return sides.Open(settings); });
  ASSERT_TRUE(test::waitUntil([&] { return reports.count(7) >= 1; }));
  // During the pause the video port is free again.
  EXPECT_TRUE(test::waitUntil([&] { return LoopbackSocket::bindUdp(videoPort).has_value(); },
                              test::scaled(1500ms)));
  // A second code 7 means the video side was opened once more before the data side failed. With no
  // code 6, neither the relay's earlier socket nor the test's short-lived probe was in its way.
  ASSERT_TRUE(test::waitUntil([&] { return reports.count(7) >= 2; }));
  EXPECT_EQ(reports.count(6), 0);

  // Once the data port is free, the TCP data side listens and waits for the app.
  const quint16 dataPort = busy->localPort();
  // The port number is read first, because reset destroys the socket object that knows it.
  busy.reset();
  std::optional<LoopbackSocket> app;
  // A connection is refused until the pause is over and the relay listens, hence the repeated
  // tries.
  ASSERT_TRUE(test::waitUntil(
      [&] {
        app = LoopbackSocket::connectTcp(dataPort);
        return app.has_value();
      },
      test::longWait));
  const auto opened = opening.get();
  ASSERT_TRUE(opened);
  // One line for all attempts: those that failed to get the data port did not reach the wait for a
  // client.
  EXPECT_EQ(capture.countLines("等待客户端连接..."), 1);
}

struct TypeCase {
  const char* name;
  const char* video;
  const char* protocol;
  SideTypeError expected;
};

class RelaySidesTypeTest : public ::testing::TestWithParam<TypeCase> {};

// Open runs on the test's own thread here, so a wrong type treated like a busy port would be
// retried without end and the call would not return.
TEST_P(RelaySidesTypeTest, AnUnknownTypeIsAnErrorNotARetry) {
  test::ConsoleCapture capture;
  Reports reports;
  RelaySides sides(capture.console(), reports.reporter(), 50ms);
  Relay settings = udpSides(0, 0);
  settings.VideoConnectType = GetParam().video;
  settings.ProtocolConnectType = GetParam().protocol;
  const auto opened = sides.Open(settings);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), GetParam().expected);
}

// The protocol rows keep a valid video type, so the error can come from the protocol type alone.
// "TCP" being refused means the match is case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Types, RelaySidesTypeTest,
    ::testing::Values(TypeCase{"VideoUnknown", "rtp", "tcp", SideTypeError::UnknownVideoType},
                      TypeCase{"VideoEmpty", "", "tcp", SideTypeError::UnknownVideoType},
                      TypeCase{"ProtocolEmpty", "udp", "", SideTypeError::UnknownProtocolType},
                      TypeCase{"ProtocolUpperCase", "udp", "TCP",
                               SideTypeError::UnknownProtocolType}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace streamhop

namespace streamhop {
namespace {

struct RunStopCase {
  const char* name;
  bool videoPortBusy;  // the run waits between attempts to open it
  bool appConnects;    // the run serves the app; else it waits for the app's client
};

class LocalRelayRunStopTest : public ::testing::TestWithParam<RunStopCase> {};

// Wherever the run waits, a stop ends it soon, and the app's side is closed by then.
TEST_P(LocalRelayRunStopTest, AStopEndsTheRunAndClosesTheLocalSides) {
  test::ConsoleCapture capture;
  GlobalContext context;
  Config config;
  config.System.waits.localRetry = std::chrono::hours(1);  // only the stop ends the pause
  context.setConfig(config);
  auto busy = LoopbackSocket::bindUdp();
  ASSERT_TRUE(busy);
  Relay settings = udpSides(GetParam().videoPortBusy ? busy->localPort() : 0, 0);
  settings.ProtocolConnectType = "tcp";
  LocalRelayRunner runner(context, capture.console());
  std::stop_source stop;
  auto running = std::async(std::launch::async, [&] {
    return runner.Run([](const QByteArray&) -> Result<void> { return {}; }, [](auto&&...) {},
                      settings, stop.get_token());
  });

  std::optional<LoopbackSocket> app;
  quint16 dataPort = 0;
  if (GetParam().videoPortBusy) {
    ASSERT_TRUE(test::waitUntil([&] { return capture.out().contains("local_port_busy"); }))
        << capture.out().toStdString();
  } else {
    ASSERT_TRUE(test::waitUntil([&] {
      const QString out = capture.out();
      const qsizetype at = out.indexOf("protocol_local_port=");
      if (at < 0) return false;
      // The label is 20 characters long, so "protocol_local_port=40123" followed by a newline
      // yields 40123. Text that is not a number gives 0, which keeps the wait going.
      dataPort = static_cast<quint16>(out.mid(at + 20).section('\n', 0, 0).toUInt());
      return dataPort != 0;
    })) << capture.out().toStdString();
  }
  if (GetParam().appConnects) {
    app = LoopbackSocket::connectTcp(dataPort);
    ASSERT_TRUE(app);
    // The kernel can complete a connection before the run accepts it, so the test waits for the
    // run's own line; otherwise the stop could land in the wait for a client.
    ASSERT_TRUE(test::waitUntil([&] { return capture.out().contains("客户端已连接"); }));
  }

  stop.request_stop();
  ASSERT_EQ(running.wait_for(test::shortWait), std::future_status::ready);
  EXPECT_EQ(running.get(), RelayEnd::stopped);
  if (app) {
    EXPECT_TRUE(app->readUntilClosed(test::shortWait).has_value());
  }
  if (dataPort != 0) {
    // A refused connection shows that the listening socket is gone too. With a busy video port no
    // data port was learned, and the check is skipped.
    EXPECT_FALSE(LoopbackSocket::connectTcp(dataPort).has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(Waits, LocalRelayRunStopTest,
                         ::testing::Values(RunStopCase{"retryingABusyPort", true, false},
                                           RunStopCase{"waitingForTheApp", false, false},
                                           RunStopCase{"servingTheApp", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace streamhop
