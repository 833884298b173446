#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace ravlo {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

namespace ramp {

inline constexpr std::array<float, 6> red{0.0f, 0.0f, 0.0f, 255.0f, 255.0f, 255.0f};
inline constexpr std::array<float, 6> green{0.0f, 255.0f, 255.0f, 255.0f, 128.0f, 0.0f};
inline constexpr std::array<float, 6> blue{255.0f, 255.0f, 0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace ramp

// Colour of a height on the fixed ramp from -2 (blue) to 20 (red). NaN takes the lowest stop
// so that no undefined float-to-integer conversion happens. Inline: it runs once per point.
[[nodiscard]] inline Rgb elevationColor(float z) {
  // Written as comparisons so that NaN falls to the lower bound and no branch is needed.
  float c = z > -2.0f ? z : -2.0f;
  c = c < 20.0f ? c : 20.0f;
  const float t = (c + 2.0f) / 22.0f;
  const float s = 5.0f * t;
  const int i = static_cast<int>(s);
  const float f = s - static_cast<float>(i);
  const int j = i < 5 ? i + 1 : 5;
  const auto channel = [i, j, f](const std::array<float, 6>& stops) {
    return static_cast<std::uint8_t>((stops[j] - stops[i]) * f + stops[i]);
  };
  return {channel(ramp::red), channel(ramp::green), channel(ramp::blue)};
}

// The code that colours a run of heights; every one gives the scalar ramp's bytes.
enum class RampKernel { scalar, sse2, avx2 };

// The kernels this build can run on this processor, fastest last (scalar always first).
[[nodiscard]] std::span<const RampKernel> rampKernels();

// The fastest of rampKernels().
[[nodiscard]] RampKernel fastestRampKernel();

// elevationColor of every height, packed as the point's rgba word (b, g, r, a = 255 from the
// low byte up); `packed` holds at least as many words as `heights`.
void elevationColors(std::span<const float> heights, std::span<std::uint32_t> packed,
                     RampKernel kernel = fastestRampKernel());

// The same for the z of each point of `xyz` (x, y, z float32 triples, a whole number of them),
// one word per point; also tells whether every coordinate is finite, as one read of the points
// serves both.
[[nodiscard]] bool pointElevationColors(std::span<const std::uint8_t> xyz,
                                        std::span<std::uint32_t> packed,
                                        RampKernel kernel = fastestRampKernel());

}  // namespace ravlo
