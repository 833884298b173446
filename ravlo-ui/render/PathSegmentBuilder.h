#pragma once

#include <array>
#include <optional>

#include "../cloud/CloudTypes.h"
#include "Math3D.h"

namespace ravlo {

// Builds the trajectory as a square tube: 36 vertices (12 triangles) per segment, each new
// segment starting at the previous one's end corners so that the tube stays joined.
class PathSegmentBuilder {
 public:
  static constexpr std::size_t verticesPerSegment = 36;

  // Appends the segment from p to c (opaque white) to the path cloud.
  void AppendPathSegment(Cloud& path, Vec3 p, Vec3 c, float width, float height);
  // The next segment starts a new tube.
  void reset() { endCorners.reset(); }
  [[nodiscard]] bool hasLastSegment() const { return endCorners.has_value(); }

 private:
  std::optional<std::array<Vec3, 4>> endCorners;
};

}  // namespace ravlo
