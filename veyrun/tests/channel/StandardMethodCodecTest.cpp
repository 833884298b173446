/*
 * Checks the method codec, which puts calls and answers on top of the value codec. A call is a
 * text name followed by argument bytes that are decoded later, on request. An answer envelope
 * starts with a kind byte, 0 for success or 1 for error, and an empty one means the method is not
 * implemented.
 */
#include "channel/StandardMethodCodec.h"

#include <gtest/gtest.h>

namespace veyrun {
namespace {

using Bytes = std::vector<std::uint8_t>;
using DecodeError = StandardCodec::DecodeError;

TEST(StandardMethodCodecTest, aCallKeepsItsNameAndArguments) {
  const EncodableValue arguments = EncodableMap{{"param", true}};
  const auto call = StandardMethodCodec::decodeMethodCall(
      StandardMethodCodec::encodeMethodCall("logWrite", arguments));
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->method, "logWrite");
  ASSERT_TRUE(call->arguments().has_value());
  EXPECT_TRUE(*call->arguments() == arguments);

  // Null arguments come back as no bytes at all, and arguments() reads those as null rather than
  // as an error.
  const auto bare = StandardMethodCodec::decodeMethodCall(
      StandardMethodCodec::encodeMethodCall("getPlatformVersion", {}));
  ASSERT_TRUE(bare.has_value());
  EXPECT_TRUE(bare->argumentBytes.empty());
  EXPECT_TRUE(bare->arguments()->isNull());
}

TEST(StandardMethodCodecTest, brokenArgumentsDoNotHideTheMethodName) {
  Bytes bytes = StandardCodec::encode("getPlatformVersion");
  // 42 is no known type byte. The call still decodes because the arguments are read when
  // arguments() is called, so a handler can see which method was meant.
  bytes.push_back(42);
  const auto call = StandardMethodCodec::decodeMethodCall(bytes);
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->method, "getPlatformVersion");
  EXPECT_FALSE(call->arguments().has_value());
}

TEST(StandardMethodCodecTest, aCallMustStartWithAText) {
  // The integer is well formed as a value, so the refusal is about its shape, not its bytes.
  const auto call = StandardMethodCodec::decodeMethodCall(StandardCodec::encode(7));
  ASSERT_FALSE(call.has_value());
  EXPECT_EQ(call.error(), DecodeError::WrongShape);
  EXPECT_FALSE(StandardMethodCodec::decodeMethodCall(Bytes{}).has_value());
}

TEST(StandardMethodCodecTest, envelopesCarryTheThreeAnswers) {
  const auto success = StandardMethodCodec::decodeEnvelope(
      StandardMethodCodec::encodeSuccessEnvelope(EncodableList{"Linux 6.1"}));
  ASSERT_TRUE(success.has_value());
  EXPECT_EQ(*success, MethodReply(MethodSuccess{EncodableList{"Linux 6.1"}}));

  const auto error = StandardMethodCodec::decodeEnvelope(
      StandardMethodCodec::encodeErrorEnvelope("bad", "it broke", EncodableMap{{"at", 3}}));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(*error, MethodReply(HostError("bad", "it broke", EncodableMap{{"at", 3}})));

  const auto missing = StandardMethodCodec::decodeEnvelope(Bytes{});
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(*missing, MethodReply(MethodNotImplemented{}));
}

struct BadEnvelope {
  const char* name;
  Bytes bytes;
};

class StandardMethodCodecBadEnvelopeTest : public ::testing::TestWithParam<BadEnvelope> {};

TEST_P(StandardMethodCodecBadEnvelopeTest, isRefused) {
  EXPECT_FALSE(StandardMethodCodec::decodeEnvelope(GetParam().bytes).has_value());
}

// Writes the error kind 1, then code, message and null details back to back, so a row can spoil
// one part and keep the rest well formed.
Bytes errorWith(const EncodableValue& code, const EncodableValue& message) {
  Bytes bytes{1};
  StandardCodec::encodeTo(code, bytes);
  StandardCodec::encodeTo(message, bytes);
  StandardCodec::encodeTo({}, bytes);
  return bytes;
}

// errorCut ends after the code x, with message and details missing. errorTrailing adds one byte to
// an otherwise complete envelope, and 2 is neither of the two kinds.
INSTANTIATE_TEST_SUITE_P(Envelopes, StandardMethodCodecBadEnvelopeTest,
                         ::testing::Values(BadEnvelope{"unknownKind", {2, 0}},
                                           BadEnvelope{"successWithoutValue", {0}},
                                           BadEnvelope{"errorCut", {1, 6, 1, 'x'}},
                                           BadEnvelope{"codeNotText", errorWith(5, "m")},
                                           BadEnvelope{"messageNotText", errorWith("c", 5)},
                                           BadEnvelope{"errorTrailing",
                                                       [] {
                                                         Bytes bytes = errorWith("c", "m");
                                                         bytes.push_back(0);
                                                         return bytes;
                                                       }()}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veyrun
