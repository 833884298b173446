/*
 * Pins down the rules of message delivery by channel name: who may set, replace and remove a
 * handler, and that a sender gets exactly one answer. Most tests register small lambdas and send
 * through test::sendNow, which itself fails when no answer comes back at once. Empty bytes
 * therefore mean "answered with nothing", not "never answered".
 */
#include "channel/ChannelRegistry.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "channel/ChannelTestCalls.h"

namespace veyrun {
namespace {

using Bytes = std::vector<std::uint8_t>;

BinaryMessageHandler answering(Bytes answer) {
  return [answer](std::span<const std::uint8_t>, BinaryReply reply) { reply.send(answer); };
}

TEST(ChannelRegistryTest, aChannelWithoutHandlerAnswersNothing) {
  const ChannelRegistry registry;
  EXPECT_TRUE(test::sendNow(registry, "nobody", {1}).empty());
}

TEST(ChannelRegistryTest, theHandlerGetsTheMessageAndAnswers) {
  ChannelRegistry registry;
  Bytes seen;
  registry.setMessageHandler("echo",
                             [&seen](std::span<const std::uint8_t> message, BinaryReply reply) {
                               seen.assign(message.begin(), message.end());
                               reply.send({9});
                             });
  EXPECT_EQ(test::sendNow(registry, "echo", {1, 2}), Bytes{9});
  EXPECT_EQ(seen, (Bytes{1, 2}));
}

TEST(ChannelRegistryTest, droppedOrThrowingHandlersStillAnswerOnce) {
  ChannelRegistry registry;
  // This handler lets its BinaryReply be destroyed unsent, and the next one throws with the reply
  // still unsent. Both must end in one empty answer, with the exception kept inside send().
  registry.setMessageHandler("drops", [](std::span<const std::uint8_t>, BinaryReply) {});
  registry.setMessageHandler("throws", [](std::span<const std::uint8_t>, BinaryReply) {
    throw std::runtime_error("boom");
  });
  for (const char* channel : {"drops", "throws"}) {
    int answers = 0;
    registry.send(channel, {}, [&answers](Bytes reply) {
      EXPECT_TRUE(reply.empty());
      ++answers;
    });
    EXPECT_EQ(answers, 1) << channel;
  }
}

TEST(ChannelRegistryTest, anOwnerRemovesOnlyTheHandlersItStillHolds) {
  ChannelRegistry registry;
  // Owners are told apart by address: both ints hold 0, yet they count as two owners.
  const int first = 0;
  const int second = 0;
  registry.setMessageHandler("a", answering({1}), &first);
  registry.setMessageHandler("b", answering({2}), &first);
  registry.setMessageHandler("b", answering({3}), &second);  // taken over
  registry.setMessageHandler("host", answering({4}));

  // "b" passed from first to second, so a removal in first's name leaves the handler that answers
  // 3 in place.
  registry.setMessageHandler("b", nullptr, &first);  // not first's any more
  EXPECT_EQ(test::sendNow(registry, "b", {}), Bytes{3});

  registry.removeHandlersOf(&first);
  registry.removeHandlersOf(nullptr);  // never the host's own
  EXPECT_FALSE(registry.hasHandler("a"));
  EXPECT_TRUE(registry.hasHandler("b"));
  EXPECT_TRUE(registry.hasHandler("host"));
}

TEST(ChannelRegistryTest, aHandlerMayRemoveItselfWhileItRuns) {
  ChannelRegistry registry;
  registry.setMessageHandler("once", [&registry](std::span<const std::uint8_t>, BinaryReply reply) {
    // The handler gives up its own registration before it answers, so the reply must still work
    // after the removal.
    registry.setMessageHandler("once", nullptr);
    reply.send({1});
  });
  EXPECT_EQ(test::sendNow(registry, "once", {}), Bytes{1});
  EXPECT_TRUE(test::sendNow(registry, "once", {}).empty());
}

}  // namespace
}  // namespace veyrun
