/*
 * Value-type vector and matrix arithmetic for the viewer's camera and geometry code. Arguments are
 * left untouched and results returned fresh, so the functions share no state. Matrices act on
 * column vectors: a * b applies b first and then a, and transform returns w undivided, leaving any
 * perspective division to the caller.
 */
#pragma once

#include <array>
#include <cmath>
#include <optional>

namespace ravlo {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  bool operator==(const Vec3&) const = default;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator/(Vec3 a, float s) {
  return {a.x / s, a.y / s, a.z / s};
}
inline float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) {
  return std::sqrt(dot(a, a));
}
inline bool isFinite(Vec3 a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// None for a zero or non-finite vector, where a direction is undefined.
inline std::optional<Vec3> normalized(Vec3 a) {
  const float len = length(a);
  // Written as a negated comparison so that a NaN length fails as well. A finite vector whose
  // squares overflow has an infinite length and is refused too.
  if (!(len > 1e-12f) || !std::isfinite(len)) {
    return std::nullopt;
  }
  return a / len;
}

// 4 x 4 column-major: element [c][r] at index 4c + r.
using Mat4 = std::array<float, 16>;

inline Mat4 identity() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 out{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) {
        // Row r of a times column c of b: for c = 3 and r = 0 the sum is a[0] * b[12] + a[4] *
        // b[13] + a[8] * b[14] + a[12] * b[15].
        sum += a[4 * k + r] * b[4 * c + k];
      }
      out[4 * c + r] = sum;
    }
  }
  return out;
}

inline std::array<float, 4> transform(const Mat4& m, std::array<float, 4> v) {
  std::array<float, 4> out{};
  for (int r = 0; r < 4; ++r) {
    out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
  }
  return out;
}

inline bool isFinite(const Mat4& m) {
  for (float v : m) {
    if (!std::isfinite(v)) {
      return false;
    }
  }
  return true;
}

}  // namespace ravlo
