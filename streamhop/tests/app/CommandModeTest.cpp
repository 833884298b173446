#include "app/CommandMode.h"

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "support/Waits.h"

namespace streamhop {
namespace {

class FakeLink : public ScannerLink {
 public:
  explicit FakeLink(GlobalContext& context) : context(context) {}
  SendFunction Run(const QString& deviceSn, const QString& secret, StatusReporter reporter,
                   const Config&) override {
    sn = deviceSn;
    code = secret;
    // Taken here because the status moves on to Connected once the link is made, so a check after
    // the run could not see Connecting.
    statusDuringRun = context.ConnectStatus.load();
    reporter("info", 3, "设备正在进行重连");  // the default reporter must take it
    // The returned function captures this, so the link has to outlive every relay that sends
    // through it.
    return [this](const QByteArray& message) -> Result<void> {
      sent.push_back(message);
      return {};
    };
  }
  void CloseStream() override {}
  void Shut() override {}
  GlobalContext& context;
  QString sn;
  QString code;
  LinkStatus statusDuringRun = LinkStatus::NotConnected;
  std::vector<QByteArray> sent;
};

class FakeRelay : public LocalRelay {
 public:
  RelayEnd Run(SendFunction send, StatusReporter, const Relay& relay, std::stop_token) override {
    std::lock_guard lock(mutex);
    settings = relay;
    (void)send("upstream");
    // Set last and still under the lock: a test that sees ran and then takes the mutex finds both
    // the settings and the sent message complete.
    ran = true;
    return RelayEnd::stopped;
  }
  std::mutex mutex;
  Relay settings;
  std::atomic<bool> ran{false};
};

TEST(CommandModeTest, LinksThenStartsTheRelayWithTheOptionsEndpoints) {
  GlobalContext context;
  Config config;
  config.Server = {"A1", "123456"};
  config.Relay.VideoLocalIp = "10.1.1.1";
  context.setConfig(config);
  auto link = std::make_shared<FakeLink>(context);
  auto relay = std::make_shared<FakeRelay>();
  Options options;
  options.protocolConnectionType = "tcp";
  options.protocolLocalPort = 40123;

  CommandMode(context, options, ModeServices{link, relay, nullptr, nullptr}).Run();

  EXPECT_EQ(link->sn, "A1");
  EXPECT_EQ(link->code, "123456");
  EXPECT_EQ(link->statusDuringRun, LinkStatus::Connecting);
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::Connected);
  ASSERT_TRUE(test::waitUntil([&] { return relay->ran.load(); }));
  // Also covers link->sent, which the fake relay fills while it holds this mutex.
  std::lock_guard lock(relay->mutex);
  const Relay expected{"udp", "", 5000, "127.0.0.1", 6000, "tcp", "", 40123, "127.0.0.1", 6001};
  EXPECT_EQ(relay->settings, expected);
  EXPECT_EQ(context.config().Relay, expected);
  EXPECT_EQ(link->sent, std::vector<QByteArray>{"upstream"});
}

// A link whose Run holds until the link is shut, when told to.
class HoldingLink : public ScannerLink {
 public:
  explicit HoldingLink(bool holds) : holds(holds) {}
  SendFunction Run(const QString&, const QString&, StatusReporter, const Config&) override {
    std::unique_lock lock(mutex);
    running = true;
    // The flag is kept, so a Shut that comes before this wait still ends it; with holds false the
    // wait returns at once.
    changed.wait(lock, [this] { return !holds || shut; });
    return [](const QByteArray&) -> Result<void> { return {}; };
  }
  void CloseStream() override {}
  void Shut() override {
    std::lock_guard lock(mutex);
    shut = true;
    changed.notify_all();
  }
  bool isRunning() {
    std::lock_guard lock(mutex);
    return running;
  }
  bool isShut() {
    std::lock_guard lock(mutex);
    return shut;
  }

 private:
  const bool holds;
  std::mutex mutex;
  std::condition_variable changed;
  bool running = false;
  bool shut = false;
};

// A relay that runs until stopped.
class StoppableRelay : public LocalRelay {
 public:
  RelayEnd Run(SendFunction, StatusReporter, const Relay&, std::stop_token stop) override {
    running = true;
    std::mutex mutex;
    std::unique_lock lock(mutex);
    // The predicate is never true, so only a stop request ends the wait. The mutex can be local
    // because it guards no shared data.
    std::condition_variable_any().wait(lock, stop, [] { return false; });
    return RelayEnd::stopped;
  }
  std::atomic<bool> running{false};
};

struct StopCase {
  const char* name;
  bool linkHolds;  // stopped while the link is being made; else while the relay runs
};

class CommandModeStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(CommandModeStopTest, AStopShutsTheLinkAndEndsTheRun) {
  GlobalContext context;
  auto link = std::make_shared<HoldingLink>(GetParam().linkHolds);
  auto relay = std::make_shared<StoppableRelay>();
  CommandMode mode(context, Options{}, ModeServices{link, relay, nullptr, nullptr});
  std::stop_source stop;
  auto running = std::async(std::launch::async, [&] { return mode.Run(stop.get_token()); });
  // The stop must land in the chosen stage, so the test first waits until the link or the relay
  // has been entered.
  ASSERT_TRUE(test::waitUntil(
      [&] { return GetParam().linkHolds ? link->isRunning() : relay->running.load(); }));

  stop.request_stop();
  ASSERT_EQ(running.wait_for(test::shortWait), std::future_status::ready);
  EXPECT_EQ(running.get(), RelayEnd::stopped);
  EXPECT_TRUE(link->isShut());
  // The flag is never reset, so it tells whether the relay was ever started: a stop while linking
  // must keep it from starting.
  EXPECT_EQ(relay->running.load(), !GetParam().linkHolds);
}

INSTANTIATE_TEST_SUITE_P(Where, CommandModeStopTest,
                         ::testing::Values(StopCase{"whileLinking", true},
                                           StopCase{"whileRelaying", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class BadSettingsRelay : public LocalRelay {
 public:
  RelayEnd Run(SendFunction, StatusReporter, const Relay&, std::stop_token) override {
    return RelayEnd::badSettings;
  }
};

TEST(CommandModeTest, ARelayThatCannotRunEndsTheRunWithItsEnd) {
  GlobalContext context;
  CommandMode mode(context, Options{},
                   ModeServices{std::make_shared<HoldingLink>(false),
                                std::make_shared<BadSettingsRelay>(), nullptr, nullptr});
  EXPECT_EQ(mode.Run(), RelayEnd::badSettings);
}

// With no link to call, nothing moves the status past the Connecting set at the start, and Run
// still returns.
TEST(CommandModeTest, WithoutALinkItStaysConnecting) {
  GlobalContext context;
  CommandMode(context, Options{}, ModeServices{}).Run();
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::Connecting);
}

}  // namespace
}  // namespace streamhop
