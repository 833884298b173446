#include "render/PathSegmentBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ravlo {
namespace {

Vec3 at(const Cloud& cloud, std::size_t i) {
  return {cloud.points[i].x, cloud.points[i].y, cloud.points[i].z};
}

TEST(PathSegmentBuilderTest, OneSegmentIsAWhiteTubeOf36Vertices) {
  Cloud path;
  PathSegmentBuilder builder;
  builder.AppendPathSegment(path, {0, 0, 0}, {2, 0, 0}, 0.15f, 0.15f);
  ASSERT_EQ(path.size(), 36u);
  EXPECT_EQ(path.width, 36u);
  for (const Point& p : path.points) {
    EXPECT_EQ((std::array{p.r, p.g, p.b, p.a}), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(p.data[3], 1.0f);
    EXPECT_NEAR(std::abs(p.y), 0.075f, 1e-6f);
    EXPECT_NEAR(std::abs(p.z), 0.075f, 1e-6f);
  }
  // First triangle is (A0, A1, A3) of the start face at x = 0.
  EXPECT_EQ(at(path, 0).x, 0.0f);
  EXPECT_EQ(at(path, 6).x, 2.0f);
  EXPECT_TRUE(builder.hasLastSegment());
}

TEST(PathSegmentBuilderTest, ConsecutiveSegmentsShareTheirJointCornersExactly) {
  Cloud path;
  PathSegmentBuilder builder;
  builder.AppendPathSegment(path, {0, 0, 0}, {2, 0, 0}, 0.15f, 0.15f);
  builder.AppendPathSegment(path, {2, 0, 0}, {2, 3, 1}, 0.15f, 0.15f);
  ASSERT_EQ(path.size(), 72u);
  // End face of the first (B0, B2, B3) and start face of the second (A0, A1, A3) use the
  // same four corners.
  const Vec3 b0 = at(path, 6);
  const Vec3 b3 = at(path, 8);
  const Vec3 a0 = at(path, 36);
  const Vec3 a3 = at(path, 38);
  EXPECT_EQ(a0, b0);
  EXPECT_EQ(a3, b3);
}

TEST(PathSegmentBuilderTest, VerticalStepGetsAFiniteSide) {
  Cloud path;
  PathSegmentBuilder builder;
  builder.AppendPathSegment(path, {1, 1, 0}, {1, 1, 5}, 0.15f, 0.15f);
  for (const Point& p : path.points) {
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  }
  builder.reset();
  EXPECT_FALSE(builder.hasLastSegment());
}

}  // namespace
}  // namespace ravlo
