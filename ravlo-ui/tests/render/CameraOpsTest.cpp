/*
 * Checks the camera arithmetic against numbers worked out by hand. The cases that need a camera
 * start from defaultCamera, whose eye sits 150 along +z from a target at the origin, then change
 * it and read back eye, target or matrices. The factor 0.26794919 recurs because the view reaches
 * that many units above and below its centre per unit of distance. The matrices are stored
 * results, so a case that writes eye or target directly calls updateViewMatrices afterwards.
 */
#include "render/CameraOps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ravlo {
namespace {

void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TViewCamera defaultCamera(int width = 800, int height = 800) {
  TViewCamera camera;
  setProjection(camera, width, height);
  return camera;
}

TEST(CameraOpsTest, ProjectionHasTheFixedElements) {
  const Mat4 m = perspective(1600, 800);
  // The aspect of 2 halves the x scale: m[5] is about 3.732 and m[0] about 1.866.
  EXPECT_NEAR(m[0], 1.0f / (2.0f * 0.26794919f), 1e-5f);
  EXPECT_NEAR(m[5], 1.0f / 0.26794919f, 1e-5f);
  EXPECT_FLOAT_EQ(m[10], -1.00001f);
  EXPECT_FLOAT_EQ(m[11], -1.0f);
  EXPECT_FLOAT_EQ(m[14], -0.200001f);
  EXPECT_FLOAT_EQ(m[15], 0.0f);
  // A zero-height window counts as one pixel high.
  EXPECT_TRUE(isFinite(perspective(800, 0)));
  EXPECT_NEAR(perspective(800, 0)[0], 1.0f / (800.0f * 0.26794919f), 1e-6f);
}

TEST(CameraOpsTest, LookAtMapsTheEyeToTheOriginAndTheTargetDownMinusZ) {
  const auto view = lookAt({1, 2, 3}, {1, 2, -7}, {0, 1, 0});
  ASSERT_TRUE(view);
  const auto eye = transform(*view, {1, 2, 3, 1});
  const auto target = transform(*view, {1, 2, -7, 1});
  EXPECT_NEAR(eye[0], 0, 1e-5f);
  EXPECT_NEAR(eye[2], 0, 1e-5f);
  EXPECT_NEAR(target[2], -10, 1e-5f);
}

TEST(CameraOpsTest, DegenerateLookAtKeepsTheLastValidMatrices) {
  TViewCamera camera = defaultCamera();
  const Mat4 before = camera.mvp;
  camera.target = camera.eye;  // eye on the target
  updateViewMatrices(camera);
  EXPECT_EQ(camera.mvp, before);
  camera.target = {0, 0, 0};
  camera.eye = {0, 10, 0};  // view parallel to up
  updateViewMatrices(camera);
  EXPECT_EQ(camera.mvp, before);
  // A zero axis has no direction to normalise, yet the matrices have to stay finite.
  rotateCamera(camera, {0, 0, 0}, 30.0f);
  EXPECT_TRUE(isFinite(camera.mvp));
}

TEST(CameraOpsTest, RotationKeepsTheTargetAndTheDistance) {
  TViewCamera camera = defaultCamera();
  rotateCamera(camera, camera.up, 90.0f);
  expectNear(camera.target, {0, 0, 0});
  EXPECT_NEAR(length(camera.eye - camera.target), 150.0f, 1e-3f);
  // -90 degrees about +y (right-hand rule) takes +z to -x.
  expectNear(camera.eye, {-150.0f, 0, 0}, 1e-3f);
}

struct ZoomRow {
  const char* name;
  float distance;
  float steps;
  float expectedShift;  // eye distance change, positive away from the target
};

class ZoomTest : public ::testing::TestWithParam<ZoomRow> {};

TEST_P(ZoomTest, DolliesByTheScaledStep) {
  TViewCamera camera = defaultCamera();
  camera.eye = {0, 0, GetParam().distance};
  updateViewMatrices(camera);
  // The return value is the signed shift, so it is held to the same number as the eye's movement
  // along z.
  const float s = zoomBySteps(camera, GetParam().steps, 800);
  EXPECT_NEAR(camera.eye.z - GetParam().distance, GetParam().expectedShift, 1e-4f);
  EXPECT_NEAR(s, GetParam().expectedShift, 1e-4f);
}

// A step moves the eye by 0.26794919 * distance / 8, about 5.02 at 150. For 0.0001 steps that
// would be about 0.0005, which is raised to 0.01 with the sign kept. At distance 0.5 the inward
// step gives 0, while 100 outward steps give about 1.67.
INSTANTIATE_TEST_SUITE_P(
    Steps, ZoomTest,
    ::testing::Values(ZoomRow{"outAt150", 150.0f, 1.0f, 0.26794919f * 150.0f / 8.0f},
                      ZoomRow{"inAt150", 150.0f, -1.0f, -0.26794919f * 150.0f / 8.0f},
                      ZoomRow{"tinyStepStillMoves", 150.0f, 0.0001f, 0.01f},
                      ZoomRow{"tinyStepInward", 150.0f, -0.0001f, -0.01f},
                      ZoomRow{"closeInDoesNothing", 0.5f, -1.0f, 0.0f},
                      ZoomRow{"closeOutWorks", 0.5f, 100.0f, 0.26794919f * 0.5f * 100.0f / 8.0f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraOpsTest, PanByPixelsMovesEyeAndTargetByOnePixelAtTheTarget) {
  TViewCamera camera = defaultCamera();
  const Vec3 offset = panByPixels(camera, 10.0f, -4.0f, 800);
  // World units per pixel at the target's depth: the visible height of about 80.4 over 800 pixels
  // is about 0.1005, so 10 pixels move the camera about 1.005.
  const float k = 2.0f * 150.0f * 0.26794919f / 800.0f;
  expectNear(offset, {10 * k, -4 * k, 0});
  expectNear(camera.target, {10 * k, -4 * k, 0});
  expectNear(camera.eye, {10 * k, -4 * k, 150});
}

struct GlobalViewRow {
  const char* name;
  Vec3 min;
  Vec3 max;
  int width;
  int height;
  Vec3 expectedCenter;
  float expectedDistance;
};

class GlobalViewTest : public ::testing::TestWithParam<GlobalViewRow> {};

TEST_P(GlobalViewTest, FitsTheBoxOrFallsBackToTheCurrentPosition) {
  const GlobalViewRow& row = GetParam();
  // The last argument is the current position: its x and y become the centre when the box is
  // unusable, while its z of 5 gives way to 0.
  const GlobalView view = computeGlobalView(row.min, row.max, row.width, row.height, {3, 4, 5});
  expectNear(view.center, row.expectedCenter);
  EXPECT_NEAR(view.distance, row.expectedDistance, 1e-2f);
}

// The distance is half the larger extent over 0.26794919, so 20 gives about 37.3. Heights do not
// count: tinyBox is 9 high yet falls back, and squareBox spans 0 to 40 in z but centres at 0. The
// huge box would need about 186,600 and is held at 19000. In the tall window a width of 100 counts
// as 100 * 800 / 400 = 200, giving about 373.
INSTANTIATE_TEST_SUITE_P(
    Boxes, GlobalViewTest,
    ::testing::Values(
        GlobalViewRow{
            "noData", {9999, 9999, 9999}, {-9999, -9999, -9999}, 800, 800, {3, 4, 0}, 150},
        GlobalViewRow{"tinyBox", {0, 0, 0}, {0.5f, 0.5f, 9}, 800, 800, {3, 4, 0}, 150},
        GlobalViewRow{
            "hugeBoxCapped", {0, 0, 0}, {100000, 100000, 0}, 800, 800, {50000, 50000, 0}, 19000},
        GlobalViewRow{"squareBox",
                      {-10, -10, 0},
                      {10, 10, 40},
                      800,
                      800,
                      {0, 0, 0},
                      20.0f * 0.5f / 0.26794919f},
        // Wide and flat in a tall window: the x extent brought to the window's height wins.
        GlobalViewRow{"wideFlatTallWindow",
                      {0, 0, 0},
                      {100, 2, 0},
                      400,
                      800,
                      {50, 1, 0},
                      200.0f * 0.5f / 0.26794919f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravlo
