/*
 * Checks both directions of the reply list: bytes read back into success or a HostError, and an
 * action's exception turned into a list. A table of replies drives the reading test, where a row
 * without an error expects success. The other tests pin the wording of the channel error that many
 * rows expect and the lists that replyTo builds.
 */
#include "channel/HostReply.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "channel/StandardCodec.h"

namespace veyrun {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct ReplyCase {
  const char* name;
  Bytes reply;
  std::optional<HostError> error;  // none: success
};

class HostReplyReadTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(HostReplyReadTest, readsTheReplyList) {
  const auto result = HostReply::read(GetParam().reply);
  if (!GetParam().error) {
    // Streamed text is evaluated only when the expectation fails, so error() is not called on a
    // success.
    EXPECT_TRUE(result.has_value()) << result.error().what();
    return;
  }
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), *GetParam().error) << result.error().what();
}

Bytes listOf(EncodableList items) {
  return StandardCodec::encode(std::move(items));
}

const HostError channelError = HostReply::channelError();

// In the malformed row, 7 opens a list and 3 announces three items, but a single null follows, so
// it fails like a missing reply. A list of one item is still a success. From two items on it is an
// error, where a null message becomes empty text and a fourth item is ignored.
INSTANTIATE_TEST_SUITE_P(
    Replies, HostReplyReadTest,
    ::testing::Values(ReplyCase{"noReply", {}, channelError},
                      ReplyCase{"notAList", StandardCodec::encode("ok"), channelError},
                      ReplyCase{"none", StandardCodec::encode({}), channelError},
                      ReplyCase{"malformed", {7, 3, 0}, channelError},
                      ReplyCase{"emptyList", listOf({}), std::nullopt},
                      ReplyCase{"oneElement", listOf({"only"}), std::nullopt},
                      // Two elements: the details are missing and count as none.
                      ReplyCase{"twoElements", listOf({"e1", "m1"}), HostError("e1", "m1")},
                      ReplyCase{"threeElements", listOf({"e2", "m2", EncodableMap{{"k", 1}}}),
                                HostError("e2", "m2", EncodableMap{{"k", 1}})},
                      ReplyCase{"fourElements", listOf({"e3", {}, 9, "ignored"}),
                                HostError("e3", "", 9)},
                      ReplyCase{"codeNotText", listOf({5, "m"}), channelError}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HostReplyTest, channelErrorHasTheHostsWords) {
  EXPECT_EQ(channelError.code(), "channel-error");
  EXPECT_EQ(channelError.message(), "Unable to establish connection on channel.");
  EXPECT_TRUE(channelError.details().isNull());
}

TEST(HostReplyTest, replyToTurnsFailuresIntoLists) {
  EXPECT_TRUE(HostReply::replyTo([] {}) == EncodableList());
  // A HostError keeps its three parts; a plain exception gets the code error, its own text and
  // null details.
  EXPECT_TRUE(HostReply::replyTo([] { throw HostError("busy", "later", 3); }) ==
              (EncodableList{"busy", "later", 3}));
  EXPECT_TRUE(HostReply::replyTo([] { throw std::runtime_error("disk full"); }) ==
              (EncodableList{"error", "disk full", {}}));
}

}  // namespace
}  // namespace veyrun
