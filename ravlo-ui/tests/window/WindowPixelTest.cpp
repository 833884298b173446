/*
 * Draws small point clouds in a real window and checks single pixels of the result. The fixture
 * puts a test manager behind the viewer and starts the window. A test then sets a cloud, path or
 * mark, picks a mode and grabs the next frame. Expected colours are looked up at the pixel where
 * the current camera projects a world point, so the camera has to stay put between the grab and
 * the check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScannerPayloads.h"
#include "app/ViewerSeams.h"
#include "app/ViewerState.h"
#include "cloud/ElevationRamp.h"
#include "cloud/RawCloudDecoder.h"
#include "include/ravlo_ui.h"
#include "render/CameraOps.h"
#include "support/FrameGrabber.h"
#include "support/TestPcManager.h"
#include "support/WindowRunner.h"

namespace ravlo {
namespace {

using testing::FrameGrabber;
using testing::Rgb8;

const Rgb8 background{15, 21, 62};

// A window with a test manager whose global cloud the test sets.
class WindowPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the window starts, so the manager is already in place for whatever the
    // window asks of it. The lambda holds this, which is why TearDown clears it again.
    setPcManagerFactory([this] { return manager; });
    // Large points cover several pixels, so the truncated pixel position from project still falls
    // inside the point.
    apiSetPointSize(9.0f);
    window = std::make_unique<testing::WindowRunner>();
    ASSERT_TRUE(window->isUp());
  }
  void TearDown() override {
    // The window goes first, while the factory it may call is still set.
    window.reset();
    setPcManagerFactory({});
  }

  void showGlobal(CloudPtr cloud) { manager->setGlobalCloud(std::move(cloud)); }

  // Window pixel (from the top left) of a world point through the current camera.
  std::pair<int, int> project(Vec3 p) {
    Mat4 mvp;
    int width = 0;
    int height = 0;
    {
      // Matrix and size are copied under one lock, so they belong to the same view state.
      const std::lock_guard lock(viewerState().viewMutex);
      mvp = viewerState().view.g_camera.mvp;
      width = viewerState().view.width;
      height = viewerState().view.height;
    }
    const auto clip = transform(mvp, {p.x, p.y, p.z, 1.0f});
    const float x = (clip[0] / clip[3] + 1.0f) / 2.0f * static_cast<float>(width);
    // Clip y points up while pixel rows count down, hence the subtraction. A point at clip x = y =
    // 0 lands in the middle of the window; clip[3] must not be zero.
    const float y = (1.0f - clip[1] / clip[3]) / 2.0f * static_cast<float>(height);
    return {static_cast<int>(x), static_cast<int>(y)};
  }

  // Checks the pixel under p; on a mismatch the frame is left as a PPM beside the log.
  void expectColourAt(const FramePixels& frame, Vec3 p, Rgb8 expected, const std::string& name,
                      int tolerance = 3) {
    const auto [x, y] = project(p);
    const Rgb8 got = testing::pixelAt(frame, x, y);
    if (!testing::near(got, expected, tolerance)) {
      // A non-fatal failure: the remaining points of the test are still checked, and savePpm runs
      // for mismatches only.
      ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << got[0] << ", " << got[1]
                    << ", " << got[2] << " instead of " << expected[0] << ", " << expected[1]
                    << ", " << expected[2] << "; frame saved as " << testing::savePpm(frame, name);
    }
  }

  std::shared_ptr<testing::TestPcManager> manager = std::make_shared<testing::TestPcManager>();
  std::unique_ptr<testing::WindowRunner> window;
  FrameGrabber grabber;
};

// A height and the colour the elevation ramp should show there.
struct RampStop {
  float z;
  Rgb8 colour;
};

TEST_F(WindowPixelTest, ElevationModeShowsTheRamp) {
  // The stops lie 4.4 apart from -2 to 20. The extra height 30 is above the last stop and must
  // stay red.
  const std::vector<RampStop> stops{
      {-2.0f, {0, 0, 255}},   {2.4f, {0, 255, 255}}, {6.8f, {0, 255, 0}}, {11.2f, {255, 255, 0}},
      {15.6f, {255, 128, 0}}, {20.0f, {255, 0, 0}},  {30.0f, {255, 0, 0}}};
  CloudPtr cloud = makeCloud();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    // Black in true colour: only the elevation ramp can make these visible.
    cloud->push_back(Point(-30.0f + 10.0f * float(i), 0, stops[i].z, 0, 0, 0, 255));
  }
  showGlobal(cloud);
  apiSetColorMode(eColorModeElevation);
  const auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    expectColourAt(*frame, {-30.0f + 10.0f * float(i), 0, stops[i].z}, stops[i].colour,
                   "elevation_" + std::to_string(i));
  }
}

// Between the stops the shader blends a stop and the next one: a height in each of the five
// segments shows the blend the decoders' ramp gives (which truncates where the GPU rounds).
TEST_F(WindowPixelTest, ElevationModeBlendsEachSegmentsTwoStops) {
  // 0.0 is 2 / 4.4 = 0.45 of the way from blue to cyan, so green is 115.9: 115 truncated, 116
  // rounded. The other four heights are the middles of their segments. The default tolerance of 3
  // absorbs the rounding difference.
  const std::vector<float> heights{0.0f, 4.6f, 9.0f, 13.4f, 17.8f};
  CloudPtr cloud = makeCloud();
  for (std::size_t i = 0; i < heights.size(); ++i) {
    cloud->push_back(Point(-20.0f + 10.0f * float(i), 0, heights[i], 0, 0, 0, 255));
  }
  showGlobal(cloud);
  apiSetColorMode(eColorModeElevation);
  const auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  for (std::size_t i = 0; i < heights.size(); ++i) {
    const Rgb ramp = elevationColor(heights[i]);
    expectColourAt(*frame, {-20.0f + 10.0f * float(i), 0, heights[i]},
                   {int{ramp.r}, int{ramp.g}, int{ramp.b}}, "blend_" + std::to_string(i));
  }
}

TEST_F(WindowPixelTest, TrueColourShowsDecodedRampColours) {
  // The payload holds positions only, so the colours come from the decoder. z = 9 is halfway
  // between green at 6.8 and yellow at 11.2, which truncates to red 127.
  const std::vector<veyrun::payloads::XyzPoint> points{{-10, 0, 9}, {10, 0, 0}};
  auto decoded = decodeRawCloud(veyrun::payloads::rawCloud(points));
  ASSERT_TRUE(decoded);
  showGlobal(*decoded);
  const auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {-10, 0, 9}, {127, 255, 0}, "truecolour_z9");
  expectColourAt(*frame, {10, 0, 0}, {0, 115, 255}, "truecolour_z0");
}

TEST_F(WindowPixelTest, BlackPointIsInvisibleButHidesADeeperPointDrawnAfterIt) {
  CloudPtr cloud = makeCloud();
  // Order matters: the black point has to leave its depth before the red one is drawn. Expecting
  // the background colour also proves that black itself is not painted.
  cloud->push_back(Point(0, 0, 10, 0, 0, 0, 255));    // black, nearer the eye
  cloud->push_back(Point(0, 0, 0, 255, 0, 0, 255));   // red, behind it on the same ray
  cloud->push_back(Point(20, 0, 0, 255, 0, 0, 255));  // red, alone
  showGlobal(cloud);
  const auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {0, 0, 0}, background, "black_hides");
  expectColourAt(*frame, {20, 0, 0}, {255, 0, 0}, "red_alone");
}

TEST_F(WindowPixelTest, IntensityModeRampsTheFourthColourByte) {
  CloudPtr cloud = makeCloud();
  // The colour bytes contradict the expected result on purpose: white must turn blue and black
  // must turn red, so only the fourth byte can be the source.
  cloud->push_back(Point(-10, 0, 0, 255, 255, 255, 0));
  cloud->push_back(Point(10, 0, 0, 0, 0, 0, 255));
  showGlobal(cloud);
  apiSetColorMode(eColorModeIntensity);
  const auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {-10, 0, 0}, {0, 0, 255}, "intensity_0");
  expectColourAt(*frame, {10, 0, 0}, {255, 0, 0}, "intensity_255");
}

TEST_F(WindowPixelTest, MarkIsYellowThenOrangeOverEverything) {
  CloudPtr cloud = makeCloud();
  // A blue point where the mark will be, so yellow or orange there shows that the mark covers the
  // cloud.
  cloud->push_back(Point(0, 0, 0, 0, 0, 255, 255));
  showGlobal(cloud);
  apiMarkCurrentPos(1);
  auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {0, 0, 0}, {255, 255, 0}, "mark_yellow");
  // Highlights the mark set above by the same number; the colour change is looked for in a newly
  // grabbed frame.
  ASSERT_TRUE(apiHighLightMarkPoint(1));
  frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {0, 0, 0}, {255, 128, 0}, "mark_orange");
}

TEST_F(WindowPixelTest, TrajectoryIsOneWhiteSegmentThenAMarkTurnsOrange) {
  ASSERT_TRUE(testing::pushPose(0.6f, 0, 0));
  ASSERT_TRUE(testing::pushPose(1.2f, 0, 0));
  {
    const std::lock_guard lock(viewerState().pathMutex);
    EXPECT_EQ(viewerState().path.g_pPathCloud->size(), 36u);
  }
  {
    const std::lock_guard lock(viewerState().viewMutex);
    // Brings the view to the segment's middle, as the path is only about a unit long. The lock
    // ends before the next frame is awaited, and project later reads this same camera.
    resetCamera(viewerState().view.g_camera, {0.6f, 0, 0}, 5.0f);
  }
  auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {0.6f, 0, 0}, {255, 255, 255}, "trajectory_middle");
  // Half a unit off the segment must be empty, so the white is a line and not a filled area.
  expectColourAt(*frame, {0.6f, 0.5f, 0}, background, "trajectory_beside");

  apiMarkCurrentPos(4);  // at x = 1.2, on the segment's end
  frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {1.2f, 0, 0}, {255, 255, 0}, "trajectory_mark_yellow");
  ASSERT_TRUE(apiHighLightMarkPoint(4));
  frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {1.2f, 0, 0}, {255, 128, 0}, "trajectory_mark_orange");
}

// The blend of white at alpha a over the background.
Rgb8 whiteAt(float alpha) {
  // For alpha 0.3, red is 255 * 0.3 + 15 * 0.7 = 87, and the whole result is {87, 91, 120}.
  const auto mix = [alpha](int bg) {
    return static_cast<int>(std::lround(255.0f * alpha + float(bg) * (1.0f - alpha)));
  };
  return {mix(background[0]), mix(background[1]), mix(background[2])};
}

TEST_F(WindowPixelTest, XrayFadesNearPointsMoreThanFarOnes) {
  CloudPtr cloud = makeCloud();
  cloud->push_back(Point(-20, 0, 20, 255, 255, 255, 255));
  cloud->push_back(Point(20, 0, -20, 255, 255, 255, 255));
  showGlobal(cloud);
  apiSetRenderMode(eRenderModeXRAY);
  const auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  // Half the diagonal of the box around both points: sqrt(20 * 20 + 20 * 20), about 28.3.
  const float radius = std::sqrt(800.0f);
  const auto alpha = [radius](Vec3 p) {
    // Opacity grows with distance from the eye at z = 150, from 0.1 at one radius before the box
    // centre to 0.5 at one radius behind it. The near point is 131.5 away and gets about 0.17; the
    // far one is 171.2 away and gets about 0.45.
    return 0.1f + 0.4f * (length(p - Vec3{0, 0, 150}) - 150.0f + radius) / (2.0f * radius);
  };
  expectColourAt(*frame, {-20, 0, 20}, whiteAt(alpha({-20, 0, 20})), "xray_near", 4);
  expectColourAt(*frame, {20, 0, -20}, whiteAt(alpha({20, 0, -20})), "xray_far", 4);
}

TEST_F(WindowPixelTest, XrayOfAOnePointBoxStaysFinite) {
  CloudPtr cloud = makeCloud();
  cloud->push_back(Point(0, 0, 0, 255, 255, 255, 255));
  showGlobal(cloud);
  apiSetRenderMode(eRenderModeXRAY);
  const auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  // With a radius of zero the formula of the previous test would be 0 / 0; the expected 0.3 is the
  // middle of the range 0.1 to 0.5.
  expectColourAt(*frame, {0, 0, 0}, whiteAt(0.3f), "xray_one_point", 4);
}

TEST_F(WindowPixelTest, TwoDimensionsFlattenHeights) {
  CloudPtr cloud = makeCloud();
  // Placed off the centre, so that in a perspective view height 100 would fall on another pixel
  // than the flattened 0.1.
  cloud->push_back(Point(10, 0, 100, 255, 0, 0, 255));
  showGlobal(cloud);
  apiSetDimension(eDimension2D);
  const auto frame = grabber.nextFrame();
  ASSERT_TRUE(frame);
  expectColourAt(*frame, {10, 0, 0.1f}, {255, 0, 0}, "flattened");
}

}  // namespace
}  // namespace ravlo
