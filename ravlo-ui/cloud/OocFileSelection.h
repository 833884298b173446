#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ravlo {

// One node point file a file query may draw.
struct OocCandidate {
  std::string key;    // the point file's name
  std::string value;  // its full path
  std::uint64_t count = 0;
  std::array<float, 3> centre{};
};

// The pure steps of the searcher's file query.
class OocFileSelection {
 public:
  static constexpr std::size_t maxFiles = 800;
  static constexpr std::uint64_t bytesPerPoint = 32;

  // The six frustum planes (a, b, c, d each, not normalised) of a column-major matrix.
  [[nodiscard]] static std::array<double, 24> FrustumPlanes(const std::array<double, 16>& m);
  // The query depth for a tree of depth treeDepth whose nearest node centre lies
  // nearestSquared away (squared); distances beyond 1000 count as 1000.
  [[nodiscard]] static std::uint32_t queryDepth(std::uint64_t treeDepth, float nearestSquared);
  // The at most maxFiles candidates nearest the eye, nearest first, taken until the next one
  // would pass budgetBytes; for a repeated key the nearer path stays. Computed in 64 bits.
  [[nodiscard]] static std::unordered_map<std::string, std::string> select(
      const std::vector<OocCandidate>& candidates, const std::array<double, 3>& eye,
      std::uint64_t budgetBytes);
};

}  // namespace ravlo
