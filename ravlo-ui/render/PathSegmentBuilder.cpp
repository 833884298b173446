/*
 * Turns successive trajectory steps into a triangle-list tube. The step's direction gives a
 * horizontal side vector, which together with a vertical lift places four corners at each end, and
 * the corners are expanded into six faces of two triangles. End corners are kept between calls, so
 * steps must be appended in travel order, with a reset before an unconnected one.
 */
#include "PathSegmentBuilder.h"

namespace ravlo {

namespace {

// In the corner index, bit 0 selects +side and bit 1 selects +lift; the face table relies on this
// order.
std::array<Vec3, 4> corners(Vec3 at, Vec3 side, Vec3 lift) {
  return {at - side - lift, at + side - lift, at - side + lift, at + side + lift};
}

}  // namespace

void PathSegmentBuilder::AppendPathSegment(Cloud& path, Vec3 p, Vec3 c, float width, float height) {
  const Vec3 up{0.0f, 0.0f, 1.0f};
  const std::optional<Vec3> direction = normalized(c - p);
  std::optional<Vec3> sideDirection = direction ? normalized(cross(*direction, up)) : std::nullopt;
  // A purely vertical step has no horizontal side; any fixed one keeps the tube finite.
  const Vec3 side = sideDirection.value_or(Vec3{1.0f, 0.0f, 0.0f}) * (width / 2.0f);
  const Vec3 lift{0.0f, 0.0f, height / 2.0f};
  // When corners were kept, p serves only to find the direction.
  const std::array<Vec3, 4> a = endCorners.value_or(corners(p, side, lift));
  const std::array<Vec3, 4> b = corners(c, side, lift);
  endCorners = b;

  const std::array<Vec3, verticesPerSegment> vertices{
      a[0], a[1], a[3], a[0], a[3], a[2],  // start face
      b[0], b[2], b[3], b[0], b[3], b[1],  // end face
      a[2], a[3], b[3], a[2], b[3], b[2],  // top
      a[0], b[0], b[1], a[0], b[1], a[1],  // bottom
      a[0], a[2], b[2], a[0], b[2], b[0],  // -side face
      a[1], b[1], b[3], a[1], b[3], a[3],  // +side face
  };
  path.points.reserve(path.points.size() + verticesPerSegment);
  for (const Vec3& v : vertices) {
    path.points.emplace_back(v.x, v.y, v.z, std::uint8_t{255}, std::uint8_t{255}, std::uint8_t{255},
                             std::uint8_t{255});
  }
  path.width = static_cast<std::uint32_t>(path.points.size());
  path.height = 1;
}

}  // namespace ravlo
