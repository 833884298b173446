/*
 * Computes the parts of a file query from its arguments alone, with no shared state. FrustumPlanes
 * gives the view volume, queryDepth turns the nearest distance into a tree depth, and select picks
 * the nearest files that fit a byte budget.
 */
#include "OocFileSelection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ravlo {

std::array<double, 24> OocFileSelection::FrustumPlanes(const std::array<double, 16>& m) {
  // Column-major storage puts a row's elements four apart: row 1 is m[1], m[5], m[9], m[13].
  const auto row = [&m](std::size_t r) {
    return std::array<double, 4>{m[r], m[r + 4], m[r + 8], m[r + 12]};
  };
  const auto r0 = row(0);
  const auto r1 = row(1);
  const auto r2 = row(2);
  const auto r3 = row(3);
  std::array<double, 24> planes{};
  // Each plane is zero or more on its inner side. Near is row 2 alone because clip depth runs from
  // 0 to w, while x and y run from -w to w.
  for (std::size_t i = 0; i < 4; ++i) {
    planes[i] = r2[i];
    planes[4 + i] = r3[i] - r2[i];
    planes[8 + i] = r3[i] + r0[i];
    planes[12 + i] = r3[i] - r0[i];
    planes[16 + i] = r3[i] - r1[i];
    planes[20 + i] = r3[i] + r1[i];
  }
  return planes;
}

// The wanted depth is 210 / distance, capped by the tree and rounded: 4900 squared is 70 away and
// gives 3 in a tree of depth 5, while beyond 420 the result is 0.
std::uint32_t OocFileSelection::queryDepth(std::uint64_t treeDepth, float nearestSquared) {
  const float d = std::sqrt(std::min(nearestSquared, 1000000.0f));
  const float scaled = d / 210.0f;
  // 1 / 0 is infinity, so a camera on a centre gets the full depth.
  const float wanted = std::sqrt(1.0f / (scaled * scaled));
  const float depth = std::min(static_cast<float>(treeDepth), wanted);
  return static_cast<std::uint32_t>(depth + 0.5f);
}

std::unordered_map<std::string, std::string> OocFileSelection::select(
    const std::vector<OocCandidate>& candidates, const std::array<double, 3>& eye,
    std::uint64_t budgetBytes) {
  std::unordered_map<std::string, std::string> selected;
  const std::size_t k = std::min(candidates.size(), maxFiles);
  if (k == 0) {
    return selected;
  }
  const std::array<float, 3> e{static_cast<float>(eye[0]), static_cast<float>(eye[1]),
                               static_cast<float>(eye[2])};
  std::vector<float> distance(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& c = candidates[i].centre;
    const float dx = c[0] - e[0];
    const float dy = c[1] - e[1];
    const float dz = c[2] - e[2];
    distance[i] = dx * dx + dy * dy + dz * dz;
  }
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), 0);
  // Only the first k places need sorting; the index breaks ties, so equal distances give the same
  // order on every run.
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(k), order.end(),
                    [&distance](std::size_t a, std::size_t b) {
                      return distance[a] != distance[b] ? distance[a] < distance[b] : a < b;
                    });
  constexpr std::uint64_t int64Max = std::numeric_limits<std::int64_t>::max();
  auto budget = static_cast<std::int64_t>(std::min(budgetBytes, int64Max));
  for (std::size_t n = 0; n < k; ++n) {
    const OocCandidate& candidate = candidates[order[n]];
    // A count whose product would overflow costs the largest signed value instead of a small
    // wrapped one.
    const std::uint64_t cost =
        candidate.count > int64Max / bytesPerPoint ? int64Max : candidate.count * bytesPerPoint;
    // With 1000 bytes, 20 points cost 640 and leave 360; a next file of 12 points costs 384 and
    // ends the selection, even if a farther one would fit.
    if (static_cast<std::int64_t>(cost) > budget) {
      break;
    }
    budget -= static_cast<std::int64_t>(cost);
    selected.try_emplace(candidate.key, candidate.value);
  }
  return selected;
}

}  // namespace ravlo
