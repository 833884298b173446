#pragma once

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "channel/ChannelRegistry.h"
#include "channel/StandardMethodCodec.h"

namespace veyrun::test {

// Sends one message and returns the answer, which these handlers give at once.
inline std::vector<std::uint8_t> sendNow(const ChannelRegistry& registry,
                                         const std::string& channel,
                                         std::vector<std::uint8_t> message) {
  std::optional<std::vector<std::uint8_t>> answer;
  registry.send(channel, std::move(message),
                [&answer](std::vector<std::uint8_t> reply) { answer = std::move(reply); });
  EXPECT_TRUE(answer.has_value()) << "no answer on " << channel;
  return answer.value_or(std::vector<std::uint8_t>());
}

// Calls `method` on a method channel and decodes the reply envelope.
inline MethodReply callMethod(const ChannelRegistry& registry, const std::string& channel,
                              const std::string& method, const EncodableValue& arguments = {}) {
  const auto reply = StandardMethodCodec::decodeEnvelope(
      sendNow(registry, channel, StandardMethodCodec::encodeMethodCall(method, arguments)));
  EXPECT_TRUE(reply.has_value()) << "malformed reply envelope on " << channel;
  return reply.value_or(MethodReply(MethodNotImplemented{}));
}

}  // namespace veyrun::test
