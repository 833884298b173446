// The warning sources and a banner's controller on timers the test advances: the odometry
// source on scripted viewer positions and a scripted receiver, the device source on the
// scanner emulator's error texts.
#include <deque>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "support/ManualTimerSource.h"
#include "ui/slam/WorkScreenFixture.h"
#include "ui/slam/waring/ScriptedReceiver.h"
#include "ui/slam/waring/SlamWaringController.h"
#include "ui/slam/waring/WaringSources.h"

namespace veyrun {
namespace {

using namespace std::chrono_literals;
using kavo::GpsState;
using test::ScriptedReceiver;

// Answers the positions in order and then keeps the last; none is a failed read.
struct ScriptedPositions {
  std::deque<std::optional<Point3D>> next;
  std::optional<Point3D> last;
  int reads = 0;
  // Until a position is scripted there is no last one, so reads count as failed. Once the script
  // runs out the same answer repeats, which means no further travel.
  std::optional<Point3D> read() {
    ++reads;
    if (!next.empty()) {
      last = next.front();
      next.pop_front();
    }
    return last;
  }
};

struct Report {
  WaringGroup group;
  WaringList warings;
};

// Keeps each report, including the empty ones, so tests can count updates as well as look at the
// newest. Asking for the last one needs at least one report.
struct RecordingListener final : WaringListener {
  void onUpdated(WaringGroup group, const WaringList& warings) override {
    reports.push_back({group, warings});
  }
  [[nodiscard]] const WaringList& last() const { return reports.back().warings; }
  std::vector<Report> reports;
};

class WaringServiceTest : public ::testing::Test {
 protected:
  // The sources get functions instead of values, so a position scripted later is seen at the next
  // tick. The table test calls this again to start over with new sources.
  void SetUp() override {
    sources = std::make_unique<WaringSources>(
        timers, [this] { return device; }, [this] { return positions.read(); }, &receiver);
  }
  RtkOdometryWaring& odometry() { return sources->odometry(); }
  void tick(int seconds = 1) { timers.advance(std::chrono::seconds(seconds)); }
  void connectedWith(GpsState quality) {
    receiver.setConnected(true);
    receiver.fix(quality);
  }

  // The sources use the timers, the positions and the receiver, so they are declared after them
  // and destroyed before them.
  test::ManualTimerSource timers;
  ScriptedPositions positions;
  ScriptedReceiver receiver;
  std::shared_ptr<SlamDevice> device;
  std::unique_ptr<WaringSources> sources;
  RecordingListener listener;
};

// A warning needs more than 8 m, so exactly 8.0 stays quiet. The level changes at the bound
// itself: 28 is moderate, 56 severe and 80 critical. It follows the distance alone, so the last
// two cases are critical yet don't warn, one for its fixed position and one for the lost
// connection.
TEST_F(WaringServiceTest, odometryWarnsAboveEightMetresWithALevelByDistance) {
  struct Case {
    double metres;
    bool connected;
    GpsState quality;
    bool warns;
    WaringLevel level;
  } cases[] = {
      {8.0, true, GpsState::floatSolution, false, WaringLevel::minor},
      {8.01, true, GpsState::floatSolution, true, WaringLevel::minor},
      {27.99, true, GpsState::single, true, WaringLevel::minor},
      {28.0, true, GpsState::single, true, WaringLevel::moderate},
      {55.99, true, GpsState::pseudoRange, true, WaringLevel::moderate},
      {56.0, true, GpsState::floatSolution, true, WaringLevel::severe},
      {80.0, true, GpsState::floatSolution, true, WaringLevel::critical},
      {120.0, true, GpsState::fixedPosition, false, WaringLevel::critical},
      {120.0, false, GpsState::floatSolution, false, WaringLevel::critical},
  };
  for (const Case& c : cases) {
    // New sources start with no distance and no position, so one case can't add to the next.
    SetUp();
    RecordingListener seen;
    odometry().addListener(seen);
    receiver.setConnected(c.connected);
    receiver.fix(c.quality);
    // The first read only sets the start, and it must differ from the origin to count as known.
    // Travel is then the case's metres after two ticks.
    positions.next = {Point3D{1.0, 0.0, 0.0}, Point3D{1.0 + c.metres, 0.0, 0.0}};
    tick(2);
    ASSERT_EQ(seen.reports.size(), 2u) << c.metres;
    // Adding 1.0 and taking it away again can round, so the distance is compared with a tolerance.
    EXPECT_NEAR(odometry().odometry(), c.metres, 1e-9) << c.metres;
    EXPECT_EQ(odometry().level(), c.level) << c.metres;
    EXPECT_EQ(seen.reports.back().group, WaringGroup::rtkOdometry);
    ASSERT_EQ(seen.last().size(), c.warns ? 1u : 0u) << c.metres << " " << c.connected;
    if (c.warns) {
      EXPECT_EQ(seen.last().front()->level(), c.level) << c.metres;
    }
    // The listener lives for one pass of the loop, so it has to be removed before it goes out of
    // scope.
    odometry().removeListener(seen);
  }
}

TEST_F(WaringServiceTest, onlyHorizontalTravelFromAKnownPositionCounts) {
  odometry().addListener(listener);
  connectedWith(GpsState::floatSolution);
  // The first read after the origin only sets the start; height changes add nothing.
  positions.next = {Point3D{30.0, 40.0, 0.0}, Point3D{30.0, 40.0, 25.0}, Point3D{33.0, 44.0, -7.0}};
  tick();
  EXPECT_EQ(odometry().odometry(), 0.0);
  EXPECT_EQ(odometry().lastPosition(), (Point3D{30.0, 40.0, 0.0}));
  tick();
  EXPECT_EQ(odometry().odometry(), 0.0);
  // The step is 3 m by 4 m across, so it adds 5 m, and the drop of 32 m in height is ignored.
  tick();
  EXPECT_DOUBLE_EQ(odometry().odometry(), 5.0);
  EXPECT_TRUE(listener.last().empty());
}

TEST_F(WaringServiceTest, aFailedPositionReadIsNoSample) {
  odometry().addListener(listener);
  connectedWith(GpsState::floatSolution);
  // Read as the origin, the failure would add 60 m there and back and warn.
  positions.next = {Point3D{30.0, 0.0, 0.0}, Point3D{31.0, 0.0, 0.0}, std::nullopt,
                    Point3D{32.0, 0.0, 0.0}};
  // The step from 30 to 31 adds 1 m. The failed third read changes neither distance nor position,
  // but the listeners still get their report for that tick.
  tick(3);
  EXPECT_DOUBLE_EQ(odometry().odometry(), 1.0);
  EXPECT_EQ(odometry().lastPosition(), (Point3D{31.0, 0.0, 0.0}));
  ASSERT_EQ(listener.reports.size(), 3u);
  // Travel goes on from the last good position, 31 to 32, so the total is 2 m.
  tick();
  EXPECT_DOUBLE_EQ(odometry().odometry(), 2.0);
  EXPECT_TRUE(listener.last().empty());
}

TEST_F(WaringServiceTest, eachFixedSolutionRestartsTheDistance) {
  odometry().addListener(listener);
  connectedWith(GpsState::floatSolution);
  positions.next = {Point3D{1, 0, 0}, Point3D{7, 0, 0}, Point3D{13, 0, 0}};
  // The first read sets the start, then two steps of 6 m make 12 m, which is above the limit.
  tick(3);
  EXPECT_DOUBLE_EQ(odometry().odometry(), 12.0);
  ASSERT_EQ(listener.last().size(), 1u);
  // The distance drops to 0 at once, without a tick. The last position of 13 is kept, so the read
  // at 19 adds 6 m.
  receiver.fix(GpsState::fixedSolution);
  EXPECT_EQ(odometry().odometry(), 0.0);
  positions.next = {Point3D{19, 0, 0}};
  tick();
  EXPECT_DOUBLE_EQ(odometry().odometry(), 6.0);
  EXPECT_TRUE(listener.last().empty());
  // Fixed at every update: only more than 8 m between two of them warns.
  positions.next = {Point3D{26, 0, 0}};
  receiver.fix(GpsState::fixedSolution);
  tick();
  EXPECT_DOUBLE_EQ(odometry().odometry(), 7.0);
  EXPECT_TRUE(listener.last().empty());
  receiver.fix(GpsState::fixedSolution);
  positions.next = {Point3D{35, 0, 0}};
  tick();
  // From 26 to 35 is 9 m since the restart. It warns although the latest quality is still a fixed
  // solution.
  EXPECT_EQ(listener.last().size(), 1u);
}

TEST_F(WaringServiceTest, withoutAReceiverTheOdometryCountsButNeverWarns) {
  // With a null receiver no quality or connection is ever reported, so 100 m gives a critical
  // level but an empty list.
  RtkOdometryWaring alone(
      timers, [this] { return positions.read(); }, nullptr);
  alone.addListener(listener);
  positions.next = {Point3D{1, 0, 0}, Point3D{101, 0, 0}};
  tick(2);
  EXPECT_DOUBLE_EQ(alone.odometry(), 100.0);
  EXPECT_EQ(alone.level(), WaringLevel::critical);
  EXPECT_TRUE(listener.last().empty());
  alone.removeListener(listener);
}

TEST_F(WaringServiceTest, theWarningShowsTheLiveDistanceAndOurOwnExplanation) {
  odometry().addListener(listener);
  connectedWith(GpsState::floatSolution);
  positions.next = {Point3D{1, 0, 0}, Point3D{13.34, 0, 0}};
  tick(2);
  ASSERT_EQ(listener.last().size(), 1u);
  // Held across the next tick on purpose: the title is worked out at each call, so this object
  // moves from 12.34 m to 19.00 m (20 - 1) without being replaced.
  const WaringPtr shown = listener.last().front();
  EXPECT_TRUE(shown->isTitleRich());
  EXPECT_TRUE(shown->titleText().contains("images/icon_no_fixed.svg"));
  EXPECT_TRUE(shown->titleText().contains("12.34 m"));
  // The explanation carries this text literally; the live number is looked for in the title.
  EXPECT_TRUE(shown->contentText().contains(" xx m"));
  EXPECT_TRUE(shown->contentText().contains(
      "This sign represents the continuous distance of the non-fixed position of RTK. If it "
      "exceeds 80 meters, please go to an open area"));
  // The same warning object reads the distance each time it is drawn.
  positions.next = {Point3D{20.0, 0, 0}};
  tick();
  EXPECT_TRUE(shown->titleText().contains("19.00 m")) << shown->titleText().toStdString();
}

TEST_F(WaringServiceTest, theSourcesRunWhileAnyListenerIsRegistered) {
  RecordingListener other;
  // Two listeners share the odometry source, and one of them also listens to the device source, so
  // each source has to keep its own count.
  odometry().addListener(listener);
  odometry().addListener(other);
  sources->device().addListener(listener);
  connectedWith(GpsState::floatSolution);
  positions.next = {Point3D{1, 0, 0}, Point3D{11, 0, 0}};
  tick(2);
  EXPECT_EQ(other.reports.size(), 2u);
  // One listener is left, so the source keeps its timer and its receiver subscriptions.
  odometry().removeListener(listener);
  EXPECT_TRUE(odometry().isRunning());
  tick();
  EXPECT_EQ(other.reports.size(), 3u);
  EXPECT_TRUE(receiver.hasListeners());
  // Removing the last listener stops a source. The checks below cover what could stay behind: a
  // pending timer, a receiver subscription, or further position reads.
  odometry().removeListener(other);
  sources->device().removeListener(listener);
  EXPECT_FALSE(odometry().isRunning());
  EXPECT_FALSE(sources->device().isRunning());
  EXPECT_FALSE(receiver.hasListeners());
  EXPECT_EQ(timers.pendingCount(), 0u);
  const int reads = positions.reads;
  tick(5);
  EXPECT_EQ(positions.reads, reads);
  // A new start counts from 0 again but keeps the last position.
  odometry().addListener(listener);
  EXPECT_EQ(odometry().odometry(), 0.0);
  EXPECT_EQ(odometry().lastPosition(), (Point3D{11, 0, 0}));
  odometry().removeListener(listener);
}

TEST_F(WaringServiceTest, aControllerKeepsTheGroupsInTheOrderOfTheirFirstReport) {
  SlamWaringController controller(*sources);
  int changes = 0;
  QObject::connect(&controller, &SlamWaringController::waringsChanged, [&] { ++changes; });
  // Registration happens here, and closing undoes it. A controller has to be closed to let the
  // sources stop.
  controller.onInit();
  EXPECT_EQ(odometry().listenerCount(), 1u);
  EXPECT_EQ(sources->device().listenerCount(), 1u);
  const auto minor = WaringInfo::newWaring(
      WaringLevel::minor,
      {.title = [] { return QString("far"); }, .titleRich = {}, .content = {}, .contentRich = {}});
  const auto critical =
      WaringInfo::newWaring(WaringLevel::critical, {.title = [] { return QString("<b>motor</b>"); },
                                                    .titleRich = {},
                                                    .content = {},
                                                    .contentRich = {}});
  // The reports are handed over directly and no timer is advanced, so the number of change signals
  // is known exactly.
  controller.onUpdated(WaringGroup::rtkOdometry, {minor});
  controller.onUpdated(WaringGroup::slamDevice, {critical});
  EXPECT_EQ(controller.warings(), (WaringList{minor, critical}));
  // The first group to report comes first, whatever the levels.
  EXPECT_EQ(controller.firstWaring(), minor);
  EXPECT_EQ(controller.firstColor(), waringLevelColor(WaringLevel::minor));
  // An empty list takes the group's warnings away, and the next group's warning moves to the
  // front.
  controller.onUpdated(WaringGroup::rtkOdometry, {});
  EXPECT_EQ(controller.firstWaring(), critical);
  // Outside texts stay plain.
  EXPECT_EQ(controller.firstTitle(), "<b>motor</b>");
  EXPECT_FALSE(controller.firstTitleRich());
  controller.onUpdated(WaringGroup::slamDevice, {});
  EXPECT_FALSE(controller.hasWaring());
  controller.onUpdated(WaringGroup::slamDevice, {});
  // One signal for each of the five updates, even the last, which replaced an empty list with an
  // empty list.
  EXPECT_EQ(changes, 5);
  controller.onClose();
  EXPECT_EQ(odometry().listenerCount(), 0u);
  EXPECT_FALSE(sources->device().isRunning());
}

TEST_F(WaringServiceTest, everyLevelHasItsOwnColour) {
  const WaringLevel levels[] = {WaringLevel::minor, WaringLevel::moderate, WaringLevel::severe,
                                WaringLevel::critical};
  std::set<QRgb> colours;
  // Equal colours would fall together in the set and leave it smaller than the number of levels.
  for (const WaringLevel level : levels) colours.insert(waringLevelColor(level).rgba());
  EXPECT_EQ(colours.size(), std::size(levels));
}

class SlamDeviceWaringTest : public test::WorkScreenFixture {};

TEST_F(SlamDeviceWaringTest, theScannersErrorTextsAreCriticalWarningsUntilTheyClear) {
  useModel(test::quillonModel);
  ASSERT_FALSE(HasFatalFailure());
  connect();
  ASSERT_FALSE(HasFatalFailure());
  // Starts as null: without a device the source still reports at each tick, with an empty list. It
  // asks through the function each time, so a device assigned later is picked up.
  std::shared_ptr<SlamDevice> current;
  SlamDeviceWaring source(timers, [&] { return current; });
  RecordingListener seen;
  source.addListener(seen);
  timers.advance(1s);
  ASSERT_EQ(seen.reports.size(), 1u);
  EXPECT_TRUE(seen.last().empty());

  const QJsonObject noError{{"code_command", 0},   {"code_mcu", 0},   {"code_fpga", 0},
                            {"code_i2000", 0},     {"code_imu", 0},   {"code_raster", 0},
                            {"code_time_sync", 0}, {"code_lidar", 0}, {"code_camera", 0}};
  QJsonObject threeErrors = noError;
  // Each set bit gives its own text: two bits here and one for the lidar make the three errors
  // expected below.
  threeErrors.insert("code_mcu", 0x8 | 0x100);
  threeErrors.insert("code_lidar", 0x20);
  scriptEnvelope("/slam/get_error_status",
                 {{"status", 0}, {"message", "success"}, {"data", threeErrors}});
  current = device;
  // The status is fetched before the timer advances, so the device already holds the texts when
  // the source next looks.
  ASSERT_TRUE(test::await(device->getErrorStatus()));
  const QStringList texts = device->errors();
  ASSERT_EQ(texts.size(), 3);
  timers.advance(1s);
  ASSERT_EQ(seen.last().size(), 3u);
  // Warnings keep the order of the device's texts, so they are compared by index, and the lidar's
  // comes last.
  for (int i = 0; i < 3; ++i) {
    const WaringInfo& waring = *seen.last()[static_cast<std::size_t>(i)];
    EXPECT_EQ(waring.level(), WaringLevel::critical);
    EXPECT_EQ(waring.titleText(), texts[i]);
    EXPECT_FALSE(waring.isTitleRich());
    EXPECT_EQ(waring.contentText(), QString());
  }
  EXPECT_TRUE(seen.last().back()->titleText().startsWith("Lidar"));

  scriptEnvelope("/slam/get_error_status",
                 {{"status", 0}, {"message", "success"}, {"data", noError}});
  // Nothing clears the warnings by hand: once the device has read a status without errors, the
  // next tick reports an empty list.
  ASSERT_TRUE(test::await(device->getErrorStatus()));
  timers.advance(1s);
  EXPECT_TRUE(seen.last().empty());
  source.removeListener(seen);
  EXPECT_EQ(timers.pendingCount(), 0u);
}

}  // namespace
}  // namespace veyrun
