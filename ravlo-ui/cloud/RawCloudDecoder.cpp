#include "RawCloudDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ElevationRamp.h"
#include "ElevationRampAvx2.h"
#include "GeneratedPoints.h"

namespace ravlo {

namespace {

constexpr std::size_t headerBytes = 16;
constexpr std::size_t pointBytes = 12;
// A block's points stay in L1 between building and appending; large enough that the calls
// per block cost little.
constexpr std::size_t rawBlockPoints = 512;

using PointBlock = std::array<Point, rawBlockPoints>;

#if defined(RAVLO_RAMP_AVX2)

// Whole groups of eight points, as long as bytes follow the group: each point is read as 16
// bytes. Returns the points done and clears `finite` when one of their coordinates is not.
[[gnu::target("avx2")]] std::size_t buildPointsAvx2(const std::uint8_t* xyz, std::size_t count,
                                                    Point* out, bool& finite) {
  const __m256 wIsOne = _mm256_setr_ps(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  __m256i largest = _mm256_setzero_si256();
  std::size_t k = 0;
  for (; k + 8 < count; k += 8) {
    const std::uint8_t* group = xyz + pointBytes * k;
    const lanes8::PointGroup points = lanes8::loadGroup(group);
    largest = lanes8::largestExponents(largest, points);
    alignas(32) std::array<std::int32_t, 8> colours;
    _mm256_store_si256(reinterpret_cast<__m256i*>(colours.data()),
                       lanes8::packedColors(lanes8::heights(points)));
    for (std::size_t p = 0; p < 8; ++p) {
      // x, y, z, 1, the colour, zero padding: the whole point in one store.
      const __m256 xyz1 = _mm256_blend_ps(
          _mm256_zextps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(group) + 3 * p)),
          wIsOne, 0b00001000);
      const __m256 colour = _mm256_castsi256_ps(_mm256_set1_epi32(colours[p]));
      _mm256_store_ps(out[k + p].data, _mm256_blend_ps(xyz1, colour, 0b00010000));
    }
  }
  finite = finite && lanes8::allFinite(largest);
  return k;
}

#endif

// Builds the points of `xyz` (a whole number of 12-byte triples, at most one block) into
// `out`; returns whether every coordinate is finite. `moreReadable`: bytes follow the last
// triple.
bool buildBlock(std::span<const std::uint8_t> xyz, PointBlock& out, bool moreReadable,
                RampKernel kernel) {
  const std::size_t count = xyz.size() / pointBytes;
  bool finite = true;
  std::size_t done = 0;
#if defined(RAVLO_RAMP_AVX2)
  if (kernel == RampKernel::avx2) {
    done = buildPointsAvx2(xyz.data(), count, out.data(), finite);
  }
#endif
  std::array<std::uint32_t, rawBlockPoints> colours;
  const std::span<const std::uint8_t> rest = xyz.subspan(pointBytes * done);
  finite = pointElevationColors(rest, colours, kernel) && finite;
  for (std::size_t i = done; i < count; ++i) {
    storePoint(out[i], xyz.data() + pointBytes * i, colours[i - done],
               moreReadable || i + 1 < count);
  }
  return finite;
}

}  // namespace

DecodeResult<CloudPtr> decodeRawCloud(std::span<const std::uint8_t> payload) {
  if (payload.size() < headerBytes || (payload.size() - headerBytes) % pointBytes != 0) {
    return tl::unexpected(DecodeError::BadSize);
  }
  const std::size_t count = (payload.size() - headerBytes) / pointBytes;
  if (count == 0) {
    return tl::unexpected(DecodeError::NoPoints);
  }
  return heightColouredCloud(payload.subspan(headerBytes));
}

CloudPtr heightColouredCloud(std::span<const std::uint8_t> xyz, RampKernel kernel) {
  const std::size_t count = xyz.size() / pointBytes;
  CloudPtr cloud = makeCloud();
  cloud->points.reserve(count);
  alignas(32) PointBlock block;
  bool finite = true;
  for (std::size_t first = 0; first < count; first += rawBlockPoints) {
    const std::size_t n = std::min(rawBlockPoints, count - first);
    finite = buildBlock(xyz.subspan(pointBytes * first, pointBytes * n), block, first + n < count,
                        kernel) &&
             finite;
    cloud->points.insert(cloud->points.end(), block.begin(), block.begin() + n);
  }
  cloud->width = static_cast<std::uint32_t>(count);
  cloud->height = 1;
  cloud->is_dense = finite;
  return cloud;
}

}  // namespace ravlo
