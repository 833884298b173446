/*
 * Feeds hand-built KitEvents to InputHandler::handle and checks what they change in a ViewerState:
 * view offsets, camera, modes, mark points and calls to the manager. The fixture's helpers each
 * build one event and pass it on with a time in nanoseconds, so double clicks and double taps are
 * played without waiting. State carries over from event to event within a test, so the order of
 * calls matters; a mouse drag, for example, needs its button press first. Each test gets a fresh
 * fixture.
 */
#include "app/InputHandler.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/CameraOps.h"
#include "support/StdoutCapture.h"
#include "support/TestPcManager.h"

namespace ravlo {
namespace {

constexpr std::int64_t second = 1'000'000'000;

// A window-less state with the clouds a running window would have made.
class InputHandlerTest : public ::testing::Test {
 protected:
  // The 800 by 800 projection fixes the pixel scale that the pan test works out, and the pose (10,
  // 20) is where later tests expect a reset camera to stand. Changing either breaks those expected
  // numbers.
  InputHandlerTest() {
    state = std::make_unique<ViewerState>();
    state->g_pMarkPoints = std::make_shared<std::vector<TMarkPoint>>();
    state->g_pCurCloud = makeCloud();
    state->path.g_pPathCloud = makeCloud();
    state->g_bRunning = true;
    setProjection(state->view.g_camera, 800, 800);
    state->view.g_curPose.x = 10;
    state->view.g_curPose.y = 20;
  }

  // The time is the same for each key press, so this helper cannot show behaviour that depends on
  // the time between keys.
  void key(KitKey k) {
    KitEvent event;
    event.type = KitEventType::KeyDown;
    event.key = k;
    InputHandler::handle(*state, event, 100 * second);
  }

  // The deltas are given directly and matter for MouseMove; presses and releases leave them at
  // zero.
  void mouse(KitEventType type, KitMouseButton button, std::int64_t now, float dx = 0,
             float dy = 0) {
    KitEvent event;
    event.type = type;
    event.button = button;
    event.dx = dx;
    event.dy = dy;
    InputHandler::handle(*state, event, now);
  }

  // The copy does no bounds check, so points must not outnumber the slots in event.touches. An
  // empty list gives an event with touchCount 0.
  void touches(KitEventType type, std::vector<KitTouch> points, std::int64_t now) {
    KitEvent event;
    event.type = type;
    event.touchCount = points.size();
    std::copy(points.begin(), points.end(), event.touches.begin());
    InputHandler::handle(*state, event, now);
  }

  // Both shortcuts return references into state, so a test that wants a before and after
  // comparison has to copy the value first.
  TViewCamera& camera() { return state->view.g_camera; }
  RoamOffset& offsets() { return state->view.g_roamOffset; }

  std::unique_ptr<ViewerState> state;
};

// The sums expected after one key press that starts from zero offsets.
struct RotationKeyRow {
  KitKey key;
  float yaw;
  float pitch;
  float roll;
};

// The handler fixture already derives from Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class RotationKeyTest : public InputHandlerTest,
                        public ::testing::WithParamInterface<RotationKeyRow> {};

TEST_P(RotationKeyTest, RotatesAddsToItsSumAndMarksTheCameraChanged) {
  const Vec3 eyeBefore = camera().eye;
  const Vec3 upBefore = camera().up;
  key(GetParam().key);
  EXPECT_FLOAT_EQ(offsets().yaw, GetParam().yaw);
  EXPECT_FLOAT_EQ(offsets().pitch, GetParam().pitch);
  EXPECT_FLOAT_EQ(offsets().roll, GetParam().roll);
  // A roll about the line of sight can leave the eye in place and turn only the up vector, so a
  // change in either one counts.
  EXPECT_TRUE(camera().eye != eyeBefore || camera().up != upBefore);
  EXPECT_TRUE(state->g_bCameraChanged);
}

INSTANTIATE_TEST_SUITE_P(Keys, RotationKeyTest,
                         ::testing::Values(RotationKeyRow{KitKey::A, -0.4f, 0, 0},
                                           RotationKeyRow{KitKey::D, 0.4f, 0, 0},
                                           RotationKeyRow{KitKey::S, 0, 0.4f, 0},
                                           RotationKeyRow{KitKey::W, 0, -0.4f, 0},
                                           RotationKeyRow{KitKey::E, 0, 0, 0.4f},
                                           RotationKeyRow{KitKey::Q, 0, 0, -0.4f}));

// The name becomes the suffix of the test's name, so it has to be unique and made of letters and
// digits only.
struct ModeKeyRow {
  const char* name;
  KitKey key;
  std::uint32_t before;
  std::uint32_t after;
};

class ModeKeyTest : public InputHandlerTest, public ::testing::WithParamInterface<ModeKeyRow> {};

// B steps the render mode 0, 1, 0 and V steps the colour mode 0, 1, 2, 0. A value outside the
// cycle, such as 5 or 7, is left as it is.
TEST_P(ModeKeyTest, CyclesOnlyTheKnownValues) {
  // The reference binds to the setting itself, so handle and the final load see the same object.
  auto& setting = GetParam().key == KitKey::B ? state->g_iRenderMode : state->g_iColorMode;
  setting = GetParam().before;
  key(GetParam().key);
  EXPECT_EQ(setting.load(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Keys, ModeKeyTest,
                         ::testing::Values(ModeKeyRow{"xrayOn", KitKey::B, 0, 1},
                                           ModeKeyRow{"xrayOff", KitKey::B, 1, 0},
                                           ModeKeyRow{"unknownRenderModeStays", KitKey::B, 5, 5},
                                           ModeKeyRow{"trueToElevation", KitKey::V, 0, 1},
                                           ModeKeyRow{"elevationToIntensity", KitKey::V, 1, 2},
                                           ModeKeyRow{"intensityToTrue", KitKey::V, 2, 0},
                                           ModeKeyRow{"unknownColorModeStays", KitKey::V, 7, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputHandlerTest, DimensionKeysResetOrZeroTheOffsets) {
  offsets().yaw = 3;
  key(KitKey::Digit2);
  // The value runs against the key's digit: 1 means 2D and 0 means 3D.
  EXPECT_EQ(state->g_iDimension, 1u);
  // The reset puts the eye 150 above the current pose.
  EXPECT_EQ(camera().eye, (Vec3{10, 20, 150}));
  EXPECT_TRUE(state->g_bCameraChanged);
  key(KitKey::Digit3);
  EXPECT_EQ(state->g_iDimension, 0u);
  EXPECT_EQ(offsets().yaw, 0.0f);
}

TEST_F(InputHandlerTest, ZoomKeysMoveTheEyeAwayAndCloser) {
  key(KitKey::Minus);
  EXPECT_GT(camera().eye.z, 150.0f);
  EXPECT_GT(offsets().zoom, 0.0f);
  // One press may do no more than undo the Minus, so a second one takes the eye clearly below 150.
  key(KitKey::Equal);
  key(KitKey::Equal);
  EXPECT_LT(camera().eye.z, 150.0f);
}

TEST_F(InputHandlerTest, ArrowsPanByFivePixels) {
  // World units per pixel at distance 150: the visible height, 2 * 150 * tanHalfFov, spread over
  // the 800 pixels of the view.
  const float k = 2.0f * 150.0f * tanHalfFov / 800.0f;
  key(KitKey::Right);
  EXPECT_NEAR(offsets().pan.x, -5 * k, 1e-5f);
  key(KitKey::Up);
  EXPECT_NEAR(offsets().pan.y, -5 * k, 1e-5f);
  // The opposite keys must cancel the first two, which brings both sums back to zero within
  // rounding.
  key(KitKey::Left);
  key(KitKey::Down);
  EXPECT_NEAR(offsets().pan.x, 0, 1e-5f);
  EXPECT_NEAR(offsets().pan.y, 0, 1e-5f);
}

TEST_F(InputHandlerTest, WorkModeFollowAndMarkKeys) {
  auto manager = std::make_shared<testing::TestPcManager>();
  state->manager = manager;
  key(KitKey::X);
  EXPECT_EQ(state->g_iWorkMode, 1);
  // Any mode but 0 could be tried here; 5 shows that X leads back to 0 from a mode it does not set
  // itself.
  state->g_iWorkMode = 5;
  key(KitKey::X);
  EXPECT_EQ(state->g_iWorkMode, 0);
  // The manager records the modes it was told about, so the 5 written straight into the state is
  // absent.
  EXPECT_EQ(manager->workModes, (std::vector<int>{1, 0}));
  EXPECT_TRUE(state->g_bResetViewOnPose);

  state->g_iRoamingMode = 0;
  key(KitKey::Z);
  EXPECT_EQ(state->g_iRoamingMode, 1u);
  EXPECT_EQ(camera().eye, (Vec3{10, 20, 150}));
  // A stored position makes the next check meaningful: leaving the roaming mode has to empty the
  // list.
  state->view.follow.g_listRoamPos.push_back({1, 1, 1});
  key(KitKey::Z);
  EXPECT_EQ(state->g_iRoamingMode, 0u);
  EXPECT_TRUE(state->view.follow.g_listRoamPos.empty());

  key(KitKey::M);
  ASSERT_EQ(state->g_pMarkPoints->size(), 1u);
  // Ids start at 0, and the mark takes its place from the current pose.
  EXPECT_EQ(state->g_pMarkPoints->front().id, 0u);
  EXPECT_EQ(state->g_pMarkPoints->front().x, 10.0f);
  key(KitKey::C);
  EXPECT_TRUE(state->g_pMarkPoints->empty());
  EXPECT_EQ(state->view.g_curPose.x, 0.0f);
  // The count covers the whole key sequence above, so adding a key that resets the manager changes
  // it.
  EXPECT_EQ(manager->resets, 3);
}

TEST_F(InputHandlerTest, SpaceAndDoubleClickFitTheGlobalCloud) {
  auto manager = std::make_shared<testing::TestPcManager>();
  CloudPtr cloud = makeCloud();
  cloud->push_back(Point(-10, -10, 0));
  cloud->push_back(Point(10, 10, 0));
  manager->setGlobalCloud(cloud);
  state->manager = manager;
  testing::StdoutCapture capture;
  key(KitKey::Space);
  EXPECT_EQ(camera().target, (Vec3{0, 0, 0}));
  // The cloud spans 20 units, and from this height half of that span, 10, just fills half the
  // field of view.
  EXPECT_NEAR(camera().eye.z, 20.0f * 0.5f / tanHalfFov, 1e-3f);
  EXPECT_EQ(capture.stop(), "ResetGlobalView:  0 ,  0 ,  10 10 -10 -10\n");

  // Moves the camera off the fitted view, so that the double click has something visible to
  // change.
  resetCamera(camera(), {5, 5, 5}, 150);
  mouse(KitEventType::MouseDown, KitMouseButton::Left, 10 * second);
  mouse(KitEventType::MouseUp, KitMouseButton::Left, 10 * second + 100);
  EXPECT_EQ(camera().target, (Vec3{5, 5, 5}));
  // The second press comes 0.2 s after the first and fits the view at once, without waiting for
  // its release.
  mouse(KitEventType::MouseDown, KitMouseButton::Left, 10 * second + second / 5);
  EXPECT_EQ(camera().target, (Vec3{0, 0, 0}));
  // The button is still held: dragging rotates on.
  const Vec3 eye = camera().eye;
  mouse(KitEventType::MouseMove, KitMouseButton::Invalid, 11 * second, 10, 0);
  EXPECT_NE(camera().eye, eye);
  // 10 pixels at 0.12 per pixel; the sum starts again from zero after the fit.
  EXPECT_FLOAT_EQ(offsets().yaw, 1.2f);
}

TEST_F(InputHandlerTest, LeftDragRotatesOnlyIn3DRightDragPansInBoth) {
  // With dimension 1 a left drag must leave both the yaw and the changed flag alone.
  state->g_iDimension = 1;
  mouse(KitEventType::MouseDown, KitMouseButton::Left, second);
  mouse(KitEventType::MouseMove, KitMouseButton::Invalid, second, 10, 10);
  EXPECT_EQ(offsets().yaw, 0.0f);
  EXPECT_FALSE(state->g_bCameraChanged);
  mouse(KitEventType::MouseUp, KitMouseButton::Left, second);
  mouse(KitEventType::MouseDown, KitMouseButton::Right, 2 * second);
  mouse(KitEventType::MouseMove, KitMouseButton::Invalid, 2 * second, 8, 0);
  EXPECT_LT(offsets().pan.x, 0.0f);
  mouse(KitEventType::MouseUp, KitMouseButton::Right, 2 * second);
  const Vec3 pan = offsets().pan;
  // The button is up again, so the same move must add nothing to the pan.
  mouse(KitEventType::MouseMove, KitMouseButton::Invalid, 3 * second, 8, 0);
  EXPECT_EQ(offsets().pan, pan);
}

TEST_F(InputHandlerTest, WheelForwardZoomsIn) {
  KitEvent wheel;
  wheel.type = KitEventType::MouseScroll;
  wheel.scrollY = 1.0f;
  InputHandler::handle(*state, wheel, second);
  EXPECT_LT(camera().eye.z, 150.0f);
}

TEST_F(InputHandlerTest, ResizeRebuildsTheProjectionAndSurvivesZeroHeight) {
  KitEvent resize;
  resize.type = KitEventType::Resized;
  resize.framebufferWidth = 400;
  resize.framebufferHeight = 0;
  InputHandler::handle(*state, resize, second);
  // A height of 0 counts as 1, which makes the aspect ratio 400 / 1. Dividing by the real height
  // would put infinities or NaN into the matrices.
  EXPECT_NEAR(camera().projection[0], 1.0f / (400.0f * tanHalfFov), 1e-6f);
  EXPECT_TRUE(isFinite(camera().mvp));
}

TEST_F(InputHandlerTest, OneFingerRotatesIn3DAndPansIn2D) {
  touches(KitEventType::TouchesBegan, {{100, 100, true}}, second);
  touches(KitEventType::TouchesMoved, {{100.5f, 100.5f, true}}, second);
  EXPECT_EQ(offsets().yaw, 0.0f);  // within one pixel
  touches(KitEventType::TouchesMoved, {{110, 100, true}}, second);
  // The full 10 pixels from x = 100 count, at 0.12 each. Had the ignored half-pixel move become
  // the new start, the sum would be 9.5 * 0.12 = 1.14.
  EXPECT_FLOAT_EQ(offsets().yaw, 1.2f);
  EXPECT_TRUE(state->g_bCameraChanged);
  state->g_iDimension = 1;
  touches(KitEventType::TouchesMoved, {{120, 100, true}}, second);
  EXPECT_LT(offsets().pan.x, 0.0f);
}

TEST_F(InputHandlerTest, TwoFingersPanTogetherAndPinchToZoom) {
  touches(KitEventType::TouchesBegan, {{100, 100, true}, {200, 100, true}}, second);
  // Both fingers move by 10, so their distance stays 100 and only their midpoint shifts.
  touches(KitEventType::TouchesMoved, {{110, 100, true}, {210, 100, true}}, second);
  EXPECT_LT(offsets().pan.x, 0.0f);
  const float zoomBefore = offsets().zoom;
  // The midpoint stays at 160 while the distance grows from 100 to 140, a pure pinch. The fingers
  // stay level, so no roll may appear.
  touches(KitEventType::TouchesMoved, {{90, 100, true}, {230, 100, true}}, second);
  EXPECT_LT(offsets().zoom, zoomBefore);  // spreading zooms in
  EXPECT_NEAR(offsets().roll, 0.0f, 1e-4f);
}

TEST_F(InputHandlerTest, LiftingOneOfTwoFingersStopsMovesUntilCancelled) {
  touches(KitEventType::TouchesBegan, {{100, 100, true}}, second);
  touches(KitEventType::TouchesEnded, {{100, 100, true}, {200, 200, false}}, second);
  touches(KitEventType::TouchesMoved, {{150, 100, true}}, second);
  EXPECT_EQ(offsets().yaw, 0.0f);
  touches(KitEventType::TouchesCancelled, {}, second);
  // The same position as the ignored move still turns the view, so that move must not serve as the
  // starting point here.
  touches(KitEventType::TouchesMoved, {{150, 100, true}}, second);
  EXPECT_NE(offsets().yaw, 0.0f);
}

TEST_F(InputHandlerTest, QuickSecondTapNearTheFirstResetsTheView) {
  resetCamera(camera(), {0, 0, 0}, 40);
  touches(KitEventType::TouchesBegan, {{100, 100, true}}, 5 * second);
  // The second tap lands 30 and 20 pixels away, 0.1 s later, and counts although no TouchesEnded
  // came between. The starting height of 40 makes the reset visible.
  touches(KitEventType::TouchesBegan, {{130, 120, true}}, 5 * second + second / 10);
  EXPECT_EQ(camera().eye, (Vec3{10, 20, 150}));
}

}  // namespace
}  // namespace ravlo
