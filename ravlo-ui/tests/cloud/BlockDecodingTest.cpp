// The decoders build clouds a block of points at a time; these check every point of such a
// cloud against the plain per-point rules, across block and register boundaries.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <draco/compression/encode.h>
#include <draco/point_cloud/point_cloud_builder.h>

#include "ScannerPayloads.h"
#include "cloud/ComposeFrameDecoder.h"
#include "cloud/DracoCloudDecoder.h"
#include "cloud/ElevationRamp.h"
#include "cloud/RawCloudDecoder.h"

namespace ravlo {
namespace {

using veyrun::payloads::ColouredPoint;
using veyrun::payloads::XyzPoint;

constexpr float infinity = std::numeric_limits<float>::infinity();

// Builds the expected colour word from the one-height function elevationColor, with blue in the
// lowest byte and a full alpha on top. Red 1, green 2 and blue 3 give 0xff010203.
std::uint32_t scalarPacked(float z) {
  const Rgb rgb = elevationColor(z);
  return std::uint32_t{rgb.b} | std::uint32_t{rgb.g} << 8 | std::uint32_t{rgb.r} << 16 |
         0xff000000u;
}

// The stops, their float neighbours, the ends of the range and what lies beyond them.
std::vector<float> edgeHeights() {
  // The order matters to other code here: the two NaNs come first and the two infinities next.
  // mixedPoints skips the NaNs by starting at index 2, and the point group test expects finite
  // input once four entries are dropped. Add new heights after these.
  std::vector<float> heights{std::nanf(""),
                             -std::nanf(""),
                             infinity,
                             -infinity,
                             -0.0f,
                             0.0f,
                             std::numeric_limits<float>::denorm_min(),
                             -1e30f,
                             1e30f};
  // Blends that a fused multiply-add would round to the byte below: the ramp rounds the
  // product and the sum apart.
  for (const std::uint32_t bits : {0x40616162u, 0x40730ca6u, 0x408376abu, 0x4091d1d3u, 0x40a497ccu,
                                   0x40d1deacu, 0x416f9f3eu}) {
    // Building the floats from their bits keeps the exact values, since a neighbouring float need
    // not show the rounding difference.
    heights.push_back(std::bit_cast<float>(bits));
  }
  for (int k = 0; k <= 5; ++k) {
    // The six stops lie 4.4 apart, from -2 to 20: -2, 2.4, 6.8, 11.2, 15.6 and 20. Their direct
    // neighbours show whether a height falls into the right segment.
    const float stop = -2.0f + 22.0f * static_cast<float>(k) / 5.0f;
    heights.insert(heights.end(),
                   {stop, std::nextafter(stop, -infinity), std::nextafter(stop, infinity)});
  }
  return heights;
}

// Used for failure messages. The switch has no default, so a compiler can warn when a new kernel
// is missing here.
const char* kernelName(RampKernel kernel) {
  switch (kernel) {
    case RampKernel::scalar:
      return "scalar";
    case RampKernel::sse2:
      return "sse2";
    case RampKernel::avx2:
      return "avx2";
  }
  return "?";
}

TEST(ElevationColorsTest, EveryHeightInEveryLaneGetsTheScalarRampsColour) {
  std::vector<float> heights = edgeHeights();
  // The step is 2 to the power of -10, so the sum stays exact, and the range reaches one unit past
  // the stops at either end.
  for (float z = -3.0f; z < 21.0f; z += 0.0009765625f) heights.push_back(z);
  for (const RampKernel kernel : rampKernels()) {
    // Each height once in every lane position, and a tail that is no whole register.
    for (std::size_t shift = 0; shift < 8; ++shift) {
      const std::vector<float> shifted(heights.begin() + static_cast<std::ptrdiff_t>(shift),
                                       heights.end());
      // The output has to be sized beforehand, with one word for each height.
      std::vector<std::uint32_t> packed(shifted.size());
      elevationColors(shifted, packed, kernel);
      for (std::size_t i = 0; i < shifted.size(); ++i) {
        ASSERT_EQ(packed[i], scalarPacked(shifted[i]))
            << "z " << shifted[i] << " shift " << shift << " kernel " << kernelName(kernel);
      }
    }
  }
}

// Counts 12 bytes for a point, so XyzPoint has to be three floats without padding.
std::vector<std::uint8_t> xyzBytes(const std::vector<XyzPoint>& points) {
  std::vector<std::uint8_t> bytes(points.size() * 12);
  std::memcpy(bytes.data(), points.data(), bytes.size());
  return bytes;
}

TEST(PointElevationColorsTest, EveryHeightInEveryLaneOfAPointGroupGetsTheScalarRampsColour) {
  std::vector<XyzPoint> points;
  // The x and y values differ from the edge heights, so a kernel that takes its height from the
  // wrong axis gives wrong colours.
  for (const float z : edgeHeights()) points.push_back({1.0f, 2.0f, z});
  for (float z = -3.0f; z < 21.0f; z += 0.0078125f) points.push_back({-z, z, z});
  for (const RampKernel kernel : rampKernels()) {
    for (std::size_t shift = 0; shift < 8; ++shift) {
      const std::vector<XyzPoint> shifted(points.begin() + static_cast<std::ptrdiff_t>(shift),
                                          points.end());
      std::vector<std::uint32_t> packed(shifted.size());
      // One call does two jobs: it fills in the colours and reports whether the coordinates are
      // all finite.
      const bool finite = pointElevationColors(xyzBytes(shifted), packed, kernel);
      EXPECT_EQ(finite, shift >= 4) << kernelName(kernel);  // NaN and infinities come first
      // The colours are checked even when the result was false, since a non-finite coordinate must
      // not stop or spoil the colouring.
      for (std::size_t i = 0; i < shifted.size(); ++i) {
        ASSERT_EQ(packed[i], scalarPacked(shifted[i].z))
            << "z " << shifted[i].z << " shift " << shift << " kernel " << kernelName(kernel);
      }
    }
  }
}

// One non-finite coordinate at every point and axis of runs that end inside, at and past a
// group of eight.
TEST(PointElevationColorsTest, OneNonFiniteCoordinateAnywhereIsSeen) {
  for (const RampKernel kernel : rampKernels()) {
    // 7 is a tail alone, 8 a whole group, 9 a group with one point left over, and 23 two groups
    // with a tail of seven.
    for (const std::size_t count : {1u, 7u, 8u, 9u, 16u, 17u, 23u}) {
      const std::vector<XyzPoint> finitePoints(count, XyzPoint{1.0f, 2.0f, 3.0f});
      std::vector<std::uint32_t> packed(count);
      // The finite run comes first, so a kernel that reports false for everything fails here.
      EXPECT_TRUE(pointElevationColors(xyzBytes(finitePoints), packed, kernel));
      for (std::size_t point = 0; point < count; ++point) {
        for (int axis = 0; axis < 3; ++axis) {
          for (const float bad : {std::nanf(""), infinity, -infinity}) {
            // A fresh copy for each case keeps exactly one bad value in the run.
            std::vector<XyzPoint> points = finitePoints;
            (&points[point].x)[axis] = bad;
            EXPECT_FALSE(pointElevationColors(xyzBytes(points), packed, kernel))
                << kernelName(kernel) << " count " << count << " point " << point << " axis "
                << axis << " value " << bad;
          }
        }
      }
    }
  }
}

// Tests that expect a dense cloud need finite, because a single infinity makes a cloud not dense.
enum class Heights { withInfinities, finite };

// Random points with the edge heights but NaN mixed in.
std::vector<XyzPoint> mixedPoints(std::size_t count, Heights kept = Heights::withInfinities) {
  // The fixed seed gives the same points on each run, so a failure can be repeated.
  std::mt19937 random(5);
  // The range reaches past the ramp's ends at -2 and 20, so clamped heights occur among the random
  // ones too.
  std::uniform_real_distribution<float> coordinate(-4.0f, 24.0f);
  std::vector<XyzPoint> points(count);
  for (auto& p : points) p = {coordinate(random), coordinate(random), coordinate(random)};
  const std::vector<float> edges = edgeHeights();
  // Starts at 2 to leave out the two NaNs at the front of the list.
  for (std::size_t i = 2; i < edges.size(); ++i) {
    if (kept == Heights::withInfinities || std::isfinite(edges[i])) {
      // Scatters the edge heights over the cloud: with 1031 points, entry 2 lands at 74 and entry
      // 33 at 1221 - 1031 = 190. The counts in use share no factor with 37 and exceed the number
      // of entries, so no edge height overwrites another.
      points[i * 37 % count].z = edges[i];
    }
  }
  return points;
}

// Checks a cloud against its source points one by one. A failed ASSERT leaves this helper only,
// and the calling test runs on.
void expectHeightColoured(const Cloud& cloud, const std::vector<XyzPoint>& points) {
  ASSERT_EQ(cloud.size(), points.size());
  ASSERT_EQ(cloud.width, points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& p = cloud.points[i];
    // Comparing bytes rather than floats tells -0.0 from 0.0, so the coordinates must arrive bit
    // for bit.
    ASSERT_EQ(std::memcmp(p.data, &points[i], 12), 0) << i;
    ASSERT_EQ(p.data[3], 1.0f) << i;
    ASSERT_EQ(p.rgba, scalarPacked(points[i].z)) << i;
  }
}

TEST(RawCloudBlocksTest, EveryPointKeepsItsCoordinatesAndItsHeightsColour) {
  // The counts lie around 4, 8, 256 and 512, where a loop over registers or blocks would hand over
  // to its tail. 1031 is two blocks of 512 and seven points more.
  for (const std::size_t count :
       {1u, 3u, 4u, 5u, 7u, 8u, 9u, 255u, 256u, 257u, 511u, 512u, 513u, 520u, 521u, 1031u}) {
    // Makes at least 40 points and then cuts them down, because the edge heights need that many
    // places; with a count of 1 they would all fall on the same point.
    std::vector<XyzPoint> points = mixedPoints(std::max<std::size_t>(count, 40));
    points.resize(count);
    const auto cloud = decodeRawCloud(veyrun::payloads::rawCloud(points));
    ASSERT_TRUE(cloud) << count;
    expectHeightColoured(**cloud, points);
  }
}

// Every point's 32 bytes (padding included) from each kernel, against the scalar one's, for
// counts around groups of eight and blocks of points.
TEST(HeightColouredCloudTest, EveryKernelBuildsTheScalarKernelsBytes) {
  for (const std::size_t count : {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 511u, 512u, 513u, 1031u}) {
    std::vector<XyzPoint> points = mixedPoints(std::max<std::size_t>(count, 40));
    points.resize(count);
    const std::vector<std::uint8_t> bytes = xyzBytes(points);
    const CloudPtr scalar = heightColouredCloud(bytes, RampKernel::scalar);
    // The scalar result is itself checked against the per-point rules first, so agreeing with it
    // means more than sharing its mistakes.
    expectHeightColoured(*scalar, points);
    for (const RampKernel kernel : rampKernels()) {
      const CloudPtr cloud = heightColouredCloud(bytes, kernel);
      ASSERT_EQ(cloud->size(), count);
      EXPECT_EQ(cloud->is_dense, scalar->is_dense) << kernelName(kernel) << " count " << count;
      for (std::size_t i = 0; i < count; ++i) {
        ASSERT_EQ(std::memcmp(&cloud->points[i], &scalar->points[i], sizeof(Point)), 0)
            << kernelName(kernel) << " count " << count << " point " << i;
      }
    }
  }
}

TEST(HeightColouredCloudTest, OneNonFiniteCoordinateAtAGroupOrBlockEdgeMakesItNotDense) {
  // The index 1030 is the last point, and 1024 to 1030 form a tail of seven behind the last whole
  // group of eight.
  constexpr std::size_t count = 1031;
  for (const RampKernel kernel : rampKernels()) {
    // The indices are the first and last points of groups and blocks, such as 511 and 512, and the
    // ends of the tail.
    for (const std::size_t point : {0u, 7u, 8u, 511u, 512u, 1023u, 1024u, 1029u, 1030u}) {
      for (int axis = 0; axis < 3; ++axis) {
        std::vector<XyzPoint> points(count, XyzPoint{1.0f, 2.0f, 3.0f});
        (&points[point].x)[axis] = std::nanf("");
        EXPECT_FALSE(heightColouredCloud(xyzBytes(points), kernel)->is_dense)
            << kernelName(kernel) << " point " << point << " axis " << axis;
      }
    }
    // The counterpart without a bad value: the same number of finite points has to give a dense
    // cloud.
    EXPECT_TRUE(
        heightColouredCloud(xyzBytes(std::vector<XyzPoint>(count, XyzPoint{1, 2, 3})), kernel)
            ->is_dense);
  }
}

// One bad coordinate: which point, which axis (0 to 2 for x, y and z) and the value put there.
struct NonFiniteRow {
  const char* name;
  std::size_t point;  // of 1031
  int axis;
  float value;
};

class NonFiniteCoordinateTest : public ::testing::TestWithParam<NonFiniteRow> {};

// Sends the same points through the raw and the composed decoder, as both have to notice the bad
// coordinate.
TEST_P(NonFiniteCoordinateTest, OneCoordinateAnywhereMakesTheCloudNotDense) {
  std::vector<XyzPoint> points(1031, XyzPoint{1.0f, 2.0f, 3.0f});
  const auto& row = GetParam();
  (&points[row.point].x)[row.axis] = row.value;
  const auto raw = decodeRawCloud(veyrun::payloads::rawCloud(points));
  ASSERT_TRUE(raw);
  EXPECT_FALSE((*raw)->is_dense);

  std::vector<ColouredPoint> coloured;
  // The colour bytes are small fixed numbers, so the coordinate is the only thing in the point
  // that is not finite.
  for (const auto& p : points) coloured.push_back({p.x, p.y, p.z, 1, 2, 3, 4});
  const auto frame = decodeComposeFrame(veyrun::payloads::composedFrame({}, coloured));
  ASSERT_TRUE(frame);
  EXPECT_FALSE(frame->cloud->is_dense);
}

// 256 is the first point after a block of that size, 517 lies inside a group of eight (512 to
// 519), and 1030 is in the tail.
INSTANTIATE_TEST_SUITE_P(Places, NonFiniteCoordinateTest,
                         ::testing::Values(NonFiniteRow{"firstX", 0, 0, std::nanf("")},
                                           NonFiniteRow{"middleY", 517, 1, infinity},
                                           NonFiniteRow{"blockEdgeZ", 256, 2, -infinity},
                                           NonFiniteRow{"lastX", 1030, 0, infinity},
                                           NonFiniteRow{"lastZ", 1030, 2, std::nanf("")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComposeFrameBlocksTest, EveryPointKeepsItsBytesAndAColourWordIsNoCoordinate) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<ColouredPoint> points;
  // Only finite heights go in, because the cloud has to come out dense at the end.
  for (const auto& p : mixedPoints(1031, Heights::finite)) {
    points.push_back({p.x, p.y, p.z, static_cast<std::uint8_t>(byte(random)),
                      static_cast<std::uint8_t>(byte(random)),
                      static_cast<std::uint8_t>(byte(random)),
                      static_cast<std::uint8_t>(byte(random))});
  }
  // Colour bytes that read as a NaN float where a coordinate would be.
  points[700] = {1.0f, 2.0f, 3.0f, 0x01, 0x00, 0xc0, 0x7f};
  const auto frame = decodeComposeFrame(veyrun::payloads::composedFrame({}, points));
  ASSERT_TRUE(frame);
  const Cloud& cloud = *frame->cloud;
  ASSERT_EQ(cloud.size(), points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point& p = cloud.points[i];
    ASSERT_EQ(std::memcmp(p.data, &points[i].x, 12), 0) << i;
    ASSERT_EQ(p.data[3], 1.0f) << i;
    // The intensity travels in the alpha byte, unlike in the height-coloured clouds, where alpha
    // is 255.
    ASSERT_EQ((std::array{p.a, p.r, p.g, p.b}),
              (std::array{points[i].intensity, points[i].red, points[i].green, points[i].blue}))
        << i;
  }
  // Read as a little-endian float, the colour bytes of point 700 are 0x7fc00001, a NaN. A finite
  // check that took in the colour word would report this cloud as not dense.
  EXPECT_TRUE(cloud.is_dense);
}

TEST(DracoCloudBlocksTest, LosslessPositionsAreColouredPointByPoint) {
  const std::vector<XyzPoint> points = mixedPoints(1031, Heights::finite);
  draco::PointCloudBuilder builder;
  // The number of points has to be known before any attribute or value is added.
  builder.Start(static_cast<draco::PointIndex::ValueType>(points.size()));
  const int position =
      builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Draco reads three floats from the address of the point, which matches the three components
    // declared above.
    builder.SetAttributeValueForPoint(position, draco::PointIndex(static_cast<std::uint32_t>(i)),
                                      &points[i]);
  }
  // Passing false turns off the merging of equal points, so the count and the indices stay those
  // of the input.
  const auto source = builder.Finalize(false);
  // No quantization is set for the positions, so the floats come back bit for bit, as the
  // comparison below requires.
  draco::Encoder encoder;
  encoder.SetSpeedOptions(10, 10);  // sequential: the points come back in their order
  draco::EncoderBuffer buffer;
  ASSERT_TRUE(encoder.EncodePointCloudToBuffer(*source, &buffer).ok());
  const auto cloud = decodeDracoCloud(veyrun::payloads::dracoCloud(
      std::vector<std::uint8_t>(buffer.data(), buffer.data() + buffer.size())));
  ASSERT_TRUE(cloud);
  // Compares by index, so it relies on the order being kept as well as the values.
  expectHeightColoured(**cloud, points);
  EXPECT_TRUE((*cloud)->is_dense);
}

}  // namespace
}  // namespace ravlo
