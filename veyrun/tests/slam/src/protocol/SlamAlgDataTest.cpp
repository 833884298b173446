/*
 * Checks how SlamAlgData turns a relay frame into a type and a payload, and how it prints itself
 * and gives its JSON text. relayFrame builds the input: sixteen bytes of framing, the last four a
 * trailer, around the payload. The broken frames run as rows of one parameterized test, each with
 * the error code it must give.
 */
#include "slam/src/protocol/SlamAlgData.h"

#include <gtest/gtest.h>

#include "QtEnvelopes.h"
#include "ScannerPayloads.h"

namespace veyrun {
namespace {

using payloads::relayFrame;

// The trailer is nonzero here to show that its content does not hinder decoding.
TEST(SlamAlgDataTest, DecodesEachTypeCodeWithPayloadUnchanged) {
  const payloads::Pose pose{.x = 1.5, .y = -2.0, .z = 3.25};
  const QByteArray payload = payloads::toQByteArray(payloads::poses(std::span(&pose, 1)));
  for (std::uint32_t code = 0; code <= 4; ++code) {
    const auto value = SlamAlgData::decode(relayFrame(code, payload, 0xDEADBEEF));
    ASSERT_TRUE(value) << code;
    EXPECT_EQ(value->type, static_cast<SlamDataType>(code));
    EXPECT_EQ(value->data, payload);
  }
}

struct BadFrame {
  const char* name;
  QByteArray bytes;
  SlamAlgDataError code;
};

class SlamAlgDataBadFrameTest : public ::testing::TestWithParam<BadFrame> {};

TEST_P(SlamAlgDataBadFrameTest, FailsWithItsCode) {
  const auto value = SlamAlgData::decode(GetParam().bytes);
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().code, GetParam().code);
}

const QByteArray wholeFrame = relayFrame(2, QByteArray(8, 'p'));

// wholeFrame has an 8-byte payload and so 24 bytes: 23 leave the trailer one byte short, 14 leave
// only two payload bytes. In the last row the length 0xFFFFFFF4 plus the 12 header bytes is
// exactly 2^32, which wraps to 0 in 32-bit arithmetic, so the row fails if the bounds check wraps.
INSTANTIATE_TEST_SUITE_P(
    Rows, SlamAlgDataBadFrameTest,
    ::testing::Values(
        BadFrame{"elevenBytes", wholeFrame.first(11), SlamAlgDataError::tooShort},
        BadFrame{"trailerMissing", wholeFrame.first(wholeFrame.size() - 1),
                 SlamAlgDataError::outOfRange},
        BadFrame{"payloadCut", wholeFrame.first(14), SlamAlgDataError::outOfRange},
        BadFrame{"typeFive", relayFrame(5, "x"), SlamAlgDataError::outOfRange},
        BadFrame{"typeMax", relayFrame(0xFFFFFFFF, "x"), SlamAlgDataError::outOfRange},
        BadFrame{"lengthNear4GiB",
                 QByteArray("\xFF\x70\xC4\x25\0\0\0\0\xFF\xFF\xFF\xF4", 12) + QByteArray(4, '\0'),
                 SlamAlgDataError::outOfRange}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SlamAlgDataTest, TooShortCarriesTheDecodeErrorText) {
  const auto value = SlamAlgData::decode(QByteArray(3, '\0'));
  ASSERT_FALSE(value);
  EXPECT_EQ(value.error().detail, "SlamAlgData decode error");
}

TEST(SlamAlgDataTest, EmptyPayloadIsSixteenBytes) {
  const QByteArray frame = relayFrame(0, QByteArray());
  ASSERT_EQ(frame.size(), 16);
  const auto value = SlamAlgData::decode(frame);
  ASSERT_TRUE(value);
  EXPECT_TRUE(value->data.isEmpty());
}

TEST(SlamAlgDataTest, TextForm) {
  EXPECT_EQ((SlamAlgData{SlamDataType::frameData, QByteArray(70, 'x')}).toString(),
            "SlamAlgData{type: SlamDataType.frameData, data size: 70}");
}

TEST(SlamAlgDataTest, JsonTextOnlyForValidUtf8Json) {
  EXPECT_EQ((SlamAlgData{SlamDataType::json, "{\"m\":\"\xC3\xA9\"}"}).jsonText(),
            QString::fromUtf8("{\"m\":\"\xC3\xA9\"}"));
  // 0xC3 opens a two-byte UTF-8 character and the quote after it cannot be its second byte, so
  // there is no text to give.
  EXPECT_FALSE((SlamAlgData{SlamDataType::json, "{\"m\":\"\xC3\"}"}).jsonText());
  EXPECT_FALSE((SlamAlgData{SlamDataType::pose, "{}"}).jsonText());
}

}  // namespace
}  // namespace veyrun
