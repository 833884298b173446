/*
 * Tests both ends of the host channels over an in-process ChannelRegistry. HostChannels registers
 * the host's handlers and takes them away when destroyed, while ApmApi and PlatformChannelUtils
 * are the callers. Some tests run caller and host together; the ApmApi reply tests put a scripted
 * handler on the start channel instead, to see how each reply is turned into success or a
 * HostError.
 */
#include "channel/HostChannels.h"

#include <optional>

#include <QTimer>

#include <gtest/gtest.h>

#include "channel/ApmApi.h"
#include "channel/ChannelNames.h"
#include "channel/ChannelTestCalls.h"
#include "channel/HostLog.h"
#include "channel/HostReply.h"
#include "channel/PlatformChannelUtils.h"
#include "support/TestTimeout.h"

namespace veyrun {
namespace {

using Bytes = std::vector<std::uint8_t>;
const std::string apmStart = generatedChannelName("ApmApi", "start");

tl::expected<void, HostError> startApm(const ChannelRegistry& registry) {
  // The temporary ApmApi lives until the end of the full expression, so it is still there while
  // await() waits for the task.
  return test::await(ApmApi(registry).start());
}

TEST(HostChannelsTest, generatedNamesShareTheOnePrefix) {
  EXPECT_EQ(apmStart, "VEYRUN.ApmApi.start");
  EXPECT_EQ(generatedChannelName("WifiStateCallback", "onLost"), "VEYRUN.WifiStateCallback.onLost");
}

TEST(HostChannelsTest, theHostAnswersTheReporterStartWithSuccess) {
  ChannelRegistry registry;
  const HostChannels host(registry);
  EXPECT_TRUE(startApm(registry).has_value());
}

TEST(HostChannelsTest, theHandlersGoWithTheHost) {
  ChannelRegistry registry;
  { const HostChannels host(registry); }
  EXPECT_FALSE(registry.hasHandler(apmStart));
  EXPECT_FALSE(registry.hasHandler(std::string(platformChannel)));
  // With the handler gone the registry answers with empty bytes, which the caller reports as a
  // channel error.
  EXPECT_EQ(startApm(registry).error(), HostReply::channelError());
}

struct StartCase {
  const char* name;
  std::optional<EncodableValue> reply;  // none: the handler drops its reply
  // None means that start() is expected to succeed.
  std::optional<HostError> error;
};

class ApmApiStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(ApmApiStartTest, readsTheHostsReply) {
  ChannelRegistry registry;
  const auto reply = GetParam().reply;
  registry.setMessageHandler(apmStart, [reply](std::span<const std::uint8_t>, BinaryReply answer) {
    // Without a reply, the BinaryReply is destroyed unsent and the caller gets empty bytes.
    if (reply) answer.send(StandardCodec::encode(*reply));
  });
  const auto started = startApm(registry);
  if (!GetParam().error) {
    EXPECT_TRUE(started.has_value());
  } else {
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error(), *GetParam().error) << started.error().what();
  }
}

// The length of the list decides: 0 or 1 elements mean success, 2 give an error's code and
// message, and 3 add its details. A value that is no list, such as true, and a missing reply both
// become the channel error.
INSTANTIATE_TEST_SUITE_P(
    Replies, ApmApiStartTest,
    ::testing::Values(StartCase{"success", EncodableList(), std::nullopt},
                      StartCase{"oneElement", EncodableList{"x"}, std::nullopt},
                      StartCase{"twoElements", EncodableList{"no-sdk", "missing"},
                                HostError("no-sdk", "missing")},
                      StartCase{"errorList", EncodableList{"no-sdk", "missing", "why"},
                                HostError("no-sdk", "missing", "why")},
                      StartCase{"notAList", EncodableValue(true), HostReply::channelError()},
                      StartCase{"noReply", std::nullopt, HostReply::channelError()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApmApiTest, waitsForAReplyThatComesLater) {
  ChannelRegistry registry;
  std::optional<BinaryReply> pending;
  // Moving the reply out keeps it alive after the handler returns; left in place it would be
  // dropped and answered empty at once.
  registry.setMessageHandler(apmStart,
                             [&pending](std::span<const std::uint8_t>, BinaryReply reply) {
                               pending.emplace(std::move(reply));
                             });
  // The timer can't fire until startApm() waits in the event loop, and by then the handler must
  // have filled pending.
  QTimer::singleShot(0, [&pending] {
    pending->send(StandardCodec::encode(EncodableList{"late", "after a while"}));
  });
  const auto started = startApm(registry);
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().code(), "late");
}

class LogWriteTest : public ::testing::Test {
 protected:
  // The switch is state of the whole process, so it is turned on again for the tests that follow.
  void TearDown() override { setHostLogWriting(true); }
  // Declared before host, so it is destroyed after it and host can still remove its handlers.
  ChannelRegistry registry;
  HostChannels host{registry};
};

TEST_F(LogWriteTest, switchesTheHostsOwnLines) {
  PlatformChannelUtils::logWrite(registry, false);
  EXPECT_FALSE(hostLog().isInfoEnabled());
  EXPECT_FALSE(hostLog().isWarningEnabled());
  PlatformChannelUtils::logWrite(registry, true);
  EXPECT_TRUE(hostLog().isInfoEnabled());
}

TEST_F(LogWriteTest, refusesArgumentsWithoutABooleanParam) {
  const std::string channel(platformChannel);
  // Three wrong shapes: no arguments, a "param" holding the text "true", and a bare boolean in a
  // list without the key.
  for (const EncodableValue& arguments :
       {EncodableValue(), EncodableValue(EncodableMap{{"param", "true"}}),
        EncodableValue(EncodableList{true})}) {
    const auto reply = test::callMethod(registry, channel, "logWrite", arguments);
    ASSERT_TRUE(std::holds_alternative<HostError>(reply));
    EXPECT_EQ(std::get<HostError>(reply).code(), "bad-args");
  }
  // A refused call must leave the switch as it was. Below, an unknown method is reported as not
  // implemented even though its arguments are well formed.
  EXPECT_TRUE(hostLog().isInfoEnabled());
  EXPECT_TRUE(std::holds_alternative<MethodNotImplemented>(
      test::callMethod(registry, channel, "logRead", EncodableMap{{"param", true}})));
}

}  // namespace
}  // namespace veyrun
