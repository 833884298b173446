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

// elevationColor of every height, packed as the point's rgba word (b, g, r, a = 255 from the
// low byte up); `packed` holds at least as many words as `heights`. Same bytes as the scalar
// ramp, four heights at a time where the target has SSE2.
void elevationColors(std::span<const float> heights, std::span<std::uint32_t> packed);

}  // namespace ravlo
