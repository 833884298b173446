#pragma once

#include <optional>

#include "TViewCamera.h"

namespace ravlo {

// tan(15 degrees): half the fixed 30-degree vertical field of view.
inline constexpr float tanHalfFov = 0.26794919f;

// Right-handed look-at; none where it is undefined (eye on the target, view parallel to up).
[[nodiscard]] std::optional<Mat4> lookAt(Vec3 eye, Vec3 target, Vec3 up);
// Near 0.1, far 20000; a zero width or height counts as 1.
[[nodiscard]] Mat4 perspective(int width, int height);

// Recomputes view and mvp; keeps the last valid matrices when look-at is undefined.
void updateViewMatrices(TViewCamera& camera);
void setProjection(TViewCamera& camera, int width, int height);
void resetCamera(TViewCamera& camera, Vec3 p, float distance);
// Rotates the eye about the target by -a degrees about axis (right-hand rule).
void rotateCamera(TViewCamera& camera, Vec3 axis, float degrees);
void rollCamera(TViewCamera& camera, float degrees);
void pitchCamera(TViewCamera& camera, float degrees);
// o in camera axes (x right, y up, z backwards).
void panCamera(TViewCamera& camera, Vec3 offset);
// Positive s moves the eye away from the target.
void dollyCamera(TViewCamera& camera, float s);
// Returns the pan offset applied, in camera axes.
Vec3 panByPixels(TViewCamera& camera, float dx, float dy, int height);
// Returns the dolly distance applied; a positive f zooms out.
float zoomBySteps(TViewCamera& camera, float f, int height);

struct GlobalView {
  Vec3 center;
  float distance = 150.0f;
};

// The view straight down z that fits the merged points' box into the window.
[[nodiscard]] GlobalView computeGlobalView(Vec3 min, Vec3 max, int width, int height, Vec3 current);

}  // namespace ravlo
