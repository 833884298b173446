#include "app/CommandMode.h"

#include <atomic>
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
    statusDuringRun = context.ConnectStatus.load();
    reporter("info", 3, "设备正在进行重连");  // the default reporter must take it
    return [this](const QByteArray& message) -> Result<void> {
      sent.push_back(message);
      return {};
    };
  }
  void CloseStream() override {}
  GlobalContext& context;
  QString sn;
  QString code;
  LinkStatus statusDuringRun = LinkStatus::NotConnected;
  std::vector<QByteArray> sent;
};

class FakeRelay : public LocalRelay {
 public:
  void Run(SendFunction send, StatusReporter, const Relay& relay) override {
    std::lock_guard lock(mutex);
    settings = relay;
    (void)send("upstream");
    ran = true;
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
  std::lock_guard lock(relay->mutex);
  const Relay expected{"udp", "", 5000, "127.0.0.1", 6000, "tcp", "", 40123, "127.0.0.1", 6001};
  EXPECT_EQ(relay->settings, expected);
  EXPECT_EQ(context.config().Relay, expected);
  EXPECT_EQ(link->sent, std::vector<QByteArray>{"upstream"});
}

TEST(CommandModeTest, WithoutALinkItStaysConnecting) {
  GlobalContext context;
  CommandMode(context, Options{}, ModeServices{}).Run();
  EXPECT_EQ(context.ConnectStatus.load(), LinkStatus::Connecting);
}

}  // namespace
}  // namespace streamhop
