// The work page on the live-view facade over the viewer's test double: record-point marks,
// leaving with and without a job, and the odometry warning reading the live position.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "BuildPath.h"
#include "generated/ravlo/CloudEnginManager.h"
#include "generated/ravlo/FakeViewer.h"
#include "support/ManualTimerSource.h"
#include "ui/slam/EngineWorkPageViewer.h"
#include "ui/slam/waring/ScriptedReceiver.h"
#include "ui/slam/waring/listener/RtkOdometryWaring.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;

// Keeps the warnings of the latest update only; each update overwrites the one before.
struct CountingListener final : WaringListener {
  void onUpdated(WaringGroup, const WaringList& warings) override { last = warings; }
  WaringList last;
};

// The fake and the engine are given the same library path, so a test can script values and read
// recorded calls on the fake while the page code goes through the engine. The folder is declared
// first because the settings and the cache lie in it, and the viewer last because it refers to the
// engine.
class EngineWorkPageViewerTest : public ::testing::Test {
 protected:
  EngineWorkPageViewerTest()
      : fake(FAKE_RAVLO_UI_PATH),
        preferences(dir.filePath("settings.ini")),
        engine({.libraryPath = FAKE_RAVLO_UI_PATH, .cacheFolder = dir.filePath("cache")},
               preferences) {}
  void SetUp() override {
    ASSERT_TRUE(fake.isLoaded());
    ASSERT_TRUE(engine.init());
  }

  QTemporaryDir dir;
  testing::FakeViewer fake;
  Preferences preferences;
  CloudEnginManager engine;
  EngineWorkPageViewer viewer{engine};
};

TEST_F(EngineWorkPageViewerTest, marksAndClearsReachTheLibraryOnlyAfterAPush) {
  EXPECT_FALSE(viewer.hasPushedSinceClear());
  ASSERT_TRUE(engine.pushData({SlamDataType::pose, QByteArray(12, '\x01')}));
  EXPECT_TRUE(viewer.hasPushedSinceClear());
  viewer.setMarkPoint(7);
  EXPECT_EQ(fake.callsOf("apiMarkCurrentPos"), QStringList{"apiMarkCurrentPos 7"});
  viewer.clear();
  EXPECT_FALSE(viewer.hasPushedSinceClear());
  // Nothing was pushed since the first clear, so this one is not passed on and the library sees a
  // single call.
  viewer.clear();
  EXPECT_EQ(fake.callsOf("apiClearAllCloud").size(), 1);
}

// The dimension read back is the library's, after each change the page makes.
TEST_F(EngineWorkPageViewerTest, theViewDimensionReadBackIsTheOneLastSet) {
  // The last step returns to the first value, so a read-back stuck on either dimension would fail.
  for (const ViewDimension dimension :
       {ViewDimension::twoDimensional, ViewDimension::threeDimensional,
        ViewDimension::twoDimensional}) {
    viewer.setViewDimension(dimension);
    EXPECT_EQ(viewer.viewDimension(), std::optional<ViewDimension>(dimension));
  }
  EXPECT_EQ(fake.callsOf("apiSetDimension").size(), 3);
}

TEST_F(EngineWorkPageViewerTest, theOdometryAddsTheLibrarysHorizontalTravel) {
  test::ManualTimerSource timers;
  test::ScriptedReceiver receiver;
  RtkOdometryWaring odometry(
      timers, [this] { return engine.findCurrentPos(); }, &receiver);
  CountingListener listener;
  odometry.addListener(listener);
  receiver.setConnected(true);
  receiver.fix(kavo::GpsState::floatSolution);
  // Positions are scripted in thousandths: 10000 is 10 m. The first sample only sets the starting
  // point and adds no travel.
  fake.script("posXMilli", 10000);
  fake.script("posYMilli", 0);
  timers.advance(1s);
  fake.script("posXMilli", 16000);
  fake.script("posYMilli", 8000);
  // A large jump in height that must not count. From (10, 0) to (16, 8) the travel is the root of
  // 6² + 8², which is 10 m.
  fake.script("posZMilli", 90000);
  timers.advance(1s);
  EXPECT_NEAR(odometry.odometry(), 10.0, 1e-3);
  ASSERT_EQ(listener.last.size(), 1u);
  EXPECT_TRUE(listener.last.front()->titleText().contains("10.00 m"));
  // The listener is destroyed before the odometry, being declared after it, so it has to be
  // removed first.
  odometry.removeListener(listener);
}

// Does not use the fixture, whose SetUp() requires the library to load. The path here names a file
// in a fresh, empty folder.
TEST(EngineWorkPageViewerMissingTest, withoutTheLibraryTheOdometryTakesNoSample) {
  QTemporaryDir dir;
  Preferences preferences(dir.filePath("settings.ini"));
  CloudEnginManager engine(
      {.libraryPath = dir.filePath("libravlo-ui.so"), .cacheFolder = dir.filePath("cache")},
      preferences);
  test::ManualTimerSource timers;
  RtkOdometryWaring odometry(
      timers, [&] { return engine.findCurrentPos(); }, nullptr);
  CountingListener listener;
  odometry.addListener(listener);
  // Time passes, but the engine has no position to give, so the last position and the distance
  // keep their starting values.
  timers.advance(3s);
  EXPECT_EQ(odometry.lastPosition(), Point3D{});
  EXPECT_EQ(odometry.odometry(), 0.0);
  odometry.removeListener(listener);
}

}  // namespace
}  // namespace veyrun
