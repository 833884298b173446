/*
 * Builds the view and projection matrices and moves a camera kept as eye, target and up. The
 * movers change those vectors and finish in updateViewMatrices, which stores view and mvp together
 * or leaves both alone. Roll and pitch pick an axis for rotateCamera, while panByPixels and
 * zoomBySteps scale screen input by the eye's distance for panCamera and dollyCamera. Matrices are
 * column-major, with the translation in elements 12 to 14.
 */
#include "CameraOps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ravlo {

namespace {

// Rodrigues' rotation of v about the unit axis k by angle radians.
Vec3 rotate(Vec3 v, Vec3 k, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return v * c + cross(k, v) * s + k * (dot(k, v) * (1.0f - c));
}

}  // namespace

std::optional<Mat4> lookAt(Vec3 eye, Vec3 target, Vec3 up) {
  const auto f = normalized(target - eye);
  if (!f) {
    return std::nullopt;
  }
  const auto s = normalized(cross(*f, up));
  if (!s || !isFinite(eye)) {
    return std::nullopt;
  }
  // Already of unit length, since s and f are perpendicular unit vectors.
  const Vec3 u = cross(*s, *f);
  Mat4 m = identity();
  m[0] = s->x;
  m[4] = s->y;
  m[8] = s->z;
  m[1] = u.x;
  m[5] = u.y;
  m[9] = u.z;
  m[2] = -f->x;
  m[6] = -f->y;
  m[10] = -f->z;
  m[12] = -dot(*s, eye);
  m[13] = -dot(u, eye);
  m[14] = dot(*f, eye);
  return m;
}

Mat4 perspective(int width, int height) {
  const float aspect =
      static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
  Mat4 m{};
  m[0] = 1.0f / (aspect * tanHalfFov);
  m[5] = 1.0f / tanHalfFov;
  // Depth terms for near 0.1 and far 20000: -20000.1 / 19999.9 is about -1.00001, and -2 * 20000 *
  // 0.1 / 19999.9 about -0.200001.
  m[10] = -1.00001f;
  m[11] = -1.0f;
  m[14] = -0.200001f;
  return m;
}

void updateViewMatrices(TViewCamera& camera) {
  const auto view = lookAt(camera.eye, camera.target, camera.up);
  if (!view) {
    return;
  }
  const Mat4 mvp = camera.projection * *view;
  if (!isFinite(mvp)) {
    return;
  }
  camera.view = *view;
  camera.mvp = mvp;
}

void setProjection(TViewCamera& camera, int width, int height) {
  camera.projection = perspective(width, height);
  updateViewMatrices(camera);
}

void resetCamera(TViewCamera& camera, Vec3 p, float distance) {
  if (!isFinite(p) || !std::isfinite(distance)) {
    return;
  }
  camera.eye = {p.x, p.y, p.z + distance};
  camera.target = p;
  camera.up = {0.0f, 1.0f, 0.0f};
  updateViewMatrices(camera);
}

void rotateCamera(TViewCamera& camera, Vec3 axis, float degrees) {
  const auto k = normalized(axis);
  if (!k || !std::isfinite(degrees)) {
    return;
  }
  const float angle = -degrees * std::numbers::pi_v<float> / 180.0f;
  const Vec3 v = camera.target - camera.eye;
  // Turning up by the same angle keeps it from becoming parallel to the view. Normalizing stops
  // rounding errors from building up over many turns, and doing it before eye is assigned leaves
  // the camera untouched on failure.
  const auto up = normalized(rotate(camera.up, *k, angle));
  if (!up) {
    return;
  }
  camera.eye = camera.target - rotate(v, *k, angle);
  camera.up = *up;
  updateViewMatrices(camera);
}

void rollCamera(TViewCamera& camera, float degrees) {
  if (const auto axis = normalized(camera.target - camera.eye)) {
    rotateCamera(camera, *axis, degrees);
  }
}

void pitchCamera(TViewCamera& camera, float degrees) {
  if (const auto axis = normalized(cross(camera.target - camera.eye, camera.up))) {
    rotateCamera(camera, *axis, degrees);
  }
}

void panCamera(TViewCamera& camera, Vec3 offset) {
  // Built from the current vectors, because camera.view may still hold older matrices.
  const auto basis = lookAt({}, camera.target - camera.eye, camera.up);
  if (!basis || !isFinite(offset)) {
    return;
  }
  // The rotation part is orthonormal, so its inverse is its transpose: rows become columns.
  const Mat4& m = *basis;
  const Vec3 world{m[0] * offset.x + m[1] * offset.y + m[2] * offset.z,
                   m[4] * offset.x + m[5] * offset.y + m[6] * offset.z,
                   m[8] * offset.x + m[9] * offset.y + m[10] * offset.z};
  camera.eye = camera.eye + world;
  camera.target = camera.target + world;
  updateViewMatrices(camera);
}

void dollyCamera(TViewCamera& camera, float s) {
  const auto f = normalized(camera.target - camera.eye);
  if (!f || !std::isfinite(s)) {
    return;
  }
  camera.eye = camera.eye - *f * s;
  updateViewMatrices(camera);
}

Vec3 panByPixels(TViewCamera& camera, float dx, float dy, int height) {
  // World units per pixel at the target's distance: 100 units away in a 1000-pixel window, about
  // 53.6 units are visible, so one pixel is 0.0536.
  const float k = 2.0f * length(camera.target - camera.eye) * tanHalfFov /
                  static_cast<float>(std::max(height, 1));
  const Vec3 offset{k * dx, k * dy, 0.0f};
  panCamera(camera, offset);
  return offset;
}

float zoomBySteps(TViewCamera& camera, float f, int height) {
  const float d = length(camera.target - camera.eye);
  // The step grows with distance: d 100, f 1 and height 1000 give about 2.68.
  float s = tanHalfFov * d * f / static_cast<float>(std::max(height, 1)) * 100.0f;
  if (std::abs(s) < 0.01f) {
    s = s > 0.0f ? 0.01f : -0.01f;
  }
  // Closer than one unit, inward steps become 0 and only outward ones pass.
  if (d < 1.0f) {
    s = std::max(s, 0.0f);
  }
  dollyCamera(camera, s);
  return s;
}

GlobalView computeGlobalView(Vec3 min, Vec3 max, int width, int height, Vec3 current) {
  const float ex = max.x - min.x;
  // The height needed to show the box: an ex of 200 in a 1000 by 500 window needs 100, which below
  // gives a distance of about 187. The 19000 cap stays inside the far plane.
  const float e = std::max(max.y - min.y, ex / static_cast<float>(std::max(width, 1)) *
                                              static_cast<float>(std::max(height, 1)));
  GlobalView view{{(min.x + max.x) / 2.0f, (min.y + max.y) / 2.0f, 0.0f},
                  std::min(e * 0.5f / tanHalfFov, 19000.0f)};
  // A box under one unit, or an inverted one, gives no useful scale, so the view centres on
  // current instead.
  if (ex < 1.0f && e < 1.0f) {
    view = {{current.x, current.y, 0.0f}, 150.0f};
  }
  return view;
}

}  // namespace ravlo
