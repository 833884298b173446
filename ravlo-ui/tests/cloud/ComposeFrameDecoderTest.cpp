/*
 * Checks how a composed frame, a pose followed by coloured points, is decoded from bytes. One test
 * compares decoded fields with the values put in; the parameterised one varies the frame's length
 * and the size its header declares, and expects a result only when the two agree.
 */
#include "cloud/ComposeFrameDecoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScannerPayloads.h"

namespace ravlo {
namespace {

using veyrun::payloads::ColouredPoint;
using veyrun::payloads::composedFrame;
using veyrun::payloads::Pose;

// The coordinates are binary fractions that float holds exactly, so the tests can compare them
// with EXPECT_EQ.
Pose samplePose() {
  Pose pose;
  pose.head = 0xA1B2C3D4;
  pose.stamp = {1, 2, 3, 4, 5, 6, 7, 8};
  pose.x = 1.25;
  pose.y = -3.5;
  pose.z = 100.125;
  pose.tail = {11, 12, 13, 14};
  return pose;
}

TEST(ComposeFrameDecoderTest, CarriesThePoseAndTheColouredPoints) {
  const std::vector<ColouredPoint> points{{1.0f, 2.0f, 3.0f, 200, 10, 20, 30},
                                          {-1.0f, -2.0f, -3.0f, 0, 255, 128, 0}};
  const auto frame = decodeComposeFrame(composedFrame(samplePose(), points));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->pose.head, 0xA1B2C3D4u);
  EXPECT_EQ(frame->pose.stamp, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(frame->pose.x, 1.25f);
  EXPECT_EQ(frame->pose.y, -3.5f);
  EXPECT_EQ(frame->pose.z, 100.125f);
  EXPECT_EQ(frame->pose.tail, (std::array<std::uint32_t, 4>{11, 12, 13, 14}));
  ASSERT_EQ(frame->cloud->size(), 2u);
  const auto& p = frame->cloud->points[0];
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.z, 3.0f);
  EXPECT_EQ(p.data[3], 1.0f);
  // The payload carries alpha ahead of the colours: 200, 10, 20, 30 comes back as red 10, green
  // 20, blue 30 and alpha 200.
  EXPECT_EQ((std::array{p.r, p.g, p.b, p.a}), (std::array<std::uint8_t, 4>{10, 20, 30, 200}));
}

struct FrameRow {
  const char* name;
  std::size_t points;
  std::size_t extraBytes;
  // When set, this goes into the header in place of the real size.
  std::optional<std::uint32_t> declared;
  std::size_t truncateTo;  // 0 keeps the whole frame
  bool ok;
  std::size_t decodedPoints;
};

class ComposeFrameSizeTest : public ::testing::TestWithParam<FrameRow> {};

TEST_P(ComposeFrameSizeTest, NeedsExactlyHeaderPlusDeclaredBytes) {
  const FrameRow& row = GetParam();
  const std::vector<ColouredPoint> points(row.points, ColouredPoint{1, 1, 1, 1, 1, 1, 1});
  const std::vector<std::uint8_t> extra(row.extraBytes, 0xEE);
  auto bytes = composedFrame(samplePose(), points, extra, row.declared);
  if (row.truncateTo != 0) {
    bytes.resize(row.truncateTo);
  }
  const auto frame = decodeComposeFrame(bytes);
  ASSERT_EQ(frame.has_value(), row.ok);
  if (frame) {
    EXPECT_EQ(frame->cloud->size(), row.decodedPoints);
  }
}

// The header takes 70 bytes and a point 16. Two points and 8 spare bytes declare 40, and the
// incomplete third point is dropped. Size 101 is one byte short of 70 + 32. The huge size plus 70
// would wrap to 22, less than the 86 bytes present.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ComposeFrameSizeTest,
    ::testing::Values(FrameRow{"headerOnlyNoPoints", 0, 0, std::nullopt, 0, true, 0},
                      FrameRow{"shorterThanHeader", 0, 0, std::nullopt, 69, false, 0},
                      FrameRow{"twoPointsAndEightIgnoredBytes", 2, 8, std::nullopt, 0, true, 2},
                      FrameRow{"declared32ButSize101", 1, 15, 32u, 0, false, 0},
                      // 70 + M wraps in 32 bits; compared in 64 bits it never matches.
                      FrameRow{"hugeDeclaredSize", 1, 0, 0xFFFFFFD0u, 0, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravlo
