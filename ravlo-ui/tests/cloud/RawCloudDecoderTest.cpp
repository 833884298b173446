/*
 * Checks how a raw scanner payload, a 16-byte header followed by 12-byte points, becomes a point
 * cloud. The size rows settle which lengths are accepted, and the remaining tests settle the point
 * values, the colour chosen by height and the dense flag.
 */
#include "cloud/RawCloudDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScannerPayloads.h"

namespace ravlo {
namespace {

using veyrun::payloads::rawCloud;
using veyrun::payloads::XyzPoint;

struct SizeRow {
  const char* name;
  std::size_t size;
  bool ok;
  std::size_t points;
};

class RawCloudSizeTest : public ::testing::TestWithParam<SizeRow> {};

TEST_P(RawCloudSizeTest, AcceptsOnlyHeaderPlusWholePoints) {
  // Zero bytes will do, as the length alone decides here: (40 - 16) / 12 gives 2 points, while 29
  // leaves one byte over and is refused.
  const std::vector<std::uint8_t> payload(GetParam().size, 0);
  const auto cloud = decodeRawCloud(payload);
  ASSERT_EQ(cloud.has_value(), GetParam().ok);
  if (cloud) {
    EXPECT_EQ((*cloud)->size(), GetParam().points);
    EXPECT_EQ((*cloud)->width, GetParam().points);
    EXPECT_EQ((*cloud)->height, 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RawCloudSizeTest,
                         ::testing::Values(SizeRow{"empty", 0, false, 0},
                                           SizeRow{"headerOnly", 16, false, 0},
                                           SizeRow{"onePoint", 28, true, 1},
                                           SizeRow{"onePointAndAByte", 29, false, 0},
                                           SizeRow{"twoPoints", 40, true, 2},
                                           SizeRow{"shorterThanHeader", 15, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RawCloudDecoderTest, KeepsCoordinatesInOrderAndColoursByHeight) {
  const std::vector<XyzPoint> points{
      {1.5f, -2.25f, 20.0f}, {3.0f, 4.0f, -5.0f}, {0.0f, 0.0f, 9.0f}};
  const auto cloud = decodeRawCloud(rawCloud(points));
  ASSERT_TRUE(cloud);
  ASSERT_EQ((*cloud)->size(), 3u);
  const auto& p = (*cloud)->points;
  EXPECT_EQ(p[0].x, 1.5f);
  EXPECT_EQ(p[0].y, -2.25f);
  EXPECT_EQ(p[0].z, 20.0f);
  // The fourth float is the homogeneous coordinate, which has to be 1 for a 4x4 transform to move
  // the point.
  EXPECT_EQ(p[0].data[3], 1.0f);
  EXPECT_EQ((std::array{p[0].r, p[0].g, p[0].b, p[0].a}),
            (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ((std::array{p[1].r, p[1].g, p[1].b}), (std::array<std::uint8_t, 3>{0, 0, 255}));
  // Height 20 gives pure red and -5 pure blue, while 9 falls between two colours, so the 127
  // checks the blending as well as the ends.
  EXPECT_EQ((std::array{p[2].r, p[2].g, p[2].b}), (std::array<std::uint8_t, 3>{127, 255, 0}));
  EXPECT_TRUE((*cloud)->is_dense);
}

TEST(RawCloudDecoderTest, NonFiniteCoordinatesMarkTheCloudNotDense) {
  const std::vector<XyzPoint> points{{0.0f, 0.0f, std::nanf("")}, {1.0f, 1.0f, 1.0f}};
  const auto cloud = decodeRawCloud(rawCloud(points));
  ASSERT_TRUE(cloud);
  EXPECT_FALSE((*cloud)->is_dense);
  EXPECT_EQ((*cloud)->points[0].b, 255);  // NaN takes the lowest stop
}

}  // namespace
}  // namespace ravlo
