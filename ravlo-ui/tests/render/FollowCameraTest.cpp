/*
 * Drives followStep along short scanner tracks and checks the camera pose and the stored history.
 * With 0 as last argument the camera trails the scanner along the mean of its recent steps, which
 * FollowState carries from call to call; with 1 it slides over the pose and leaves the history
 * empty. A step needs two different positions, so the cases that check a direction feed at least
 * two.
 */
#include "render/FollowCamera.h"

#include <gtest/gtest.h>

#include "render/CameraOps.h"

namespace ravlo {
namespace {

TViewCamera camera() {
  TViewCamera c;
  setProjection(c, 800, 800);
  return c;
}

TEST(FollowCameraTest, TrailsTheScannerBy15AlongItsMeanStep) {
  TViewCamera cam = camera();
  FollowState follow;
  for (float x : {1.0f, 2.0f, 3.0f}) {
    followStep(cam, follow, {}, {x, 0, 0}, 0);
  }
  EXPECT_NEAR(follow.g_vRoamStep.x, 1.0f, 1e-5f);
  // Looking along +x from 15 units behind the scanner.
  EXPECT_NEAR(length(cam.eye - Vec3{3, 0, 0}), 15.0f, 1e-3f);
  // At 15 units away and more than 14 behind, the eye is at most about 5.4 units off the line of
  // travel.
  EXPECT_LT(cam.eye.x, 3.0f - 14.0f);
  EXPECT_NEAR(cam.target.x, 4.0f, 1e-4f);
  EXPECT_TRUE(isFinite(cam.mvp));
}

TEST(FollowCameraTest, StandingStillKeepsTheLastStep) {
  TViewCamera cam = camera();
  FollowState follow;
  followStep(cam, follow, {}, {1, 0, 0}, 0);
  followStep(cam, follow, {}, {2, 1, 0}, 0);
  const Vec3 step = follow.g_vRoamStep;
  followStep(cam, follow, {}, {2, 1, 0}, 0);
  EXPECT_EQ(follow.g_vRoamStep, step);
  // The repeated position is not stored: three calls leave two entries.
  EXPECT_EQ(follow.g_listRoamPos.size(), 2u);
}

TEST(FollowCameraTest, HistoryHoldsAtMost15Positions) {
  TViewCamera cam = camera();
  FollowState follow;
  for (int i = 1; i <= 30; ++i) {
    followStep(cam, follow, {}, {float(i), 0, 0}, 0);
  }
  EXPECT_EQ(follow.g_listRoamPos.size(), 15u);
}

TEST(FollowCameraTest, TheUsersYawAppliesToEveryPose) {
  RoamOffset offsets;
  offsets.yaw = 90.0f;
  for (float x : {5.0f, 9.0f}) {
    TViewCamera plain = camera();
    TViewCamera turned = camera();
    FollowState a;
    FollowState b;
    followStep(plain, a, {}, {x - 1, 0, 0}, 0);
    followStep(plain, a, {}, {x, 0, 0}, 0);
    followStep(turned, b, offsets, {x - 1, 0, 0}, 0);
    followStep(turned, b, offsets, {x, 0, 0}, 0);
    const Vec3 plainView = plain.target - plain.eye;
    const Vec3 turnedView = turned.target - turned.eye;
    // A quarter turn makes the two views perpendicular, dot 0; a yaw added again on the second
    // call would reach 180 degrees and about -1.
    EXPECT_NEAR(dot(*normalized(plainView), *normalized(turnedView)), 0.0f, 1e-2f) << x;
  }
}

TEST(FollowCameraTest, TwoDimensionsSlideOverThePoseAtTheCameraHeight) {
  TViewCamera cam = camera();
  FollowState follow;
  followStep(cam, follow, {}, {7, 8, 9}, 1);
  EXPECT_EQ(cam.eye, (Vec3{7, 8, 150}));
  EXPECT_EQ(cam.target, (Vec3{7, 8, 0}));
  EXPECT_TRUE(follow.g_listRoamPos.empty());
}

TEST(FollowCameraTest, PurelyVerticalMoveNeverGivesNaN) {
  TViewCamera cam = camera();
  FollowState follow;
  for (float z : {1.0f, 2.0f, 3.0f, 4.0f}) {
    // The step has no x or y part from which to take a heading.
    followStep(cam, follow, {}, {0, 0, z}, 0);
    EXPECT_TRUE(isFinite(cam.mvp));
    EXPECT_TRUE(isFinite(cam.view));
  }
}

}  // namespace
}  // namespace ravlo
